#pragma once
// A gift screen scene on the lives fixture: the lives store with its texts, the life actions and
// "TEXT_DEBUG", a score manager with its heart text, and one gift screen (UIController or
// LifeController) with its buttons, prize panel and two small templates. Notifications are
// recorded.

#include <string>

#include "engine/platform/RecordingNotifications.h"
#include "engine/ui/Button.h"
#include "game/lives/FreeGiftController.h"
#include "game/lives/FreeLifeController.h"
#include "game/lives/GiftScreen.h"
#include "tests/game/lives/LivesFixture.h"

class GiftFixture : public LivesFixture {
protected:
    static constexpr double HOUR = 3600;

    void SetUp() override {
        LivesFixture::SetUp();
        assets.Write("templates/Present.json", R"({"name":"Present"})");
        assets.Write("templates/Burst.json", R"({"name":"Burst"})");
        // The timers are class-wide: each case starts from no interval, as a fresh run would.
        orbita::FreeGiftController::initialization(0, 0, 0);
        orbita::FreeLifeController::initialization(0, 0, 0);
    }

    // Loads the screen of `type` with its interval; the scene start is still to come.
    void LaunchScreen(const std::string& type, int hours, int minutes = 0, int seconds = 0) {
        const auto ui = [](const std::string& name, const std::string& extra = "", const std::string& kids = "") {
            return R"({"name":")" + name + R"(","components":[{"type":"RectTransform"})" + extra + "]" +
                   (kids.empty() ? "" : R"(,"children":[)" + kids + "]") + "}";
        };
        const std::string text = R"(,{"type":"Text"})";
        const std::string button = R"(,{"type":"Image"},{"type":"Button"})";
        const std::string objects =
            R"({"name":"LivesManager","components":[{"type":"LivesManager"}]},)"
            R"({"name":"LifeManager","components":[{"type":"LifeManager"}]},)"
            R"({"name":"ScoreManager","components":[{"type":"ScoreManager","lifeHearth":"Hearts"}]},)" +
            ui("TEXT_CURRENT_LIVES", text) + "," + ui("TEXT_TIMER", text) + "," + ui("TEXT_DEBUG", text) + "," +
            ui("Hearts", text) + "," + ui("PickUps", text) + "," +
            ui("Collect", R"(,{"type":"Image"},{"type":"Button","onClick":[{"target":"Screen","component":")" + type +
                              R"(","action":"onFreeGiftButtonClicked"}]})") +
            "," + ui("Countdown", button, ui("CountdownText", text)) + "," +
            R"({"name":"Prize","active":false,"components":[{"type":"RectTransform"}],"children":[)" +
            ui("Gems", text) + "]}," + R"({"name":"Screen","components":[{"type":")" + type + R"(","hours":)" +
            std::to_string(hours) + R"(,"minutes":)" + std::to_string(minutes) + R"(,"seconds":)" +
            std::to_string(seconds) +
            R"(,"numberOfGoldCubesText":"PickUps","freeGiftButton":"Collect","remainingTimeUIText":"Countdown",)"
            R"("presentCube":"Present","presentExplosion":"Burst","prizeMenu":"Prize","newGemsText":"Gems",)"
            R"("dateMessageFontSize":12}]})";
        assets.Write("scenes/First.json", R"({"objects":[)" + objects + "]}");
        MakeEngine();
        engine->SetService<engine::NotificationScheduler>(&notifications);
        ASSERT_TRUE(engine->LoadSceneNow("First"));
    }
    // Launch, then the frames of the scene start and the first per-second update.
    void StartScreen(const std::string& type, int hours, int minutes = 0, int seconds = 0) {
        LaunchScreen(type, hours, minutes, seconds);
        Frames(2);
    }

    bool Shows(const char* name) const {
        engine::GameObject* o = engine->Find(name);
        return o != nullptr;
    }
    // The countdown's text, shown or not.
    std::string Countdown() const { return CountdownLabel().GetText(); }
    engine::Text& CountdownLabel() const {
        return *Screen().remainingTimeUIText->GetGameObject().GetComponentInChildren<engine::Text>(true);
    }
    // Taps the collect button as a finger would (the button must be on show).
    void Tap(const char* name) {
        engine::GameObject* o = engine->Find(name);
        ASSERT_NE(o, nullptr) << name << " is not on show";
        o->GetComponent<engine::Button>()->Click();
    }
    orbita::GiftScreen& Screen() const { return *engine->Find("Screen")->GetComponent<orbita::GiftScreen>(); }
    // Taps collect and runs the prize through: present, burst, then the panel closed.
    void CollectAndClose() {
        Tap("Collect");
        Frames(PRIZE_FRAMES);
        Screen().onPrizeDoneButtonClicked();
    }
    // The present's 2 s and the burst's 1 s, with a frame to spare.
    static constexpr int PRIZE_FRAMES = 3 * 60 + 2;

    engine::RecordingNotifications notifications;
};
