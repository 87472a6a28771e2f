/*
 * Gives each test a temporary assets folder with two empty scenes and a cleared journal.
 * MakeEngine must run before Frames, which steps the engine it stored.
 */
#pragma once
// An engine on a throwaway assets folder, stepped at the headless 1/60 s.

#include <gtest/gtest.h>

#include <memory>

#include "Probe.h"
#include "engine/runtime/Engine.h"
#include "tests/support/TempAssets.h"

class CoreFixture : public ::testing::Test {
protected:
    static constexpr double STEP = 1.0 / 60.0;

    void SetUp() override {
        probe::Journal().clear();
        assets.Write("build.json", R"({"scenes":["First","Second"]})");
        assets.Write("scenes/First.json", R"({"objects":[]})");
        assets.Write("scenes/Second.json", R"({"objects":[]})");
    }
    engine::Engine& MakeEngine() {
        // A second call replaces the engine, so pointers and references into the earlier one
        // dangle from then on.
        engine = std::make_unique<engine::Engine>(
            engine::EngineConfig{.assetsDir = assets.Path(), .seed = 1, .echoLog = false});
        probe::Probe::Register(engine->Registry());
        return *engine;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine->Step(STEP);
    }
    std::vector<std::string>& Journal() { return probe::Journal(); }

    // Declared ahead of the engine and so destroyed after it: the folder outlives its user.
    testing_support::TempDir assets;
    std::unique_ptr<engine::Engine> engine;
};
