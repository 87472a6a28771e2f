#pragma once
// What the two gift screens share: a collect button while the gift is available, otherwise a
// countdown rebuilt every second; a tap collects, plays the present and its burst, opens the
// prize panel and grants the prize; a clock behind the last collection gets the date message.
// UIController (the main gift) and LifeController (the life gift) say what differs.
//
// Choices of our own:
// - The prize is kept with the collection, at the tap; the present and the prize panel only
//   show it, so leaving during the present loses nothing.
// - The pick-up total is shown when the screen starts and when the prize panel opens, as well
//   as by the scene's bindings.
// - A tap on a collect button left on offer by the date message, once the clock is past the last
//   collection but the gift is not yet due, goes back to the countdown instead of collecting: the
//   collection itself does not test the interval, and the gift must not come early.
// - Closing the prize panel twice keeps one per-second update, not two.
// - dateMessageFontSize lets the long date message fit where the countdown stands.
// - Both screens count the player's gold cubes ("NumberOfPickUps"), the main gift's prize: the
//   life gift's own pick-ups ("NumberOfPickUpsLife") are kept but never shown, so the two
//   screens never show two different counts under the one word "cubos".

#include <string>
#include <vector>

#include "engine/core/AssetRefs.h"
#include "engine/core/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/Text.h"
#include "game/lives/GiftTimer.h"
#include "game/progress/Keys.h"

namespace engine {
class ComponentRegistry;
}

namespace orbita {

class GiftScreen : public engine::Component {
public:
    static constexpr std::string_view TEXT_WRONG_DATE = "Adjust the date and the time to the actual date and time.";
    static constexpr double PRESENT_SECONDS = 2;
    static constexpr double BURST_REAL_SECONDS = 1;
    static constexpr double DATE_MESSAGE_SECONDS = 10;

    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    engine::Ref<engine::Text> numberOfGoldCubesText;
    engine::Ref<engine::Button> freeGiftButton;
    engine::Ref<engine::Button> remainingTimeUIText;
    engine::TemplateRef presentCube;
    engine::TemplateRef presentExplosion;
    engine::Ref<engine::GameObject> prizeMenu;
    engine::Ref<engine::Text> newGemsText;
    // Our own: the date message is a long line and the countdown a short one in the same text;
    // above 0, the message is shown at this size (the text's own size comes back after it).
    float dateMessageFontSize = 0;
    // Our own: the top bar's cube counter (icon, number, caption), shown once the player has
    // cubes: "0 cubos" before any gift read as a count of nothing.
    std::vector<engine::Ref<engine::GameObject>> cubesCounter;

    void Start() override;

    void updateStatusOfButtons();
    void onFreeGiftButtonClicked();
    void onPrizeDoneButtonClicked();
    void updateNumberOfGoldCubesUIText();
    engine::Routine onPrizeGranted(int numberOfGems);
    engine::Routine animateWrongDateAndTimeEntered();

    // "02:05:09", or with days "1.03:00:00"; fractions of a second are cut off.
    static std::string CountdownText(GiftTimer::TimeSpan left);

    static void Register(engine::ComponentRegistry& registry);

protected:
    // The screen's own timer class's timer, and its prize.
    virtual GiftTimer& Timer() = 0;
    virtual IntKey PickUpsKey() const = 0;
    virtual void PerSecondUpdate() = 0;
    // The further prize, granted with the collection.
    virtual void GrantPrize(int numberOfGems) = 0;
    // What the prize panel shows of the amount when it opens.
    virtual void ShowPrize(int /*numberOfGems*/) {}

    // The per-second update's work, under each screen's own name.
    void UpdateTimeRemaining();

private:
    void StartPerSecondUpdate();
    bool DueLater();
    void SetCountdownText(const std::string& text);
    engine::Text* CountdownLabel() const;
    static void Show(const engine::Ref<engine::Button>& button, bool shown);
};

}  // namespace orbita
