/*
 * Checks that RecordingGameServices keeps a record of the calls made on it and answers them with
 * the outcome a test has chosen. A call with a completion also joins a queue, which DeliverPending
 * empties, so answers arrive when the test asks for them. Calls and TakeNew look at the same
 * record, the first at the whole of it and the second at what was added since it was last asked.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/platform/RecordingGameServices.h"

namespace engine {
namespace {

using Kind = GameServicesCall::Kind;

TEST(RecordingGameServicesTest, CompletionsWaitForDeliveryAndCarryTheSwitchedOutcome) {
    struct Case {
        bool signIn;
        bool reports;
    };
    // All four combinations are tried, which shows that the sign-in switch does not affect reports
    // and the reports switch does not affect sign-in.
    for (const Case c : {Case{true, true}, Case{false, true}, Case{true, false}, Case{false, false}}) {
        SCOPED_TRACE(testing::Message() << "sign-in " << c.signIn << ", reports " << c.reports);
        RecordingGameServices services;
        services.SetSignInSucceeds(c.signIn);
        services.SetReportsSucceed(c.reports);
        std::vector<std::pair<const char*, bool>> answers;
        // The label is copied into the completion because it runs long after this lambda has
        // returned.
        auto answer = [&](const char* what) { return [&answers, what](bool ok) { answers.emplace_back(what, ok); }; };
        services.Authenticate(answer("signIn"));
        services.ReportProgress("a", 100.0, answer("progress"));
        services.IncrementAchievement("b", 3, answer("increment"));
        services.ReportScore(7, "board", answer("score"));
        EXPECT_TRUE(answers.empty());
        EXPECT_EQ(services.PendingCount(), 4u);

        services.DeliverPending();
        const std::vector<std::pair<const char*, bool>> expected = {
            {"signIn", c.signIn}, {"progress", c.reports}, {"increment", c.reports}, {"score", c.reports}};
        EXPECT_EQ(answers, expected);
        services.DeliverPending();
        EXPECT_EQ(answers.size(), 4u) << "each completion runs once";
    }
}

TEST(RecordingGameServicesTest, ACallMadeByACompletionIsAnsweredAtTheNextDelivery) {
    RecordingGameServices services;
    int answered = 0;
    // This completion adds to the queue while the queue is being delivered. The new entry must
    // wait for the next delivery, so after the first one a single answer has arrived and one is
    // pending.
    services.Authenticate([&](bool) {
        ++answered;
        services.ReportProgress("a", 100.0, [&](bool) { ++answered; });
    });
    services.DeliverPending();
    EXPECT_EQ(answered, 1);
    EXPECT_EQ(services.PendingCount(), 1u);
    services.DeliverPending();
    EXPECT_EQ(answered, 2);
}

TEST(RecordingGameServicesTest, EmptyCompletionsAreRecordedButNeverQueued) {
    RecordingGameServices services;
    services.ReportProgress("a", 100.0, nullptr);
    // Empty braces make an empty completion just as nullptr does. Neither may be queued, since
    // calling an empty std::function throws.
    services.Authenticate({});
    EXPECT_EQ(services.PendingCount(), 0u);
    EXPECT_EQ(services.Calls().size(), 2u);
    services.DeliverPending();
}

TEST(RecordingGameServicesTest, TakeNewYieldsEachCallOnceInOrderWhileCallsKeepsThemAll) {
    RecordingGameServices services;
    // Building the configuration is itself recorded, and as an argument it is evaluated before
    // Initialise runs, so Configure comes first.
    services.Initialise(services.BuildConfiguration());
    services.Activate();
    const std::vector<GameServicesCall> first = services.TakeNew();
    ASSERT_EQ(first.size(), 3u);
    EXPECT_EQ(first[0].kind, Kind::Configure);
    EXPECT_EQ(first[1].kind, Kind::Initialise);
    EXPECT_EQ(first[2].kind, Kind::Activate);
    EXPECT_TRUE(services.TakeNew().empty());

    services.ReportScore(-5, "board", nullptr);
    services.IncrementAchievement("steps", 2, nullptr);
    services.ShowLeaderboardUI();
    const std::vector<GameServicesCall> second = services.TakeNew();
    // Whole records are compared, and members not named here keep their defaults, so a stray value
    // in an unrelated member fails the test too.
    const std::vector<GameServicesCall> expected = {{.kind = Kind::ReportScore, .id = "board", .score = -5},
                                                    {.kind = Kind::IncrementAchievement, .id = "steps", .steps = 2},
                                                    {.kind = Kind::ShowLeaderboard}};
    EXPECT_EQ(second, expected);
    // TakeNew does not remove anything from the record: the three calls taken first and the three
    // taken now are all there.
    EXPECT_EQ(services.Calls().size(), 6u);
}

TEST(RecordingGameServicesTest, EveryCallHasItsOwnName) {
    std::vector<std::string_view> names;
    // The list is written by hand, so a new kind is checked only once it is added here.
    for (Kind k : {Kind::Configure, Kind::Initialise, Kind::Activate, Kind::Authenticate, Kind::ReportProgress,
                   Kind::IncrementAchievement, Kind::ReportScore, Kind::ShowAchievements, Kind::ShowLeaderboard}) {
        EXPECT_NE(CallName(k), "unknown");
        names.push_back(CallName(k));
    }
    // Sorting brings equal names together, which is what adjacent_find needs to detect a
    // duplicate.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
    EXPECT_EQ(CallName(Kind::ReportProgress), "reportAchievement");
}

}  // namespace
}  // namespace engine
