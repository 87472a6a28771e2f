#pragma once
// The life actions as one table: the lives store's question, its action, and the texts for yes
// and no that go into the scene's "TEXT_DEBUG". LifeManager and DemoCode1 both run them.
//
//   LifeActions::Run(lives, LifeActions::REFILL_ONE);

#include <string_view>

#include "game/lives/LivesManager.h"

namespace orbita {

struct LifeAction {
    bool (LivesManager::*question)();
    void (LivesManager::*action)();
    std::string_view yes;
    std::string_view no;
};

namespace LifeActions {

inline constexpr std::string_view TEXT_DEBUG = "TEXT_DEBUG";

inline constexpr LifeAction REFILL_ONE{&LivesManager::canRefillLives, &LivesManager::refillOneLife,
                                       "Debug: 1 life has been refilled!", "Debug: You already have full lives!"};
inline constexpr LifeAction LOOSE_ONE{&LivesManager::canLooseLife, &LivesManager::looseOneLife,
                                      "Debug: One life has been lost!",
                                      "Debug: You cannot loose any lives at this state!"};
// The full refill's refusal ends with a full stop, the single one's with "!".
inline constexpr LifeAction REFILL_ALL{&LivesManager::canRefillLives, &LivesManager::refillAllLives,
                                       "Debug: All lives has been refilled!", "Debug: You already have full lives."};
inline constexpr LifeAction UNLIMITED{&LivesManager::canGetUnlimitedLives, &LivesManager::getUnlimitedLives,
                                      "Debug: Unlimited lives have been activated!",
                                      "Debug: You already have unlimited lives!"};
inline constexpr LifeAction EXTRA_SLOT{&LivesManager::canGetExtraLifeSlot, &LivesManager::getExtraLifeSlot,
                                       "Debug: You got an extra life slot!",
                                       "Debug: You cannot buy any extra life slots!"};

// Asks, acts on yes, then shows the outcome; a scene without "TEXT_DEBUG" shows nothing.
void Run(LivesManager& lives, const LifeAction& action);

}  // namespace LifeActions
}  // namespace orbita
