#pragma once
// An engine with the game's components, a fresh in-memory settings store and a fake clock,
// on a throwaway assets folder, stepped at the headless 1/60 s.

#include <gtest/gtest.h>

#include <memory>

#include "engine/runtime/Engine.h"
#include "engine/platform/FakeClock.h"
#include "engine/platform/SettingsStore.h"
#include "engine/ui/UiComponents.h"
#include "game/GameComponents.h"
#include "tests/support/TempAssets.h"

class GameFixture : public ::testing::Test {
protected:
    static constexpr double STEP = 1.0 / 60.0;

    void SetUp() override {
        assets.Write("build.json", R"({"scenes":["First","Second"]})");
        assets.Write("scenes/First.json", R"({"objects":[]})");
        assets.Write("scenes/Second.json", R"({"objects":[]})");
    }
    // Call after writing the scene files the test needs.
    engine::Engine& MakeEngine() {
        engine.reset();
        engine = std::make_unique<engine::Engine>(
            engine::EngineConfig{.assetsDir = assets.Path(), .seed = 1, .echoLog = false});
        engine::RegisterUiComponents(engine->Registry());
        orbita::RegisterGameComponents(engine->Registry());
        if (!store) store = engine::SettingsStore::OpenInMemory(storeLog);
        engine->SetService<engine::SettingsStore>(store.get());
        engine->SetService<engine::Clock>(&clock);
        return *engine;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            clock.Advance(STEP);
            engine->Step(STEP);
        }
    }

    testing_support::TempDir assets;
    engine::FakeClock clock{engine::Clock::UNIX_EPOCH_TICKS + 1'800'000'000LL * engine::Clock::TICKS_PER_SECOND};
    engine::Log storeLog;
    std::unique_ptr<engine::SettingsStore> store;
    std::unique_ptr<engine::Engine> engine;
};
