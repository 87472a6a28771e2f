#pragma once
// A level scene built from a list of object entries, on the fixture's store; Launch loads it
// without running a frame, so every scene start is still to come.

#include <gtest/gtest.h>

#include <string>

#include "engine/ui/Text.h"
#include "tests/support/GameFixture.h"

// A scene object entry with an empty UI text.
inline std::string TextObject(const std::string& name) {
    return R"({"name":")" + name + R"(","components":[{"type":"RectTransform"},{"type":"Text"}]})";
}

class LevelFixture : public GameFixture {
protected:
    // The store exists from the start, so a test can seed keys before the first launch.
    void SetUp() override {
        GameFixture::SetUp();
        store = engine::SettingsStore::OpenInMemory(storeLog);
    }
    // Starts the game anew on the same settings store with a scene of these objects.
    engine::Engine& Launch(const std::string& objects) {
        assets.Write("scenes/First.json", R"({"objects":[)" + objects + "]}");
        MakeEngine();
        RegisterTestComponents(engine->Registry());
        const bool loaded = engine->LoadSceneNow("First");
        EXPECT_TRUE(loaded) << LastLogLine();
        return *engine;
    }
    // Test-only component types, registered with every launch.
    virtual void RegisterTestComponents(engine::ComponentRegistry&) {}

    std::string Shown(const std::string& name) const {
        engine::GameObject* holder = engine->Find(name);
        return holder ? holder->GetComponent<engine::Text>()->GetText() : "(no object " + name + ")";
    }
    int WarningsEqualTo(const std::string& text) const {
        int n = 0;
        for (const auto& e : engine->GetLog().Entries()) {
            if (e.level == engine::LogEntry::Level::Warning && e.text == text) ++n;
        }
        return n;
    }
    std::string LastLogLine() const {
        const auto& entries = engine->GetLog().Entries();
        return entries.empty() ? std::string() : entries.back().text;
    }
};
