/*
 * Checks the manager that stands between the game and the platform's game services: sign-in at
 * scene start, achievement reports by score total, the masked score and the plain forwarding
 * calls. Most tests plug in a recording client, let the manager start in its first frame, call it
 * and compare the recorded calls. Requests and answers are separate steps: a call is recorded when
 * it is made, while its answer waits for DeliverPending. One test uses the local service instead,
 * to see what stays unlocked.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/platform/LocalGameServices.h"
#include "engine/platform/RecordingGameServices.h"
#include "game/services/GooglePlayGamesManager.h"
#include "tests/support/GameFixture.h"

using engine::GameServicesCall;
using Kind = engine::GameServicesCall::Kind;
using orbita::GooglePlayGamesManager;

namespace {

// The ladder as the game promises it: each total and the achievement it reaches.
const std::vector<std::pair<int, std::string>> LADDER = {
    {15000, "achievement_beginner"},         {40000, "achievement_elementary"},
    {100000, "achievement_intermediate_low"}, {200000, "achievement_intermediate_high"},
    {300000, "achievement_advanced_low"},     {400000, "achievement_advanced_high"},
    {500000, "achievement_proficient_low"},   {600000, "achievement_proficient_high"},
    {700000, "achievement_achiever"},         {800000, "achievement_communicator"},
    {900000, "achievement_expert"},           {1000000, "achievement_mastery"},
};

// Works as the expected result because LADDER is in ascending order: FirstRungs(2) is beginner and
// elementary, what a total from 40000 up to 99999 reaches. The index is unchecked, so n may be at
// most LADDER.size().
std::vector<std::string> FirstRungs(std::size_t n) {
    std::vector<std::string> ids;
    for (std::size_t i = 0; i < n; ++i) ids.push_back(LADDER[i].second);
    return ids;
}

// Compares the whole text of an entry, so a longer line that merely contains "True" is not
// counted.
int CountLines(const engine::Log& log, const std::string& text) {
    int n = 0;
    for (const auto& e : log.Entries()) n += e.text == text ? 1 : 0;
    return n;
}

}  // namespace

class GooglePlayGamesManagerTest : public GameFixture {
protected:
    // The base SetUp writes empty scenes under the same two names, so it has to run first or it
    // would overwrite these. Both scenes hold a manager so that a scene change brings in a new
    // one.
    void SetUp() override {
        GameFixture::SetUp();
        const std::string withManager = R"({"objects":[{"name":"Services","components":[
            {"type":"GooglePlayGamesManager"}]}]})";
        assets.Write("scenes/First.json", withManager);
        assets.Write("scenes/Second.json", withManager);
    }
    // Loads a scene with the manager and runs its first frame, the one in which it starts.
    GooglePlayGamesManager& Start(bool plugClient = true) {
        MakeEngine();
        // Plugged in before the first frame, because the manager makes its sign-in calls in that
        // frame.
        if (plugClient) engine->SetService<engine::GameServicesClient>(&services);
        EXPECT_TRUE(engine->LoadSceneNow("First"));
        Frames(1);
        // Drops the sign-in calls from the record, so a test sees just the calls it causes itself.
        // The answer to the sign-in is still pending and comes with DeliverPending.
        services.TakeNew();
        return *GooglePlayGamesManager::Instance();
    }
    // The ids of the achievement reports since the last look, with their progress checked.
    std::vector<std::string> Reported() {
        std::vector<std::string> ids;
        // TakeNew hands over each call once, so a second look without new reports gives an empty
        // list. A call of another kind fails the check here, which lets callers also rely on
        // nothing else having been sent.
        for (const GameServicesCall& c : services.TakeNew()) {
            EXPECT_EQ(c.kind, Kind::ReportProgress);
            EXPECT_EQ(c.progress, 100.0);
            ids.push_back(c.id);
        }
        return ids;
    }

    engine::RecordingGameServices services;
};

TEST_F(GooglePlayGamesManagerTest, TheSceneStartActivatesAndSignsInAndLogsTheOutcomeOnlyWhenSignInEnds) {
    for (bool succeeds : {true, false}) {
        SCOPED_TRACE(succeeds ? "sign-in succeeds" : "sign-in fails");
        const std::string outcome = succeeds ? "True" : "False";
        // Empties the record left by the previous pass. The outcome is set after this, since the
        // assignment replaces the whole object, settings included.
        services = {};
        services.SetSignInSucceeds(succeeds);
        MakeEngine();
        engine->SetService<engine::GameServicesClient>(&services);
        ASSERT_TRUE(engine->LoadSceneNow("First"));
        EXPECT_TRUE(services.Calls().empty()) << "nothing before the scene starts";
        Frames(1);
        std::vector<Kind> kinds;
        for (const GameServicesCall& c : services.TakeNew()) kinds.push_back(c.kind);
        EXPECT_EQ(kinds, (std::vector<Kind>{Kind::Configure, Kind::Initialise, Kind::Activate, Kind::Authenticate}));
        EXPECT_EQ(CountLines(engine->GetLog(), outcome), 0) << "the service has not answered yet";

        // The outcome line is written when the answer arrives, so its count goes from 0 to 1
        // across this call.
        services.DeliverPending();
        EXPECT_EQ(CountLines(engine->GetLog(), outcome), 1);
        EXPECT_EQ(CountLines(engine->GetLog(), succeeds ? "False" : "True"), 0);
        Frames(10);
        // A second sign-in during the ten frames would be answered here and raise the count to 2.
        services.DeliverPending();
        EXPECT_EQ(CountLines(engine->GetLog(), outcome), 1);
        EXPECT_TRUE(services.TakeNew().empty()) << "a scene signs in once";
    }
}

TEST_F(GooglePlayGamesManagerTest, AFailedSignInBlocksNothing) {
    services.SetSignInSucceeds(false);
    // Reports fail as well, so a manager that logged their answers would add more "False" lines to
    // the one from the sign-in.
    services.SetReportsSucceed(false);
    GooglePlayGamesManager& manager = Start();
    services.DeliverPending();
    EXPECT_EQ(CountLines(engine->GetLog(), "False"), 1);
    manager.SelectAchievement(40000);
    EXPECT_EQ(Reported(), FirstRungs(2));
    services.DeliverPending();
    EXPECT_EQ(CountLines(engine->GetLog(), "False"), 1) << "report answers act on nothing";
    EXPECT_EQ(CountLines(engine->GetLog(), "True"), 0);
}

TEST_F(GooglePlayGamesManagerTest, ATotalReportsEveryRungItReachesInLadderOrder) {
    struct Case {
        int total;
        std::size_t rungs;
    };
    GooglePlayGamesManager& manager = Start();
    // Pairs such as 14999 and 15000 pin the thresholds as inclusive: the first reaches no rung,
    // the second one. 650000 passes the eight rungs up to 600000 and stops short of 700000. The
    // int limits show that extreme totals neither wrap round nor run past the twelfth rung.
    for (const Case c : {Case{INT_MIN, 0}, Case{-1, 0}, Case{0, 0}, Case{14999, 0}, Case{15000, 1},
                         Case{39999, 1}, Case{40000, 2}, Case{100000, 3}, Case{650000, 8}, Case{999999, 11},
                         Case{1000000, 12}, Case{INT_MAX, 12}}) {
        SCOPED_TRACE(c.total);
        manager.SelectAchievement(c.total);
        EXPECT_EQ(Reported(), FirstRungs(c.rungs));
    }
}

TEST_F(GooglePlayGamesManagerTest, EveryWinReportsAgainTheRungsThatEarlierWinsReached) {
    GooglePlayGamesManager& manager = Start();
    // 450000 lies between the rungs at 400000 and 500000, so six are reported. The same six come
    // again on the repeat, which shows that the manager does not filter out what it has already
    // sent.
    manager.SelectAchievement(450000);
    EXPECT_EQ(Reported(), FirstRungs(6));
    manager.SelectAchievement(450000);
    EXPECT_EQ(Reported(), FirstRungs(6));
    // A repeat win that lowered the total.
    manager.SelectAchievement(120000);
    EXPECT_EQ(Reported(), FirstRungs(3));
}

TEST_F(GooglePlayGamesManagerTest, ALowerTotalUnlocksNothingNewAndTakesNothingBack) {
    MakeEngine();
    engine::LocalGameServices local(assets.Path() / "data", engine->GetLog(), clock);
    engine->SetService<engine::GameServicesClient>(&local);
    ASSERT_TRUE(engine->LoadSceneNow("First"));
    Frames(1);
    GooglePlayGamesManager& manager = *GooglePlayGamesManager::Instance();
    manager.SelectAchievement(450000);
    manager.SelectAchievement(120000);
    // The reports are delivered before the unlocked state is read.
    local.DeliverPending();
    for (std::size_t i = 0; i < LADDER.size(); ++i) {
        SCOPED_TRACE(LADDER[i].second);
        // The six rungs of 450000 stay unlocked although the later 120000 reaches only three of
        // them.
        EXPECT_EQ(local.IsUnlocked(LADDER[i].second), i < 6);
    }
    // The engine belongs to the fixture and outlives this local service, so the service is
    // unplugged before it goes out of scope.
    engine->SetService<engine::GameServicesClient>(nullptr);
}

TEST_F(GooglePlayGamesManagerTest, TheStoredScoreIsMaskedAndReadsBack) {
    GooglePlayGamesManager& manager = Start();
    EXPECT_EQ(manager.puntuacion(), 0);
    // The sign changes, zero and both int limits have to survive masking and unmasking without
    // loss.
    for (int score : {12345, 0, -1, 1, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(score);
        // Copied before the call, because writing a score also replaces the key.
        const std::int32_t keyBefore = manager.key;
        manager.AddScoreToLeaderboard("leaderboard_total", score);
        EXPECT_EQ(manager.puntuacion(), score);
        // The raw field must differ from the score, so a mask that left the value unchanged would
        // fail here.
        EXPECT_NE(manager._puntuacion, score);
        EXPECT_NE(manager.key, keyBefore) << "a new mask at each write";
        const std::vector<GameServicesCall> calls = services.TakeNew();
        ASSERT_EQ(calls.size(), 1u);
        // The client receives the plain score, not the masked one, in exactly one call.
        EXPECT_EQ(calls[0], (GameServicesCall{.kind = Kind::ReportScore, .id = "leaderboard_total", .score = score}));
    }
    // The same score twice is stored differently.
    manager.AddScoreToLeaderboard("leaderboard_total", 777);
    // Keeps the raw value of the first write, since the second write overwrites the field.
    const std::int32_t first = manager._puntuacion;
    manager.AddScoreToLeaderboard("leaderboard_total", 777);
    EXPECT_NE(manager._puntuacion, first);
    EXPECT_EQ(manager.puntuacion(), 777);
}

TEST_F(GooglePlayGamesManagerTest, TheOtherOperationsForwardWhatTheyAreGiven) {
    GooglePlayGamesManager& manager = Start();
    manager.UnlockAchievement("achievement_expert");
    manager.IncrementAchievement("achievement_steps", 3);
    manager.ShowAchievementsUI();
    manager.ShowLeaderboardsUI();
    // Fields left out keep their defaults, so the comparison also fails if a call carries an extra
    // value. Unlocking is expected as a progress report of 100, not as a kind of its own.
    const std::vector<GameServicesCall> expected = {
        {.kind = Kind::ReportProgress, .id = "achievement_expert", .progress = 100.0},
        {.kind = Kind::IncrementAchievement, .id = "achievement_steps", .steps = 3},
        {.kind = Kind::ShowAchievements},
        {.kind = Kind::ShowLeaderboard}};
    EXPECT_EQ(services.TakeNew(), expected);
}

TEST_F(GooglePlayGamesManagerTest, SceneControlsReachTheActions) {
    GooglePlayGamesManager& manager = Start();
    const auto& registry = engine->Registry();
    std::string error;
    // Invoke finds the action by its registered name and passes the argument as a value, the way a
    // control set up in scene data does.
    EXPECT_TRUE(registry.Invoke(manager, "SelectAchievement", 15000, error)) << error;
    EXPECT_TRUE(registry.Invoke(manager, "UnlockAchievement", "achievement_mastery", error)) << error;
    // Reported empties the record, which leaves just the two screen calls for the check further
    // down.
    EXPECT_EQ(Reported(), (std::vector<std::string>{"achievement_beginner", "achievement_mastery"}));
    EXPECT_TRUE(registry.Invoke(manager, "ShowAchievementsUI", nullptr, error)) << error;
    EXPECT_TRUE(registry.Invoke(manager, "ShowLeaderboardsUI", nullptr, error)) << error;
    const std::vector<GameServicesCall> screens = services.TakeNew();
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_EQ(screens[0].kind, Kind::ShowAchievements);
    EXPECT_EQ(screens[1].kind, Kind::ShowLeaderboard);
    // Text is not converted to a number: the string "15000" is refused where the number 15000 was
    // accepted above.
    EXPECT_FALSE(registry.Invoke(manager, "SelectAchievement", "15000", error));
}

TEST_F(GooglePlayGamesManagerTest, WithoutAClientEverythingIsSilent) {
    GooglePlayGamesManager& manager = Start(false);
    // Counted after the start, so the comparison covers the calls below and the two frames.
    const std::size_t lines = engine->GetLog().Entries().size();
    manager.ActiveGooclePlayGames();
    manager.SignIn();
    manager.SelectAchievement(INT_MAX);
    manager.UnlockAchievement("achievement_beginner");
    manager.IncrementAchievement("achievement_steps", 1);
    manager.ShowAchievementsUI();
    manager.ShowLeaderboardsUI();
    manager.AddScoreToLeaderboard("leaderboard_total", 500);
    Frames(2);
    EXPECT_EQ(engine->GetLog().Entries().size(), lines);
    EXPECT_TRUE(services.Calls().empty());
    // The score is stored even though there is no client to report it to.
    EXPECT_EQ(manager.puntuacion(), 500);
}

TEST_F(GooglePlayGamesManagerTest, EachSceneSignsInAnewAndAnAnswerMayComeAfterItsSceneHasGone) {
    Start();
    engine->LoadScene("Second");
    // These frames cover the scene change and the start of the second manager, whose sign-in joins
    // the first one still waiting for its answer.
    Frames(2);
    // The first scene's manager is gone; both answers arrive now.
    services.DeliverPending();
    EXPECT_EQ(CountLines(engine->GetLog(), "True"), 2);
    std::vector<Kind> kinds;
    // Start already took the first scene's calls, so this one sequence belongs to the second
    // scene.
    for (const GameServicesCall& c : services.TakeNew()) kinds.push_back(c.kind);
    EXPECT_EQ(kinds, (std::vector<Kind>{Kind::Configure, Kind::Initialise, Kind::Activate, Kind::Authenticate}));
}

TEST_F(GooglePlayGamesManagerTest, ALevelEndInASceneWithoutAManagerStillReportsAndThenSignsIn) {
    assets.Write("scenes/Second.json", R"({"objects":[]})");
    MakeEngine();
    engine->SetService<engine::GameServicesClient>(&services);
    ASSERT_TRUE(engine->LoadSceneNow("Second"));
    Frames(1);
    // With no manager in the scene, Instance() makes one here. It can report before its own start
    // has run.
    GooglePlayGamesManager::Instance()->SelectAchievement(15000);
    EXPECT_EQ(Reported(), FirstRungs(1));
    // The new manager starts in this frame, so its sign-in calls come after the report instead of
    // before it.
    Frames(1);
    std::vector<Kind> kinds;
    for (const GameServicesCall& c : services.TakeNew()) kinds.push_back(c.kind);
    EXPECT_EQ(kinds, (std::vector<Kind>{Kind::Configure, Kind::Initialise, Kind::Activate, Kind::Authenticate}));
}
