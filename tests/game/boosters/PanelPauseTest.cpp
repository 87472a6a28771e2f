// A panel that holds the game's time: scaled time stands while it shows and goes on at the scale
// it had once it goes, however it goes.

#include "engine/runtime/Engine.h"
#include "game/boosters/PanelPause.h"
#include "tests/support/GameFixture.h"

using namespace orbita;

class PanelPauseTest : public GameFixture {};

TEST_F(PanelPauseTest, ScaledTimeStandsWhileThePanelShowsAndGoesOnAtItsOwnScale) {
    MakeEngine();
    ASSERT_TRUE(engine->LoadSceneNow("First"));
    engine::Time& time = engine->GetTime();
    time.SetTimeScale(0.5f);
    engine::GameObject* panel = engine->CreateObject("Panel");
    panel->SetActive(false);
    panel->AddComponent<PanelPause>();
    EXPECT_EQ(time.TimeScale(), 0.5f) << "a hidden panel holds nothing";
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening);
        panel->SetActive(true);
        panel->SetActive(true);
        EXPECT_EQ(time.TimeScale(), 0.0f);
        panel->SetActive(false);
        EXPECT_EQ(time.TimeScale(), 0.5f);
    }
    panel->SetActive(true);
    engine->Destroy(panel);
    Frames(1);
    EXPECT_EQ(time.TimeScale(), 0.5f) << "a panel removed while it shows gives the time back";
}
