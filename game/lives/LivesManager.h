#pragma once
// The lives store: the lives the player spends to start a level, one coming back every half
// hour up to the maximum, two-hour windows of unlimited lives and up to two extra life slots.
// All state lives in the settings store as absolute UTC moments, so lives that fell due while
// the game was closed are granted at the next scene start.
//
//   if (LivesManager::Instance()->canPlay()) { ... }
//
// Choices of our own:
// - Any question or action before the scene start reads the stored state first, so a store
//   made on demand by Instance() answers like the scene's own.
// - Lives that fell due while the game was closed are granted as the stored state is read, so
//   the first question (a tap in the very first frame) already counts them.
// - "lm_first_time" other than 1 beside any other lives key is damaged, not a first run: it is
//   mended with a warning and the stored lives and slots stand.
// - A stored moment is never further ahead than its period: a clock turned back makes a pending
//   life or an open window further away, up to a half hour or the window's length. Further
//   ahead, one warning names the key and the moment is brought in and stored at once: the next
//   life to now + 1800 s, the window's end to now + what it had left when last seen in this
//   scene (its length when not seen). A moment that is not a number is damaged: a damaged next
//   life restarts its half hour (never a free life) and a damaged window end closes the window.
//   A moment written with the other decimal separator (the player changed the number format) is
//   read as the same moment.
// - "0" is no moment on any clock: long past, on one before 1970 too.
// - A stored count outside its range, or not an integer, is brought into range with a warning
//   and rewritten at once, so the lives stay between 0 and the maximum.
// - getExtraLifeSlot refuses a slot beyond MAX_EXTRA_LIFE_SLOTS: it is a scene action, and a
//   button that forgets to ask first must not raise the maximum past 7.
// - A moment already passed shows as "0:00" until the next check replaces it.
// - A scene without "TEXT_CURRENT_LIVES" or "TEXT_TIMER" simply skips that text.

#include <memory>
#include <optional>
#include <string>

#include "game/progress/Keys.h"
#include "game/progress/Singleton.h"

namespace engine {
class Clock;
class SettingsStore;
}  // namespace engine

namespace orbita {

class LivesManager : public Singleton<LivesManager> {
public:
    void Start() override;

    bool canPlay();
    bool canLooseLife();
    void looseOneLife();
    bool canRefillLives();
    void refillOneLife();
    void refillAllLives();
    void refillXLives(int livesToAdd);
    bool canGetUnlimitedLives();
    void getUnlimitedLives();
    bool canGetExtraLifeSlot();
    void getExtraLifeSlot();
    // Seconds to the pending life; negative once its moment has passed.
    double getRefillSecondsLeft();
    // Seconds until the lives are full; 0 when none is missing.
    double getFullRefillSecondsLeft();
    // Erases the whole settings store, every subsystem's keys, and starts the lives anew.
    void reset();

    // A level's life is at stake from the moment its play begins until it ends: a win gives it
    // back, any other end takes it (the lose window left or played again, giving up). A game
    // closed or killed in play leaves the stake stored, and the next load of the store takes
    // the life then. Nothing is staked while lives are unlimited.
    void StakeLife();
    void ReleaseStake();
    void ForfeitStake();

private:
    static constexpr const IntKey& ID_CURRENT_LIVES = keys::LM_CURRENT_LIVES;
    static constexpr const StringKey& ID_REGENERATION_TIMESTAMP = keys::LM_RESET_TIMESTAMP;
    static constexpr const StringKey& ID_UNLIMITED_TIMESTAMP = keys::LM_UNLIMITED_TIMESTAMP;
    static constexpr const IntKey& ID_EXTRA_LIVE_SLOTS = keys::LM_EXTRA_SLOTS;
    static constexpr const IntKey& ID_FIRST_TIME = keys::LM_FIRST_TIME;
    static constexpr const IntKey& ID_LIFE_AT_STAKE = keys::LM_LIFE_AT_STAKE;

    double getUnlimitedSecondsLeft();
    bool isUnlimitedLives();
    int getMaxNumberOfLives() const;
    double getCurrentTimeInSeconds() const;
    void setLifeRegenerationTimer();
    void setUnlimitedTimer();
    void firstTimeInit();
    void checkRegenerationTime();
    void checkUnlimitedTime();
    void updateUserInterface();
    std::string getCurrentLivesMsg();
    std::string getTimeLeftMsg();
    static std::string secondsToTimeFormatter(double seconds);

    // The scene-start steps; reset runs them again.
    void SceneStart();
    void EnsureLoaded();
    void LoadStoredState();
    bool IsFirstRun();
    bool HasOtherLivesKeys() const;
    int ReadCount(IntKey key, int low, int high);
    // The stored text, or nothing (with a warning that ends in `instead`) when it is damaged.
    std::optional<std::string> ReadMoment(StringKey key, std::string_view instead);
    void GrantDueLives();
    // Whether `left` seconds to a moment lie beyond its `period`; a moment that does is brought in
    // by its reader with one warning that ends in `instead`.
    static bool BeyondPeriod(double left, double period);
    void WarnBeyondPeriod(StringKey key, double left, const std::string& instead);
    // The moment a stored text stands for; nullopt when it is not a number.
    std::optional<double> ParseMoment(const std::string& text) const;
    double MomentSeconds(const std::string& text) const;
    void StoreLives();
    void StoreRegenerationTimestamp(std::string moment);
    void StoreUnlimitedTimestamp(std::string moment);
    void Commit();
    void SetText(std::string_view objectName, const std::string& text);

    // One token per kind of check, shared by every repetition of that kind, so that all of them
    // stop together; a stopped repetition only idles until the last one stops and they are
    // cancelled.
    using RepeatToken = std::shared_ptr<bool>;
    void StartRepeating(RepeatToken& token, void (LivesManager::*check)());
    void StopRepeating(RepeatToken& token);

    engine::Clock& Clock() const;
    engine::SettingsStore& Store() const;

    int currentLives = 0;
    int extraLives = 0;
    std::string regenerationTimestamp;
    std::string unlimitedTimestamp;

    bool m_loaded = false;
    // What the open window had left when last read within its length (seconds); none once it
    // was found closed.
    std::optional<double> m_windowLeftSeen;
    RepeatToken m_regenerationRepeat;
    RepeatToken m_unlimitedRepeat;
};

}  // namespace orbita
