/*
 * Checks how notifications are scheduled, kept in the settings store and picked up again by the
 * next start. Schedule hands a notification to a timer outside the game or, when no notifier is
 * found, leaves it in the store as not carried; ShowMissed then goes through the stored list at a
 * later start. PATH decides which tools are found, so the tests set it before they build the
 * DesktopNotifications they examine. Some cases run real programs and read what a recorder script
 * wrote, while the one with oversized lists uses a launcher that merely records its starts.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "engine/core/Log.h"
#include "engine/platform/DesktopNotifications.h"
#include "engine/platform/FakeClock.h"
#include "engine/platform/PosixProgramLauncher.h"
#include "engine/platform/SettingsStore.h"
#include "engine/platform/SystemClock.h"
#include "tests/engine/platform/ScopedEnv.h"
#include "tests/support/RecordingProgramLauncher.h"
#include "tests/support/TempAssets.h"

namespace {

using engine::DesktopNotifications;

// The desktop notifier is replaced by a program of ours on PATH that writes down its arguments,
// so the real layer runs end to end without a desktop. These cases wait for real processes: the
// waits are bounded, and nothing is asserted about how long they took.
class DesktopNotificationsTest : public testing::Test {
protected:
    void SetUp() override {
        log.SetEcho(false);
        bin = dir.Path() / "bin";
        std::filesystem::create_directories(bin);
        shown = dir.Path() / "shown.txt";
    }
    // The shell's printf repeats its format for each argument, so the file gets one argument per
    // line, and >> keeps the output of earlier runs.
    void InstallRecorder() {
        const auto recorder = bin / "notify-send";
        // The stream is a temporary, closed at the end of this statement. Linux refuses to execute
        // a file that is still open for writing.
        std::ofstream(recorder) << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << shown.string() << "'\n";
        // Without the execute bit the script could not be started as a program.
        std::filesystem::permissions(recorder, std::filesystem::perms::owner_all);
    }
    // PATH holds our folder first; the system's stays for the timer tool and the recorder's sh.
    std::string SearchPath() const { return bin.string() + ":/usr/bin:/bin"; }
    // Without our folder's notifier; the system's own is hidden by an empty PATH.
    std::string NoNotifierPath() const { return bin.string(); }

    // Polls every 50 ms until the complete last line, newline included, is in the file, so a
    // half-written record is never returned. An empty result means the limit ran out; a file that
    // doesn't exist yet reads as empty text and is simply tried again.
    std::string WaitForShown(std::chrono::seconds limit) const {
        // The steady clock keeps the limit right even if the system time is changed during the
        // wait.
        const auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            std::ifstream in(shown);
            std::stringstream text;
            text << in.rdbuf();
            // The recorder writes its arguments line by line; the message is the last one.
            if (text.str().find("¡Toca para reclamar tu regalo gratis!\n") != std::string::npos) return text.str();
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return {};
    }
    // The icon is given by bare name; the first test expects it to reach the notifier as the path
    // of app_icon.svg in the folder passed to DesktopNotifications.
    engine::Notification Gift(std::int64_t delay) const {
        return {.id = 42,
                .delaySeconds = delay,
                .title = "¡Regalo sorpresa!",
                .message = "¡Toca para reclamar tu regalo gratis!",
                .largeIcon = "app_icon"};
    }
    // Parsing an empty text would throw, so a missing list is returned as an empty array and
    // callers can use size() either way.
    nlohmann::json Kept(engine::SettingsStore& store) const {
        const std::string text = store.GetString(DesktopNotifications::NOTIFICATIONS_KEY);
        return text.empty() ? nlohmann::json::array() : nlohmann::json::parse(text);
    }

    testing_support::TempDir dir;
    std::filesystem::path bin;
    std::filesystem::path shown;
    engine::Log log;
    engine::SystemClock clock;
    engine::PosixProgramLauncher launcher;
};

TEST_F(DesktopNotificationsTest, ScheduledNotificationShowsAfterItsDelayWhenTheGameHasExited) {
    InstallRecorder();
    std::ofstream(dir.Path() / "app_icon.svg") << "<svg xmlns='http://www.w3.org/2000/svg'/>";
    engine::test::ScopedEnv path("PATH", SearchPath().c_str());
    // The child plays the game. Its store lives in its own memory and ends with it, so a
    // notification that appears later can only come from a timer that outlived the process.
    const pid_t game = fork();
    ASSERT_GE(game, 0);
    if (game == 0) {
        engine::Log childLog;
        childLog.SetEcho(false);
        auto store = engine::SettingsStore::OpenInMemory(childLog);
        DesktopNotifications notifications(*store, childLog, clock, dir.Path(), launcher);
        notifications.Schedule(Gift(2));
        // _exit skips destructors and exit handlers, so the child neither tidies up the shared
        // temporary folder nor runs on into the rest of the test program.
        _exit(0);  // the game is gone long before the delay has passed
    }
    int status = 0;
    // Waiting for the child first makes sure the game has really ended, and a child that failed is
    // told apart from a timer that never fired.
    ASSERT_EQ(waitpid(game, &status, 0), game);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_FALSE(std::filesystem::exists(shown)) << "not before the delay";

    // The delay is 2 s; the much longer limit leaves room for a slow machine and costs nothing
    // when the text arrives early.
    const std::string args = WaitForShown(std::chrono::seconds(30));
    ASSERT_FALSE(args.empty()) << "the notifier never ran";
    // The -- ends the options, so a title or message that starts with a dash is not read as one.
    // The text must follow it directly, title first.
    EXPECT_NE(args.find("\n--\n¡Regalo sorpresa!\n¡Toca para reclamar tu regalo gratis!\n"), std::string::npos) << args;
    EXPECT_NE(args.find("--icon=" + (dir.Path() / "app_icon.svg").string()), std::string::npos) << args;
    EXPECT_NE(args.find("--app-name=Orbita"), std::string::npos) << args;
}

TEST_F(DesktopNotificationsTest, WithoutANotifierOneLineAndTheNextStartShowsWhatFellDue) {
    auto store = engine::SettingsStore::OpenInMemory(log);
    // One hour ahead of the real time, which puts both delays below, 60 s and 120 s, in the past
    // for the next start.
    engine::FakeClock later(clock.UtcTicks() + 3600 * engine::Clock::TICKS_PER_SECOND);
    {
        engine::test::ScopedEnv path("PATH", NoNotifierPath().c_str());
        DesktopNotifications notifications(*store, log, clock, dir.Path(), launcher);
        notifications.Schedule(Gift(60));
        notifications.Schedule(Gift(120));
        int lines = 0;
        // The comparison adds 1 for an entry that matches and 0 otherwise. Two schedules must give
        // one line, so the missing notifier is not reported per notification.
        for (const auto& e : log.Entries()) lines += e.text.find("no notify-send") != std::string::npos;
        EXPECT_EQ(lines, 1);
        const nlohmann::json kept = Kept(*store);
        ASSERT_EQ(kept.size(), 2u);
        // No timer took it over, and this flag is how the next start knows that showing it is
        // still its own task.
        EXPECT_FALSE(kept[0]["carried"].get<bool>());
    }
    InstallRecorder();
    engine::test::ScopedEnv path("PATH", SearchPath().c_str());
    DesktopNotifications nextStart(*store, log, later, dir.Path(), launcher);
    nextStart.ShowMissed();
    EXPECT_FALSE(store->HasKey(DesktopNotifications::NOTIFICATIONS_KEY)) << "both were due and are shown";
    // The wait ends at the first complete message, so it proves that something was shown; that
    // both were dealt with is seen from the removed key.
    EXPECT_FALSE(WaitForShown(std::chrono::seconds(30)).empty());
}

TEST_F(DesktopNotificationsTest, NextStartKeepsRunningTimersAndCarriesThoseOfAnEarlierBootAnew) {
    InstallRecorder();
    engine::test::ScopedEnv path("PATH", SearchPath().c_str());
    auto store = engine::SettingsStore::OpenInMemory(log);
    const std::int64_t now = static_cast<std::int64_t>(clock.UtcSecondsSince1970());
    // Builds an entry as the store holds it. The due moment is in seconds since 1970, and boot
    // names the system start during which its timer was set.
    auto entry = [&](std::int64_t due, bool carried, const std::string& boot) {
        return nlohmann::json{{"id", 1},        {"due", due},         {"title", "t"},
                              {"message", "m"}, {"carried", carried}, {"boot", boot}};
    };
    std::string thisBoot;
    // The kernel draws a new boot_id at each system start. Timers don't survive a reboot, so an
    // entry with another id has lost its timer even if it is marked as carried.
    std::getline(std::ifstream("/proc/sys/kernel/random/boot_id"), thisBoot);
    store->SetString(DesktopNotifications::NOTIFICATIONS_KEY,
                     nlohmann::json::array({entry(now + 3600, true, thisBoot),         // its timer still runs
                                            entry(now - 60, true, thisBoot),           // shown by its timer
                                            entry(1, true, "an-earlier-boot"),         // old news
                                            entry(now + 2, true, "an-earlier-boot")})  // its timer is gone
                         .dump());
    DesktopNotifications nextStart(*store, log, clock, dir.Path(), launcher);
    nextStart.ShowMissed();
    const nlohmann::json kept = Kept(*store);
    // Of the four, the one due in an hour stays untouched and the one due in 2 s gets a new timer.
    // The one due 60 s ago was left to its timer, and the one due at second 1 is too old, so
    // neither stays in the list.
    ASSERT_EQ(kept.size(), 2u) << kept.dump();
    EXPECT_EQ(kept[0]["due"], now + 3600);
    EXPECT_EQ(kept[1]["due"], now + 2);
    // The renewed entry must bear the current boot's id; with the old one the following start
    // would set a second timer for it.
    EXPECT_EQ(kept[1]["boot"], thisBoot);
    EXPECT_TRUE(kept[1]["carried"].get<bool>());
}

TEST_F(DesktopNotificationsTest, DamagedScheduleIsDroppedWithAWarning) {
    auto store = engine::SettingsStore::OpenInMemory(log);
    store->SetString(DesktopNotifications::NOTIFICATIONS_KEY, "{not json");
    engine::test::ScopedEnv path("PATH", NoNotifierPath().c_str());
    DesktopNotifications notifications(*store, log, clock, dir.Path(), launcher);
    // Unreadable text must not throw out of the start. The key is removed along with the warning,
    // so the next start doesn't meet the same damage again.
    notifications.ShowMissed();
    EXPECT_TRUE(log.Contains("is not a list"));
    EXPECT_FALSE(store->HasKey(DesktopNotifications::NOTIFICATIONS_KEY));
}

TEST_F(DesktopNotificationsTest, AStoredListIsCheckedAsAWriteIsAndStartsNoMoreProgramsThanTheCap) {
    // Stand-ins on PATH, never run: the recording launcher starts nothing.
    for (const char* tool : {"notify-send", "systemd-run"}) {
        std::ofstream(bin / tool) << "#!/bin/sh\n";
        std::filesystem::permissions(bin / tool, std::filesystem::perms::owner_all);
    }
    engine::test::ScopedEnv path("PATH", NoNotifierPath().c_str());
    const std::int64_t now = static_cast<std::int64_t>(clock.UtcSecondsSince1970());
    // Both parameters are JSON values rather than integers, so the cases below can also store
    // numbers out of range, fractions, text and null.
    auto entry = [](nlohmann::json id, nlohmann::json due) {
        return nlohmann::json{{"id", id}, {"due", due}, {"title", "t"}, {"message", "m"}};
    };
    auto many = [](const std::function<nlohmann::json(int)>& make) {
        nlohmann::json list = nlohmann::json::array();
        for (int n = 0; n < 400; ++n) list.push_back(make(n));
        return list;
    };
    // starts is the number of programs the launcher may be asked to run for the whole stored list.
    struct Case {
        const char* name;
        nlohmann::json stored;
        std::size_t starts;
    };
    const Case cases[] = {
        {"400 due", many([&](int n) { return entry(n, now - 60); }), DesktopNotifications::MAX_KEPT},
        {"400 to come", many([&](int n) { return entry(n, now + 3600 + n); }), DesktopNotifications::MAX_KEPT},
        {"400 copies of one", many([&](int) { return entry(7, now + 60); }), 1},
        {"400 out of range or of the wrong type", many([&](int n) {
             // Each entry breaks one rule. 4294967296 is 2^32 and would become 0 if cut to a
             // 32-bit id; 1e300 and the largest unsigned value don't fit a signed 64-bit moment;
             // the last is no object at all.
             const nlohmann::json bad[] = {entry(1, std::numeric_limits<std::int64_t>::min()),
                                           entry(2, std::numeric_limits<std::int64_t>::max()),
                                           entry(3, 1e300),
                                           entry(4, std::numeric_limits<std::uint64_t>::max()),
                                           entry(5, "soon"),
                                           entry(4294967296LL, now),
                                           entry(1.5, now),
                                           entry(nullptr, now),
                                           {{"id", 9}, {"due", now}, {"title", 5}, {"message", "m"}},
                                           {{"id", 9}, {"due", now}, {"title", "t"}, {"message", "m"}, {"sound", "yes"}},
                                           "not an entry"};
             // Eleven bad entries fill 400 places, so each appears at least 36 times.
             return bad[n % std::size(bad)];
         }), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        auto store = engine::SettingsStore::OpenInMemory(log);
        store->SetString(DesktopNotifications::NOTIFICATIONS_KEY, c.stored.dump());
        testing_support::RecordingProgramLauncher recording;
        DesktopNotifications nextStart(*store, log, clock, dir.Path(), recording);
        nextStart.ShowMissed();
        EXPECT_EQ(recording.Starts().size(), c.starts);
        for (const auto& start : recording.Starts()) {
            // A notification still to come is also started without a delay here: its waiting time
            // goes to the timer tool as an argument, which the loop below reads.
            EXPECT_LE(start.delaySeconds, 0) << "only the due ones start at once";
            for (const std::string& arg : start.command) {
                if (arg.rfind("--on-active=", 0) == 0) {
                    // The prefix is 12 characters long, so the number starts at index 12. The
                    // latest entry is due 3600 + 399 s from now, which bounds any waiting time
                    // passed on.
                    EXPECT_LE(std::stoll(arg.substr(12)), 3600 + 400) << arg;
                }
            }
        }
        EXPECT_LE(Kept(*store).size(), DesktopNotifications::MAX_KEPT);
        int warnings = 0;
        for (const auto& e : log.Entries()) warnings += e.text.find("Notifications: dropped") != std::string::npos;
        // One warning covers the whole list, whether entries went for being over the cap, repeated
        // or malformed; hundreds of bad entries must not flood the log.
        EXPECT_EQ(warnings, 1);
    }
}

}  // namespace
