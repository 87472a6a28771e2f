/*
 * Moves a gift screen between a collect button on offer, a running countdown, and a prize or date
 * message being played. Start sets the interval on the timer that Timer() supplies, then a
 * repeating call runs the subclass's PerSecondUpdate. A tap stops that repetition first, then
 * returns to the countdown, shows the date message, or books the prize and plays the present.
 * After a prize, onPrizeDoneButtonClicked brings the controls and the repetition back.
 */
#include "game/lives/GiftScreen.h"

#include <cstdio>

#include "engine/data/ComponentRegistry.h"
#include "engine/platform/Clock.h"
#include "engine/runtime/Engine.h"
#include "game/progress/Prefs.h"

namespace orbita {

namespace {

constexpr engine::Vec3 PRESENT_POSITION{0, 0, 15};
constexpr int MIN_PRIZE_TENS = 3;
constexpr int MAX_PRIZE_TENS = 10;

}  // namespace

void GiftScreen::Start() {
    // The interval must be set before the status is read, because the timer works out the due
    // moment from it.
    Timer().initialization(hours, minutes, seconds);
    updateStatusOfButtons();
    updateNumberOfGoldCubesUIText();
    StartPerSecondUpdate();
}

void GiftScreen::updateStatusOfButtons() {
    const bool available = Timer().checkFreeGiftsStatus();
    Show(freeGiftButton, available);
    Show(remainingTimeUIText, !available);
}

// Writes the countdown's text but does not switch it on; updateStatusOfButtons has to have shown
// it before. Once the gift is due, the same call swaps the countdown for the button.
void GiftScreen::UpdateTimeRemaining() {
    if (Timer().checkFreeGiftsStatus()) {
        updateStatusOfButtons();
        return;
    }
    SetCountdownText(CountdownText(Timer().remainigTimeForFreeGift()));
}

// Splits whole seconds into clock parts, with the hours taken modulo 24 because days are put in
// front. 97200 s is 27 hours, so days is 1 and the hours are 3: "1.03:00:00".
std::string GiftScreen::CountdownText(GiftTimer::TimeSpan left) {
    const std::int64_t total = left.count() / engine::Clock::TICKS_PER_SECOND;
    const std::int64_t days = total / 86400;
    char text[48];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", static_cast<int>(total / 3600 % 24),
                  static_cast<int>(total / 60 % 60), static_cast<int>(total % 60));
    return days > 0 ? std::to_string(days) + "." + text : std::string(text);
}

void GiftScreen::onFreeGiftButtonClicked() {
    // Stopped before any branch, so that a per-second update cannot bring the button back or
    // overwrite the text while the present or the date message is showing.
    CancelInvokes();
    if (DueLater()) {
        updateStatusOfButtons();
        StartPerSecondUpdate();
        return;
    }
    if (!Timer().handleFreeGiftCollected()) {
        StartRoutine(animateWrongDateAndTimeEntered(), "animateWrongDateAndTimeEntered");
        return;
    }
    Show(freeGiftButton, false);
    Show(remainingTimeUIText, false);
    SetCountdownText("");
    // Drawn in tens, so the prize is a multiple of ten: a draw of 3 gives 30, a draw of 10 gives
    // 100.
    const int amount = GetEngine().GetRandom().Range(MIN_PRIZE_TENS, MAX_PRIZE_TENS + 1) * 10;
    // Kept with the collection: the routine below dies with the scene, so a player who leaves
    // during the present still has the prize.
    Prefs::Add(Prefs::Of(*this), PickUpsKey(), amount);
    GrantPrize(amount);
    StartRoutine(onPrizeGranted(amount), "onPrizeGranted");
}

// True while part of the interval has passed but not all of it. With 4 hours set and 1 hour gone,
// 3 hours are left, which is less than 4, so the tap goes back to the countdown. Exactly the full
// interval left gives false.
bool GiftScreen::DueLater() {
    if (Timer().checkFreeGiftsStatus()) return false;
    // More than the whole interval left means the clock is behind the last collection: that is
    // the collection's refusal, answered with the date message.
    const GiftTimer::TimeSpan interval(Timer().TotalTimeInSeconds() * engine::Clock::TICKS_PER_SECOND);
    return Timer().remainigTimeForFreeGift() < interval;
}

