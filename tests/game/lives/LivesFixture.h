#pragma once
// A scene with the lives store and its two texts, on the fixture's fake clock. Still() runs
// frames with the clock held, so stored moments and seconds left stay exact.

#include <gtest/gtest.h>

#include <string>

#include "engine/ui/Text.h"
#include "game/lives/LivesManager.h"
#include "tests/support/GameFixture.h"

class LivesFixture : public GameFixture {
protected:
    // The fixture clock's start, in whole seconds since 1970.
    static constexpr double T0 = 1'800'000'000.0;
    // One repeated check is due within this many frames.
    static constexpr int ONE_SECOND = 60;

    // Starts the game anew on the same settings store and loads the store's scene; no frame
    // has run, so the scene start is still to come.
    orbita::LivesManager& Launch(bool withTexts = true) {
        const std::string texts =
            R"(,{"name":"TEXT_CURRENT_LIVES","components":[{"type":"RectTransform"},{"type":"Text"}]},
                {"name":"TEXT_TIMER","components":[{"type":"RectTransform"},{"type":"Text"}]})";
        assets.Write("scenes/First.json", R"({"objects":[{"name":"LivesManager","components":[{"type":"LivesManager"}]})" +
                                              (withTexts ? texts : std::string()) + "]}");
        MakeEngine();
        EXPECT_TRUE(engine->LoadSceneNow("First"));
        return *orbita::LivesManager::Instance();
    }
    // Launch, then the frame of the scene start.
    orbita::LivesManager& Started() {
        auto& lives = Launch();
        Still(1);
        return lives;
    }

    void Still(int frames) {
        for (int i = 0; i < frames; ++i) engine->Step(STEP);
    }

    // The keys of a player who has played before.
    void Seed(int lives, const std::string& regeneration = "0", const std::string& unlimited = "0", int extra = 0) {
        store->SetInt("lm_first_time", 1);
        store->SetInt("lm_current_lives", lives);
        store->SetInt("lm_extra_slots", extra);
        store->SetString("lm_reset_timestamp", regeneration);
        store->SetString("lm_unlimited_timestamp", unlimited);
    }
    // A stored moment `offset` seconds from the clock's now.
    std::string Moment(double offset) const { return clock.FormatDecimal(clock.UtcSecondsSince1970() + offset); }

    std::string Shown(const char* objectName) const {
        engine::GameObject* holder = engine->Find(objectName);
        return holder ? holder->GetComponent<engine::Text>()->GetText() : "(no object)";
    }
    std::string LivesText() const { return Shown("TEXT_CURRENT_LIVES"); }
    std::string TimerText() const { return Shown("TEXT_TIMER"); }

    int Warnings(std::string_view fragment) const {
        int n = 0;
        for (const auto& e : engine->GetLog().Entries()) {
            n += e.level == engine::LogEntry::Level::Warning && e.text.find(fragment) != std::string::npos;
        }
        return n;
    }

    void SetUp() override {
        GameFixture::SetUp();
        clock.SetUtcSeconds(T0);
        // Seeded before the first launch; every launch reuses it, as a new run would.
        store = engine::SettingsStore::OpenInMemory(storeLog);
    }
};
