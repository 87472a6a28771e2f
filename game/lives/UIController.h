#pragma once
// The main gift's screen: its timer is FreeGiftController, its pick-ups go to "NumberOfPickUps",
// the prize panel shows the amount, and the further prize is a window of unlimited lives
// through the scene's life actions.

#include "game/lives/GiftScreen.h"

namespace orbita {

class UIController : public GiftScreen {
public:
    void updateTimeRemainingUIText() { UpdateTimeRemaining(); }
    void RandomFreeGift();

    static void Register(engine::ComponentRegistry& registry);

protected:
    GiftTimer& Timer() override;
    IntKey PickUpsKey() const override { return keys::NUMBER_OF_PICK_UPS; }
    void PerSecondUpdate() override { updateTimeRemainingUIText(); }
    void GrantPrize(int numberOfGems) override;
    void ShowPrize(int numberOfGems) override;
};

}  // namespace orbita