engine::Routine GiftScreen::onPrizeGranted(int numberOfGems) {
    engine::Engine& engine = GetEngine();
    engine::Ref<engine::GameObject> present;
    if (presentCube) present = engine.Instantiate(presentCube.name, PRESENT_POSITION);
    co_await engine::WaitForSeconds{PRESENT_SECONDS};

    // The present may have gone during the wait, so the reference is tested again before use.
    if (present) engine.Destroy(present.Get());
    engine::Ref<engine::GameObject> burst;
    if (presentExplosion) burst = engine.Instantiate(presentExplosion.name, PRESENT_POSITION);
    if (prizeMenu) prizeMenu->SetActive(true);
    ShowPrize(numberOfGems);
    updateNumberOfGoldCubesUIText();
    co_await engine::WaitForRealSeconds{BURST_REAL_SECONDS};

    if (burst) engine.Destroy(burst.Get());
}

// The tap hid both controls and ended the repetition. The status call has to show one of them
// again, since the per-second work does not switch the countdown on.
void GiftScreen::onPrizeDoneButtonClicked() {
    updateStatusOfButtons();
    StartPerSecondUpdate();
    if (prizeMenu) prizeMenu->SetActive(false);
}

engine::Routine GiftScreen::animateWrongDateAndTimeEntered() {
    Show(freeGiftButton, false);
    Show(remainingTimeUIText, true);
    SetCountdownText(std::string(TEXT_WRONG_DATE));
    // Held as a reference because the label may be gone after the ten-second wait. Its size is
    // read before the message changes it, so that it can be put back.
    engine::Ref<engine::Text> label = CountdownLabel();
    const float countdownSize = label ? label->fontSize : 0;
    if (label && dateMessageFontSize > 0) label->fontSize = dateMessageFontSize;
    co_await engine::WaitForSeconds{DATE_MESSAGE_SECONDS};

    // The button comes back without restarting the per-second update; the next tap decides between
    // countdown, message and prize.
    Show(freeGiftButton, true);
    Show(remainingTimeUIText, false);
    SetCountdownText("");
    if (label) label->fontSize = countdownSize;
}

void GiftScreen::updateNumberOfGoldCubesUIText() {
    const int cubes = Prefs::Get(Prefs::Of(*this), keys::NUMBER_OF_PICK_UPS);
    if (numberOfGoldCubesText) numberOfGoldCubesText->SetText(std::to_string(cubes));
    for (const auto& part : cubesCounter) {
        if (part) part->SetActive(cubes > 0);
    }
}

void GiftScreen::StartPerSecondUpdate() {
    // The screen repeats nothing else, so this also ends an update that still runs.
    CancelInvokes();
    InvokeRepeating([this] { PerSecondUpdate(); }, 0.0f, 1.0f);
}

// Also used after the countdown has been switched off, as when a tap clears its text, so the
// search has to reach a hidden object.
engine::Text* GiftScreen::CountdownLabel() const {
    if (!remainingTimeUIText) return nullptr;
    return remainingTimeUIText->GetGameObject().GetComponentInChildren<engine::Text>(true);
}

void GiftScreen::SetCountdownText(const std::string& text) {
    if (engine::Text* label = CountdownLabel()) label->SetText(text);
}

void GiftScreen::Show(const engine::Ref<engine::Button>& button, bool shown) {
    if (button) button->GetGameObject().SetActive(shown);
}

void GiftScreen::Register(engine::ComponentRegistry& registry) {
    // Abstract: scenes name UIController or LifeController, which take these fields and actions.
    registry.Add<GiftScreen>("GiftScreen")
        .Field("hours", &GiftScreen::hours)
        .Field("minutes", &GiftScreen::minutes)
        .Field("seconds", &GiftScreen::seconds)
        .Field("numberOfGoldCubesText", &GiftScreen::numberOfGoldCubesText)
        .Field("freeGiftButton", &GiftScreen::freeGiftButton)
        .Field("remainingTimeUIText", &GiftScreen::remainingTimeUIText)
        .Field("presentCube", &GiftScreen::presentCube)
        .Field("presentExplosion", &GiftScreen::presentExplosion)
        .Field("prizeMenu", &GiftScreen::prizeMenu)
        .Field("newGemsText", &GiftScreen::newGemsText)
        .Field("dateMessageFontSize", &GiftScreen::dateMessageFontSize)
        .Field("cubesCounter", &GiftScreen::cubesCounter)
        .Action("updateStatusOfButtons", &GiftScreen::updateStatusOfButtons)
        .Action("onFreeGiftButtonClicked", &GiftScreen::onFreeGiftButtonClicked)
        .Action("onPrizeDoneButtonClicked", &GiftScreen::onPrizeDoneButtonClicked)
        .Action("updateNumberOfGoldCubesUIText", &GiftScreen::updateNumberOfGoldCubesUIText);
}

}  // namespace orbita
