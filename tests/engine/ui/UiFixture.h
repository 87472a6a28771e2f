/*
 * Lets a test write its files first and builds the engine on demand, in E() or MakeEngine().
 * Frames, Pointer, Tap and Draw use the engine pointer as it is, so one of those two has to come
 * before them. Input goes into the queue and takes effect in the frame stepped right after.
 */
#pragma once
// An engine with the UI components on a throwaway assets folder, stepped at 1/60 s, and
// helpers to build UI objects and press the pointer.

#include <gtest/gtest.h>

#include <memory>

#include "engine/runtime/Engine.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiComponents.h"
#include "tests/support/TempAssets.h"

class UiFixture : public ::testing::Test {
protected:
    static constexpr double STEP = 1.0 / 60.0;

    void SetUp() override {
        assets.Write("build.json", R"({"scenes":["Ui"]})");
        assets.Write("scenes/Ui.json", R"({"objects":[]})");
        assets.Write("sprites/ui.json", R"({"wide":{"size":[2,1]},"tall":{"size":[1,4]}})");
    }
    // A second call replaces the engine, and pointers into the old one's objects die with it. The
    // components are registered here because scene data names them by type.
    engine::Engine& MakeEngine() {
        engine = std::make_unique<engine::Engine>(
            engine::EngineConfig{.assetsDir = assets.Path(), .seed = 1, .echoLog = false});
        engine::RegisterUiComponents(engine->Registry());
        return *engine;
    }
    engine::Engine& E() { return engine ? *engine : MakeEngine(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) engine->Step(STEP);
    }

    // An object with a centre-anchored rectangle of `size` at `position` from the parent's centre.
    engine::GameObject* UiObject(const std::string& name, engine::Vec2 size, engine::Vec2 position = {},
                                 engine::GameObject* parent = nullptr) {
        auto* o = E().CreateObject(name, parent);
        auto* rt = o->AddComponent<engine::RectTransform>();
        rt->sizeDelta = size;
        rt->anchoredPosition = position;
        return o;
    }

    void Pointer(engine::PointerEvent::Type type, engine::Vec2 screen) {
        engine::InputEvent e;
        e.type = engine::InputEvent::Type::Pointer;
        e.pointer.type = type;
        e.pointer.screen = screen;
        engine->GetInput().Queue(e);
        engine->Step(STEP);
    }
    // Press and release each get a frame of their own, so a tap takes two.
    void Tap(engine::Vec2 down, engine::Vec2 up) {
        Pointer(engine::PointerEvent::Type::Down, down);
        Pointer(engine::PointerEvent::Type::Up, up);
    }
    void Tap(engine::Vec2 at) { Tap(at, at); }

    // Steps no frame: the list shows what has changed since the last one.
    engine::DrawList Draw() {
        engine::DrawList list;
        engine->BuildDrawList(list);
        return list;
    }

    // Declared before the engine, so destroyed after it: the folder is there as long as the engine
    // is.
    testing_support::TempDir assets;
    std::unique_ptr<engine::Engine> engine;
};
