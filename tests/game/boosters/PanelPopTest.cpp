// A panel pops open each time it is shown, and settles at full size even while the game is paused.

#include "engine/runtime/Engine.h"
#include "game/boosters/PanelPop.h"
#include "tests/support/GameFixture.h"

using namespace orbita;

class PanelPopTest : public GameFixture {};

TEST_F(PanelPopTest, EachOpeningGrowsPastFullSizeAndSettlesOnItInRealTime) {
    MakeEngine();
    ASSERT_TRUE(engine->LoadSceneNow("First"));
    engine->GetTime().SetTimeScale(0);  // a paused game still animates its windows
    engine::GameObject* panel = engine->CreateObject("Panel");
    panel->SetActive(false);
    auto* pop = panel->AddComponent<PanelPop>();
    const int frames = static_cast<int>(pop->timeToPop * 60) + 1;
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        panel->SetActive(true);
        EXPECT_FLOAT_EQ(panel->GetTransform().LocalScale().x, pop->startScale);
        float largest = 0;
        for (int i = 0; i < frames; ++i) {
            Frames(1);
            largest = std::max(largest, panel->GetTransform().LocalScale().x);
        }
        EXPECT_GT(largest, 1.0f) << "it overshoots";
        EXPECT_EQ(panel->GetTransform().LocalScale().x, 1.0f);
        EXPECT_EQ(panel->GetTransform().LocalScale().y, 1.0f);
        panel->SetActive(false);
    }
}
