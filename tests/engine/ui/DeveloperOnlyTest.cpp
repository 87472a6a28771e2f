/*
 * Loads one scene with and without developer mode and checks that an object with DeveloperOnly,
 * along with its child, is hidden from Find() for a player while FindIncludingInactive() still
 * reaches it.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/ui/Text.h"

using namespace engine;

class DeveloperOnlyTest : public UiFixture {};

TEST_F(DeveloperOnlyTest, ToolsShowInDeveloperModeOnlyAndStayReachableByName) {
    assets.Write("scenes/Ui.json", R"({"objects":[
        {"name":"Tools","components":[{"type":"RectTransform"},{"type":"DeveloperOnly"}],
         "children":[{"name":"Line","components":[{"type":"RectTransform"},{"type":"Text","text":"listo"}]}]},
        {"name":"Title","components":[{"type":"RectTransform"},{"type":"Text","text":"Orbita"}]}]})");
    for (const bool developer : {false, true}) {
        SCOPED_TRACE(developer ? "developer mode" : "a player");
        // The mode is part of the engine's configuration, so each pass builds a new engine.
        engine = std::make_unique<Engine>(
            EngineConfig{.assetsDir = assets.Path(), .echoLog = false, .developerMode = developer});
        // The scene names its components by type, so the types must be registered before it loads.
        RegisterUiComponents(engine->Registry());
        ASSERT_TRUE(engine->LoadSceneNow("Ui"));
        Frames(1);
        EXPECT_EQ(engine->Find("Tools") != nullptr, developer);
        // "Line" has no DeveloperOnly of its own; it is hidden through its parent.
        EXPECT_EQ(engine->Find("Line") != nullptr, developer);
        EXPECT_NE(engine->Find("Title"), nullptr) << "everything else shows either way";
        GameObject* line = engine->FindIncludingInactive("Line");
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->GetComponent<Text>()->GetText(), "listo");
    }
}
