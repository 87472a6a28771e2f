/*
 * Drives LocalGameServices against a real temporary folder and checks both what it answers and
 * what it leaves in achievements.json. The fixture owns the folder, the log and a fake clock, so
 * opening another service on the same folder plays the part of the next run of the game. A
 * completion does not run inside the call it was passed to but in a later DeliverPending, and
 * calls made before Activate are held back until then. Broken files, missing permissions and
 * unusable folders are set up by hand on disk, after which the tests count the warnings in the
 * log.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>

#include "engine/core/Log.h"
#include "engine/platform/FakeClock.h"
#include "engine/platform/LocalGameServices.h"
#include "tests/support/TempAssets.h"

namespace fs = std::filesystem;

namespace engine {
namespace {

// A missing file gives an empty string, just as an empty file does, so existence has to be
// asserted apart where it matters.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

int Warnings(const Log& log) {
    int n = 0;
    for (const auto& e : log.Entries()) n += e.level == LogEntry::Level::Warning ? 1 : 0;
    return n;
}

// Services are locals of the tests, so they are destroyed before the folder, log and clock they
// were built with.
class LocalGameServicesTest : public ::testing::Test {
protected:
    // Runs the whole start-up in order and returns a service that is already active, so calls on
    // it are carried out at once and their completions wait for the next DeliverPending.
    std::unique_ptr<LocalGameServices> Open() {
        auto services = std::make_unique<LocalGameServices>(dir.Path(), log, clock);
        services->Initialise(services->BuildConfiguration());
        services->Activate();
        return services;
    }
    // What one call answered, once its completion has been delivered.
    template <class Call>
    std::optional<bool> Answer(LocalGameServices& services, Call call) {
        // Stays empty if the completion never runs, so a lost answer fails a comparison with true
        // as well as one with false.
        std::optional<bool> answer;
        // The completion writes to a local variable, so the delivery has to happen before this
        // function returns.
        call([&](bool ok) { answer = ok; });
        EXPECT_FALSE(answer.has_value()) << "answered inside the call";
        services.DeliverPending();
        return answer;
    }
    fs::path File() const { return dir.Path() / "achievements.json"; }
    // Directory order is unspecified, so a caller expecting more than one file has to sort the
    // result.
    std::vector<fs::path> Aside() const {
        std::vector<fs::path> found;
        for (const auto& e : fs::directory_iterator(dir.Path())) {
            if (e.path().filename().string().starts_with("achievements.json.damaged-")) found.push_back(e.path());
        }
        return found;
    }

    testing_support::TempDir dir;
    Log log;
    // 1,800,000,000 seconds after the Unix epoch is 2027-01-15 08:00:00 UTC, which is where the
    // 20270115T080000Z in the expected file names comes from. The tests do not move the clock.
    FakeClock clock{Clock::UNIX_EPOCH_TICKS + 1'800'000'000LL * Clock::TICKS_PER_SECOND};

    void SetUp() override { log.SetEcho(false); }
};

TEST_F(LocalGameServicesTest, WhatIsKeptReadsBackInTheNextRun) {
    {
        // The scope destroys this service before the next one opens, so the values checked below
        // can have come from the file alone.
        auto services = Open();
        EXPECT_EQ(Answer(*services, [&](auto done) { services->ReportProgress("achievement_beginner", 100.0, done); }),
                  true);
        services->ReportScore(1200, "total", nullptr);
        services->ReportScore(900, "total", nullptr);  // lower: the best stays
        services->ReportScore(-3, "other", nullptr);
        // Steps add up rather than replace each other: 2 and then 5 read back as 7.
        services->IncrementAchievement("steps", 2, nullptr);
        services->IncrementAchievement("steps", 5, nullptr);
    }
    auto again = Open();
    EXPECT_TRUE(again->IsUnlocked("achievement_beginner"));
    EXPECT_FALSE(again->IsUnlocked("achievement_elementary"));
    EXPECT_EQ(again->BestScore("total"), 1200);
    EXPECT_EQ(again->BestScore("other"), -3);
    EXPECT_EQ(again->BestScore("none"), std::nullopt);
    EXPECT_EQ(again->StepsOf("steps"), 7);
    EXPECT_EQ(Warnings(log), 0);
    // A finished write must not leave its temporary file beside the real one.
    EXPECT_FALSE(fs::exists(File().string() + ".tmp"));
}

TEST_F(LocalGameServicesTest, ProgressUnlocksOnlyAtOneHundredAndOddValuesAreRefused) {
    struct Case {
        double progress;
        bool answer;
        bool unlocked;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // Accepting a value and unlocking are separate: 99.999 is answered with true but stays locked,
    // and 250 unlocks just as 100 does. Negative, NaN and infinite values are answered with false.
    for (const Case c :
         {Case{100.0, true, true}, Case{250.0, true, true}, Case{99.999, true, false}, Case{0.0, true, false},
          Case{-1.0, false, false}, Case{std::nan(""), false, false}, Case{inf, false, false}}) {
        SCOPED_TRACE(c.progress);
        // Without this the unlock from the 100.0 case would still be on disk when 99.999 is tried.
        fs::remove(File());
        auto services = Open();
        EXPECT_EQ(Answer(*services, [&](auto done) { services->ReportProgress("a", c.progress, done); }), c.answer);
        EXPECT_EQ(services->IsUnlocked("a"), c.unlocked);
        // A second service reads the file while the first is still open, so an unlock must be on
        // disk by now and cannot wait for the destructor.
        EXPECT_EQ(Open()->IsUnlocked("a"), c.unlocked);
    }
}

TEST_F(LocalGameServicesTest, RepeatingAnUnlockChangesNothing) {
    auto services = Open();
    services->ReportProgress("a", 100.0, nullptr);
    // The bytes are compared, not just the unlocked state, so that a second copy of the id in the
    // list would be noticed.
    const std::string once = ReadBytes(File());
    EXPECT_EQ(Answer(*services, [&](auto done) { services->ReportProgress("a", 100.0, done); }), true);
    EXPECT_EQ(ReadBytes(File()), once);
}

TEST_F(LocalGameServicesTest, CallsBeforeActivationWaitForItAndAreThenCarriedOutInOrder) {
    // Built directly instead of through Open(), because the test itself decides when Activate
    // happens.
    LocalGameServices services(dir.Path(), log, clock);
    std::vector<std::pair<std::string, bool>> answers;
    // The label is captured by value since the parameter is gone once the outer lambda returns;
    // the list is captured by reference and lives until the test ends.
    const auto answer = [&](std::string what) { return [&answers, what](bool ok) { answers.emplace_back(what, ok); }; };
    services.Authenticate(answer("sign-in"));
    services.ReportProgress("a", 100.0, answer("unlock"));
    services.IncrementAchievement("s", 2, answer("steps"));
    services.ReportScore(5, "total", answer("score"));
    // A call that will be refused waits its turn as well, so its false comes last and not ahead of
    // the earlier answers.
    services.ReportProgress("two words", 100.0, answer("bad id"));
    services.DeliverPending();
    EXPECT_TRUE(answers.empty()) << "nothing is answered before the activation";
    EXPECT_FALSE(services.IsUnlocked("a"));
    EXPECT_FALSE(fs::exists(File()));

    // Activation carries out the waiting calls, so the state is visible straight away, while their
    // completions still need the DeliverPending below.
    services.Activate();
    EXPECT_TRUE(services.IsUnlocked("a"));
    EXPECT_EQ(services.StepsOf("s"), 2);
    EXPECT_EQ(services.BestScore("total"), 5);
    services.DeliverPending();
    const std::vector<std::pair<std::string, bool>> expected = {
        {"sign-in", true}, {"unlock", true}, {"steps", true}, {"score", true}, {"bad id", false}};
    EXPECT_EQ(answers, expected);
    // This service is never activated: reading what was kept does not depend on activation.
    EXPECT_TRUE(LocalGameServices(dir.Path(), log, clock).IsUnlocked("a")) << "kept for the next run";

    // A second activation must find nothing left to carry out; a replay would raise the steps from
    // 2 to 4.
    services.Activate();
    services.DeliverPending();
    EXPECT_EQ(services.StepsOf("s"), 2) << "each early call is carried out once";
    EXPECT_EQ(answers.size(), expected.size());
}

TEST_F(LocalGameServicesTest, BadIdsAreRefusedAndKeepNothing) {
    auto services = Open();
    EXPECT_EQ(Answer(*services, [&](auto done) { services->Authenticate(done); }), true);
    // One id for each rule: empty, a space, a control character, bytes outside ASCII, and 201
    // characters. The 200 characters accepted below mark the longest id allowed.
    for (const std::string& id : {std::string(), std::string("two words"), std::string("tab\there"),
                                  std::string("\xc3\xb1"), std::string(201, 'x')}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(Answer(*services, [&](auto done) { services->ReportProgress(id, 100.0, done); }), false);
        EXPECT_EQ(Answer(*services, [&](auto done) { services->ReportScore(1, id, done); }), false);
        EXPECT_EQ(Answer(*services, [&](auto done) { services->IncrementAchievement(id, 1, done); }), false);
        EXPECT_FALSE(services->IsUnlocked(id));
    }
    EXPECT_EQ(Answer(*services, [&](auto done) { services->ReportProgress(std::string(200, 'x'), 100.0, done); }),
              true);
    EXPECT_FALSE(fs::exists(File()) && ReadBytes(File()).find("two words") != std::string::npos);
}

TEST_F(LocalGameServicesTest, StepsMustBePositiveAndStopAtTheLargestInt) {
    auto services = Open();
    EXPECT_EQ(Answer(*services, [&](auto done) { services->IncrementAchievement("s", 0, done); }), false);
    EXPECT_EQ(Answer(*services, [&](auto done) { services->IncrementAchievement("s", -4, done); }), false);
    // INT_MAX - 1 plus 5 would overflow an int, so the sum has to stop at INT_MAX, both in memory
    // and in the file.
    services->IncrementAchievement("s", INT_MAX - 1, nullptr);
    services->IncrementAchievement("s", 5, nullptr);
    EXPECT_EQ(services->StepsOf("s"), INT_MAX);
    EXPECT_EQ(Open()->StepsOf("s"), INT_MAX);
}

TEST_F(LocalGameServicesTest, ADamagedFileIsMovedAsideWithOneWarningAndAFreshOneStarts) {
    // The texts range from no JSON at all to files with one wrong detail: another version, 1.0 in
    // place of the integer 1, a missing or mistyped member, a bad id, or a number out of range.
    // 2147483648 is one above the largest int and 9223372036854775808 one above the largest 64-bit
    // integer. Several list a valid "a", which must not survive, because a damaged file is
    // rejected as a whole.
    const std::vector<std::string> damaged = {
        "",
        "{\"version\":1,",
        "[]",
        R"({"version":2,"unlocked":[],"steps":{},"bestScores":{}})",
        R"({"version":1.0,"unlocked":[],"steps":{},"bestScores":{}})",
        R"({"version":1,"unlocked":[],"steps":{}})",
        R"({"version":1,"unlocked":{},"steps":{},"bestScores":{}})",
        R"({"version":1,"unlocked":[7],"steps":{},"bestScores":{}})",
        R"({"version":1,"unlocked":["has space"],"steps":{},"bestScores":{}})",
        R"({"version":1,"unlocked":["a"],"steps":{"s":-1},"bestScores":{}})",
        R"({"version":1,"unlocked":["a"],"steps":{"s":2147483648},"bestScores":{}})",
        R"({"version":1,"unlocked":["a"],"steps":{},"bestScores":{"total":"12"}})",
        R"({"version":1,"unlocked":["a"],"steps":{},"bestScores":{"total":9223372036854775808}})",
        "{\"version\":1,\"unlocked\":[\"\xff\"],\"steps\":{},\"bestScores\":{}}",
    };
    for (const std::string& bytes : damaged) {
        SCOPED_TRACE(bytes);
        // The clock stands still, so a file left from the previous text would push this one to a
        // name with a suffix.
        for (const auto& p : Aside()) fs::remove(p);
        std::ofstream(File(), std::ios::binary) << bytes;
        log.Clear();
        auto services = Open();
        EXPECT_EQ(Warnings(log), 1);
        EXPECT_FALSE(services->IsUnlocked("a"));
        const std::vector<fs::path> aside = Aside();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(aside[0].filename(), "achievements.json.damaged-20270115T080000Z");
        EXPECT_EQ(ReadBytes(aside[0]), bytes);
        EXPECT_TRUE(log.Contains(aside[0].string()));

        // The fresh file has to be usable under the usual name: the next open finds "b", adds no
        // warning and leaves the file set aside untouched.
        services->ReportProgress("b", 100.0, nullptr);
        EXPECT_TRUE(Open()->IsUnlocked("b"));
        EXPECT_EQ(Warnings(log), 1);
        EXPECT_EQ(ReadBytes(aside[0]), bytes);
    }
}

TEST_F(LocalGameServicesTest, ASecondDamagedFileInOneSecondGetsItsOwnName) {
    for (int i = 0; i < 2; ++i) {
        std::ofstream(File()) << "not json " << i;
        // The service is a temporary that closes at once. Both rounds happen in the same second of
        // the fake clock, so the second name needs the suffix.
        Open();
    }
    std::vector<fs::path> aside = Aside();
    // The plain name is a prefix of the one ending in -2 and therefore sorts first.
    std::sort(aside.begin(), aside.end());
    ASSERT_EQ(aside.size(), 2u);
    EXPECT_EQ(ReadBytes(aside[0]), "not json 0");
    EXPECT_EQ(aside[1].filename(), "achievements.json.damaged-20270115T080000Z-2");
    EXPECT_EQ(ReadBytes(aside[1]), "not json 1");
}

TEST_F(LocalGameServicesTest, AFileThatCannotBeReadIsNeverWrittenOver) {
    if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
    const std::string kept = R"({"version":1,"unlocked":["a"],"steps":{},"bestScores":{}})";
    std::ofstream(File()) << kept;
    fs::permissions(File(), fs::perms::none);
    auto services = Open();
    EXPECT_EQ(Warnings(log), 1);
    // The report fails because saving would replace contents that were never read.
    EXPECT_EQ(Answer(*services, [&](auto done) { services->ReportProgress("b", 100.0, done); }), false);
    // The test needs its read permission back before it can compare the bytes.
    fs::permissions(File(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(ReadBytes(File()), kept);
    // Unreadable is not treated as damaged, so the file stays where it was.
    EXPECT_TRUE(Aside().empty());
}

TEST_F(LocalGameServicesTest, AFolderThatCannotBeMadeWarnsOnceAndTheRunGoesOn) {
    std::ofstream(dir.Path() / "plain-file") << "x";
    // A folder cannot be created below a regular file, whatever user runs the test.
    LocalGameServices services(dir.Path() / "plain-file" / "orbita", log, clock);
    services.Activate();
    EXPECT_EQ(Answer(services, [&](auto done) { services.ReportProgress("a", 100.0, done); }), false);
    EXPECT_EQ(Answer(services, [&](auto done) { services.ReportScore(10, "total", done); }), false);
    // Opening and two failed reports together produce a single warning.
    EXPECT_EQ(Warnings(log), 1);
    // Still known for this run.
    EXPECT_TRUE(services.IsUnlocked("a"));
}

TEST_F(LocalGameServicesTest, TheScreensSayTheyAreNotThereYet) {
    auto services = Open();
    services->ShowAchievementsUI();
    services->ShowLeaderboardUI();
    EXPECT_EQ(Warnings(log), 2);
    EXPECT_TRUE(log.Contains("not available yet"));
}

TEST_F(LocalGameServicesTest, TheScreensGoToTheOpenerTheHostNamed) {
    auto services = Open();
    std::vector<LocalGameServices::Screen> opened;
    // With an opener set, the request goes there in the order of the calls and the "not available
    // yet" warning is not logged.
    services->SetScreenOpener([&](LocalGameServices::Screen s) { opened.push_back(s); });
    services->ShowLeaderboardUI();
    services->ShowAchievementsUI();
    EXPECT_EQ(opened, (std::vector{LocalGameServices::Screen::Leaderboard, LocalGameServices::Screen::Achievements}));
    EXPECT_EQ(Warnings(log), 0);
}

}  // namespace
}  // namespace engine
