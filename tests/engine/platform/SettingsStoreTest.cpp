/*
 * Exercises SettingsStore on a real SQLite file in a temporary folder, with a second connection, a
 * child process or raw bytes playing the other party. Writes are visible to the store that made
 * them at once and to others after CommitFrame, Save or destruction, so many tests close a store
 * and open another to see what was really kept. A file that is not usable as a store is moved
 * aside, and one that cannot be written leads to a store in memory, each with a warning in the
 * log. The process tests use pipes to fix the order of events between parent and child.
 */
#include <grp.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cfloat>
#include <chrono>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/platform/FakeClock.h"
#include "engine/platform/SettingsStore.h"
#include "tests/engine/platform/ScopedEnv.h"

namespace fs = std::filesystem;

namespace engine {
namespace {

using Kind = SettingsStore::Kind;
using Entry = SettingsStore::Entry;

// A missing file reads as empty, which lets the damage cases read a -wal file that may not exist.
std::string ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is a temporary, so the bytes are written out and the file is closed before this
// returns.
void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Another program's hands on the file; `keepLog` leaves a write-ahead log as a crash would.
void Exec(const fs::path& file, const char* sql, bool keepLog = false) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // SQLite normally folds the log into the database and deletes it when the last connection
    // closes. Setting this to 1 before the close leaves the -wal file in place.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, keepLog ? 1 : 0, nullptr);
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

// Runs `body` in a child process of a user other than the owner of the test's files and returns
// what it returned. Root writes through permission bits, so a root test drops to "nobody".
std::string AsAnotherUser(const std::function<std::string()>& body) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return "no pipe";
    pid_t child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        constexpr uid_t NOBODY = 65534;
        // The order matters: once the user id is given up, the process may no longer change its
        // groups. A test not run by root stays the same user, and the permission bits already bind
        // it.
        bool dropped = geteuid() != 0 || (setgroups(0, nullptr) == 0 && setgid(NOBODY) == 0 && setuid(NOBODY) == 0);
        std::string result = dropped ? body() : "cannot become another user";
        if (write(pipeEnds[1], result.data(), result.size()) != static_cast<ssize_t>(result.size())) _exit(1);
        // No exit handlers: the parent's test state is not this process's to tear down.
        _exit(0);
    }
    // The parent's copy of the write end must be closed, or the read below would never see the end
    // of the data.
    close(pipeEnds[1]);
    std::string result;
    char buffer[512];
    // Reading comes before waitpid, since a child with more output than the pipe holds would
    // otherwise block while the parent waits for it. If fork failed, the result is simply empty.
    for (ssize_t got = 0; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) result.append(buffer, got);
    close(pipeEnds[0]);
    if (child > 0) waitpid(child, nullptr, 0);
    return result;
}

// The kind alone picks the setter; the entry's other value members are ignored here.
void Set(SettingsStore& store, const Entry& e) {
    switch (e.kind) {
        case Kind::Int:
            store.SetInt(e.key, e.i);
            break;
        case Kind::Float:
            store.SetFloat(e.key, e.f);
            break;
        case Kind::String:
            store.SetString(e.key, e.s);
            break;
    }
}

// Order counts, and so do the members that do not belong to the kind, which have to be zero or
// empty. Floats are compared exactly, so NaN cannot go through here.
void ExpectEntries(const std::vector<Entry>& actual, const std::vector<Entry>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t n = 0; n < actual.size(); ++n) {
        const Entry& a = actual[n];
        const Entry& e = expected[n];
        EXPECT_EQ(a.key, e.key);
        EXPECT_EQ(a.kind, e.kind) << e.key;
        EXPECT_EQ(a.i, e.i) << e.key;
        EXPECT_EQ(a.f, e.f) << e.key;
        EXPECT_EQ(a.s, e.s) << e.key;
    }
}

class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so it needs a writable string, which
        // holds the real path afterwards.
        std::string pattern = (fs::temp_directory_path() / "orbita-settings-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        m_log.SetEcho(false);
    }
    void TearDown() override {
        // The overload with an error code does not throw, so a failed removal cannot disturb the
        // end of a test.
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }

    std::unique_ptr<SettingsStore> Open() { return SettingsStore::Open(m_dir, m_log, m_clock); }
    fs::path File() const { return m_dir / "settings.db"; }
    std::vector<std::string> Warnings() const {
        std::vector<std::string> texts;
        for (const LogEntry& e : m_log.Entries()) {
            if (e.level == LogEntry::Level::Warning) texts.push_back(e.text);
        }
        return texts;
    }

    fs::path m_dir;
    Log m_log;
    // This time appears as 20270101T100000Z in the names of files moved aside.
    FakeClock m_clock{*ParseIsoUtc("2027-01-01T10:00:00Z")};
};

TEST_F(SettingsStoreTest, MissingKeysReadAsTheDefault) {
    auto store = Open();
    EXPECT_EQ(store->GetInt("absent"), 0);
    EXPECT_EQ(store->GetInt("absent", 7), 7);
    EXPECT_EQ(store->GetFloat("absent"), 0.0f);
    EXPECT_EQ(store->GetFloat("absent", 1.5f), 1.5f);
    EXPECT_EQ(store->GetString("absent"), "");
    EXPECT_EQ(store->GetString("absent", "x"), "x");
    EXPECT_FALSE(store->HasKey("absent"));
    EXPECT_EQ(store->KindOf("absent"), std::nullopt);
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(SettingsStoreTest, ASetOfAnotherKindReplacesTheValue) {
    auto store = Open();
    const Entry values[] = {
        {"k", Kind::Int, 1, 0, ""}, {"k", Kind::Float, 0, 2.5f, ""}, {"k", Kind::String, 0, 0, "tres"}};
    // All nine pairs are tried, including a kind followed by itself. The store must still hold one
    // entry, so a set replaces the row instead of adding one for the new kind.
    for (const Entry& first : values) {
        for (const Entry& second : values) {
            Set(*store, first);
            Set(*store, second);
            EXPECT_EQ(store->KindOf("k"), second.kind);
            // Reads of the other kinds yield their default.
            EXPECT_EQ(store->GetInt("k", -1), second.kind == Kind::Int ? 1 : -1);
            EXPECT_EQ(store->GetFloat("k", -1), second.kind == Kind::Float ? 2.5f : -1);
            EXPECT_EQ(store->GetString("k", "-"), second.kind == Kind::String ? "tres" : "-");
            EXPECT_EQ(store->All().size(), 1u);
        }
    }
}

// The explicit lengths on some strings keep their NUL bytes; built from the literal alone, they
// would stop at the first one.
TEST_F(SettingsStoreTest, WritesAreVisibleAtOnceAndReadBackExactlyAfterReopening) {
    // Keys are data, never SQL: quotes, statements and NUL bytes are just characters.
    std::vector<Entry> entries = {
        {"", Kind::Int, 1, 0, ""},
        {std::string("\0nul", 4), Kind::String, 0, 0, std::string("a\0b", 3)},
        {"'); DROP TABLE settings; --", Kind::String, 0, 0, "Robert"},
        {"Lives", Kind::Int, 5, 0, ""},
        {"a\"b'c", Kind::Float, 0, 0.1f, ""},
        {"float.inf", Kind::Float, 0, -INFINITY, ""},
        {"float.max", Kind::Float, 0, FLT_MAX, ""},
        {"float.tiny", Kind::Float, 0, FLT_TRUE_MIN, ""},
        {"int.max", Kind::Int, INT_MAX, 0, ""},
        {"int.min", Kind::Int, INT_MIN, 0, ""},
        {"text.empty", Kind::String, 0, 0, ""},
        {"text.spanish", Kind::String, 0, 0, "¡Qué órbita! Año"},
        {"ñandú", Kind::Int, -1, 0, ""},
    };
    auto store = Open();
    for (const Entry& e : entries) Set(*store, e);
    // The entries are listed in byte order of their keys, with capitals before small letters and
    // "ñ" last, and All() has to return that order before and after reopening. A new entry must be
    // put in its place.
    ExpectEntries(store->All(), entries);
    store->Save();
    store.reset();

    store = Open();
    ExpectEntries(store->All(), entries);
    // NaN compares unequal to itself, so it is checked on its own.
    store->SetFloat("float.nan", NAN);
    // No Save comes first: destroying the store is enough to keep the value.
    store.reset();
    EXPECT_TRUE(std::isnan(Open()->GetFloat("float.nan")));
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(SettingsStoreTest, OtherConnectionsSeeWritesOnlyOnceCommitted) {
    // The functions take the pointer itself by reference so that one of them can destroy the
    // store.
    const std::pair<const char*, std::function<void(std::unique_ptr<SettingsStore>&)>> ways[] = {
        {"CommitFrame", [](auto& store) { store->CommitFrame(); }},
        {"Save", [](auto& store) { store->Save(); }},
        {"destruction", [](auto& store) { store.reset(); }},
    };
    // The same file serves all three rounds, so each uses its own key; a shared one would already
    // be there in the second round.
    for (const auto& [name, commit] : ways) {
        auto writer = Open();
        auto reader = Open();
        writer->SetString(name, "written");
        // The write is still in the writer's open transaction, so the reader must not see it yet.
        EXPECT_FALSE(reader->HasKey(name)) << name;
        commit(writer);
        EXPECT_EQ(reader->GetString(name), "written") << name;
    }
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(SettingsStoreTest, DeletionsAreWritesToo) {
    auto store = Open();
    for (const char* key : {"a", "b", "c"}) store->SetInt(key, 1);
    store->DeleteKey("b");
    // Deleting a key that does not exist changes nothing and gives no warning.
    store->DeleteKey("absent");
    EXPECT_FALSE(store->HasKey("b"));
    store.reset();

    store = Open();
    EXPECT_TRUE(store->HasKey("a"));
    EXPECT_FALSE(store->HasKey("b"));
    EXPECT_TRUE(store->HasKey("c"));
    store->DeleteAll();
    EXPECT_TRUE(store->All().empty());
    store.reset();

    EXPECT_TRUE(Open()->All().empty());
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(SettingsStoreTest, DamagedOrForeignFileIsMovedAsideAndTheStoreStartsEmpty) {
    const std::string garbage(5000, '\x7f');
    // The name follows from the fixture's clock, to the second.
    const fs::path dated = m_dir / "settings.db.damaged-20270101T100000Z";
    struct DamageCase {
        const char* name;
        std::function<void()> make;
        fs::path movedTo;
    };
    const DamageCase cases[] = {
        {"garbage bytes, with a stale log beside them",
         [&] {
             WriteBytes(File(), garbage);
             WriteBytes(fs::path(File().string() + "-wal"), "stale log");
         },
         dated},
        {"another program's database",
         [&] {
             Exec(File(),
                  "CREATE TABLE scores(name TEXT, points INTEGER); INSERT INTO scores VALUES ('ana', 10);");
         },
         dated},
        {"another program's database with its log not yet folded in",
         [&] {
             Exec(File(),
                  "PRAGMA journal_mode = WAL; CREATE TABLE scores(points INTEGER); INSERT INTO scores "
                  "VALUES (10);",
                  true);
         },
         dated},
        {"another application id with our very table",
         [&] {
             Exec(File(),
                  "PRAGMA application_id = 1234; CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, "
                  "kind INTEGER NOT NULL, value);");
         },
         dated},
        {"our application id with another layout",
         [&] {
             // The application id alone must not be enough: this table has no "kind" column, so
             // the store cannot work with it.
             Exec(File(),
                  "PRAGMA application_id = 1330790996; PRAGMA user_version = 1; "
                  "CREATE TABLE settings(key TEXT, value TEXT);");
         },
         dated},
        {"a store cut short",
         [&] {
             auto store = Open();
             // 500 values of 100 characters need at least 50,000 bytes, so cutting the closed file
             // to 4096 leaves its beginning and loses the rest.
             for (int n = 0; n < 500; ++n) store->SetString("key" + std::to_string(n), std::string(100, 'x'));
             store.reset();
             fs::resize_file(File(), 4096);
         },
         dated},
        {"the dated name already taken",
         [&] {
             WriteBytes(File(), garbage);
             WriteBytes(dated, "an older damaged file");
         },
         fs::path(dated.string() + "-2")},
    };
    for (const DamageCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty folder, so a file moved aside earlier cannot take the
        // dated name.
        for (const auto& item : fs::directory_iterator(m_dir)) fs::remove_all(item.path());
        c.make();
        m_log.Clear();
        // The bytes are read before Open, which moves the file away and puts a new one in its
        // place.
        const std::string original = ReadBytes(File());
        const bool hadLog = fs::exists(File().string() + "-wal");
        const std::string originalLog = ReadBytes(File().string() + "-wal");

        auto store = Open();
        EXPECT_TRUE(store->All().empty());
        EXPECT_EQ(store->Path(), File());
        std::vector<std::string> warnings = Warnings();
        ASSERT_EQ(warnings.size(), 1u);
        // The space after the path matters: settings.db is also the beginning of the dated name,
        // and the dated name is the beginning of the one ending in -2.
        EXPECT_NE(warnings[0].find(File().string() + " "), std::string::npos) << warnings[0];
        EXPECT_NE(warnings[0].find(c.movedTo.string() + " "), std::string::npos) << warnings[0];
        EXPECT_EQ(ReadBytes(c.movedTo), original);
        // SQLite looks for a log under the database's name plus -wal, so the log has to move along
        // under the matching name, or rows not yet folded in would be lost.
        if (hadLog) {
            EXPECT_EQ(ReadBytes(c.movedTo.string() + "-wal"), originalLog);
        }

        store->SetInt("after", 1);
        store.reset();
        EXPECT_EQ(Open()->GetInt("after"), 1);
        EXPECT_EQ(Warnings().size(), 1u) << "the fresh store opens quietly";
    }
    // This relies on the case with the taken name being the last in the list, because the folder
    // is cleared before each case.
    EXPECT_EQ(ReadBytes(dated), "an older damaged file");
}

TEST_F(SettingsStoreTest, RowsWrittenByAnotherProgramReadAsMissing) {
    // Opening and closing a store creates the table that the inserts below need.
    Open().reset();
    // The columns are key, kind and value, with 0 for int, 1 for float and 2 for string. The first
    // row has a kind outside these, 5000000000 does not fit an int, and the others hold a value of
    // a type that does not match their kind.
    Exec(File(),
         "INSERT INTO settings VALUES ('unknown kind', 9, 1), ('int as text', 0, 'five'), "
         "('int too wide', 0, 5000000000), ('text as blob', 2, x'00'), ('float as text', 1, '1.5');");
    auto store = Open();
    for (const char* key : {"unknown kind", "int as text", "int too wide", "text as blob", "float as text"}) {
        EXPECT_FALSE(store->HasKey(key)) << key;
        EXPECT_EQ(store->GetInt(key, -1), -1) << key;
        EXPECT_TRUE(m_log.Contains(std::string("\"") + key + "\"")) << key;
    }
    EXPECT_TRUE(store->All().empty());
    for (const char* key : {"unknown kind", "int as text", "int too wide", "text as blob", "float as text"}) {
        // By now HasKey, GetInt and All have each come across the row, yet its key may appear in
        // one warning only.
        int warnings = 0;
        for (const std::string& w : Warnings()) warnings += w.find(std::string("\"") + key + "\"") != std::string::npos;
        EXPECT_EQ(warnings, 1) << key << ": one warning however often the row is read";
    }
}

TEST_F(SettingsStoreTest, AFolderThatCannotBeCreatedLeavesAStoreInMemory) {
    WriteBytes(m_dir / "plain-file", "not a folder");
    auto store = SettingsStore::Open(m_dir / "plain-file", m_log, m_clock);
    EXPECT_EQ(Warnings().size(), 1u);
    // An empty path is how a caller recognises a store that lives in memory.
    EXPECT_TRUE(store->Path().empty());
    store->SetInt("Lives", 5);
    store->CommitFrame();
    EXPECT_EQ(store->GetInt("Lives"), 5);
    EXPECT_EQ(ReadBytes(m_dir / "plain-file"), "not a folder");
}

TEST_F(SettingsStoreTest, AFileOrLogThatCannotBeWrittenLeavesAStoreInMemoryWithOneWarning) {
    // Reads through such a file would work and every write fail: the store must not half work.
    const fs::path wal = File().string() + "-wal";
    const fs::path shm = File().string() + "-shm";
    // In some cases a folder stands where the -wal should be, and in others nothing does; both
    // count as empty here.
    auto BytesOf = [](const fs::path& path) { return fs::is_regular_file(path) ? ReadBytes(path) : ""; };
    constexpr fs::perms READ_ONLY = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    struct UnwritableCase {
        const char* name;
        bool logLeftBehind;
        std::function<void()> make;
        std::string named;
        // What the store in memory starts from: the value the other user's files still give.
        int readable;
    };
    // The number at the end tells where the value came from: 5 is in the database file, 7 is in
    // the log alone, and 0 is the default when nothing could be read.
    const UnwritableCase cases[] = {
        {"a folder in place of the -shm", false, [&] { fs::create_directory(shm); },
         shm.string() + " cannot be written", 5},
        {"a folder in place of the -wal", false, [&] { fs::create_directory(wal); },
         wal.string() + " cannot be written", 0},  // nothing reads through it
        {"another user's -wal", true, [&] { fs::permissions(wal, READ_ONLY); }, wal.string() + " cannot be written", 7},
        {"another user's -shm", true, [&] { fs::permissions(shm, READ_ONLY); }, shm.string() + " cannot be written", 7},
        {"another user's file", false, [&] { fs::permissions(File(), READ_ONLY); }, "the file is read-only", 5},
    };
    for (const UnwritableCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& item : fs::directory_iterator(m_dir)) fs::remove_all(item.path());
        // The store is a temporary, so the value is committed and the file closed by the end of
        // the statement.
        Open()->SetInt("coinValue", 5);
        // The update stays in the log while the database file still says 5, so reading 7 proves
        // that the log was taken into account.
        if (c.logLeftBehind) Exec(File(), "UPDATE settings SET value = 7 WHERE key = 'coinValue'", true);
        ASSERT_EQ(fs::exists(wal), c.logLeftBehind);
        // The other user may write everything but the one file of the case.
        fs::permissions(m_dir, fs::perms::all);
        for (const auto& item : fs::directory_iterator(m_dir)) {
            fs::permissions(item.path(), fs::perms::all & ~(fs::perms::owner_exec | fs::perms::group_exec |
                                                            fs::perms::others_exec));
        }
        // The case takes its permission away after the loop above has granted them, otherwise the
        // loop would give it back.
        c.make();
        const std::string file = ReadBytes(File()), log = BytesOf(wal);

        // The child's log and store are lost when it exits, so it sends back one text: where the
        // store lives, the value before and after the write, then a line per log entry. For a
        // folder in place of the -shm the first line is "memory 5 9".
        std::istringstream seen(AsAnotherUser([&] {
            Log log;
            log.SetEcho(false);
            auto store = SettingsStore::Open(m_dir, log, m_clock);
            std::string out = store->Path().empty() ? "memory " : "disk ";
            out += std::to_string(store->GetInt("coinValue")) + " ";
            store->SetInt("coinValue", 9);
            store->CommitFrame();
            out += std::to_string(store->GetInt("coinValue"));
            for (const LogEntry& e : log.Entries()) out += "\n" + e.text;
            return out;
        }));
        std::vector<std::string> lines;
        for (std::string line; std::getline(seen, line);) lines.push_back(line);
        // Guarantees that lines[0] and lines[1] exist even if the child said less, so a failure is
        // reported instead of reading past the end.
        lines.resize(std::max<std::size_t>(lines.size(), 2));
        EXPECT_EQ(lines[0], "memory " + std::to_string(c.readable) + " 9");
        EXPECT_EQ(lines.size(), 2u) << "one warning, then quiet writes: " << seen.str();
        EXPECT_NE(lines[1].find("cannot use " + File().string() + " (" + c.named), std::string::npos) << lines[1];
        // The 9 written by the child must have stayed in memory: neither the database file nor the
        // log may have changed.
        EXPECT_EQ(ReadBytes(File()), file);
        EXPECT_EQ(BytesOf(wal), log);
    }
}

TEST_F(SettingsStoreTest, AWriteWaitsForAnotherConnectionsTransactionAndLands) {
    auto holder = Open();
    // The waiter gets its own log, so its thread does not share one with the holder and a
    // complaint can be traced to it.
    Log waiterLog;
    waiterLog.SetEcho(false);
    auto waiter = SettingsStore::Open(m_dir, waiterLog, m_clock);
    // The holder's frame keeps the write lock until it commits.
    holder->SetInt("holder", 1);
    // The write has to run on a thread of its own, because it waits for a commit that this thread
    // makes further down.
    std::thread writer([&] {
        waiter->SetInt("waiter", 2);
        waiter->CommitFrame();
    });
    // Well past a frame, and past the quarter second after which a write used to be dropped.
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    holder->CommitFrame();
    writer.join();
    // The message is evaluated only when the check fails, and then there is an entry for front()
    // to return.
    EXPECT_TRUE(waiterLog.Entries().empty()) << waiterLog.Entries().front().text;
    waiter.reset();
    holder.reset();

    auto store = Open();
    EXPECT_EQ(store->GetInt("holder"), 1);
    EXPECT_EQ(store->GetInt("waiter"), 2);
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(SettingsStoreTest, DefaultDirectoryFollowsTheXdgRules) {
    struct DirCase {
        const char* dataHome;
        const char* expected;
    };
    // An absolute XDG_DATA_HOME is used as it is. Empty, unset and relative values all lead to
    // .local/share under HOME.
    for (const DirCase& c :
         {DirCase{"/xdg/data", "/xdg/data/orbita"}, DirCase{"", "/home/ana/.local/share/orbita"},
          DirCase{nullptr, "/home/ana/.local/share/orbita"},
          DirCase{"relative/data", "/home/ana/.local/share/orbita"}}) {
        test::ScopedEnv home("HOME", "/home/ana");
        test::ScopedEnv data("XDG_DATA_HOME", c.dataHome);
        EXPECT_EQ(SettingsStore::DefaultDirectory(), fs::path(c.expected))
            << (c.dataHome ? c.dataHome : "(unset)");
    }
}

TEST_F(SettingsStoreTest, ACommittedFrameSurvivesSigkill) {
    // The pipe tells the parent that the commit is done, so the kill falls at a known point and
    // not after a guessed delay.
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(pipeEnds[0]);
        Log log;
        log.SetEcho(false);
        // The store is opened after the fork, since an SQLite connection must not be carried
        // across one.
        auto store = SettingsStore::Open(m_dir, log);
        for (int n = 0; n < 50; ++n) store->SetInt("key" + std::to_string(n), n);
        store->SetString("text", "committed");
        store->CommitFrame();
        // A frame still running when the process dies.
        store->SetString("text", "not committed");
        // This and the text above belong to an uncommitted frame, so neither may be found after
        // the kill.
        store->SetInt("late", 1);
        const char* word = store->Path().empty() ? "fail" : "done";
        if (write(pipeEnds[1], word, 4) != 4) _exit(1);
        // The child must not leave this block by itself: destroying the store would commit the
        // open frame.
        for (;;) pause();
    }
    // With the parent's write end closed, a child that dies early makes the read return 0 instead
    // of blocking for ever.
    close(pipeEnds[1]);
    // Four bytes are read into five zeroed ones, so the word is terminated for the comparison
    // below.
    char word[5] = {};
    ssize_t got = read(pipeEnds[0], word, 4);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(pipeEnds[0]);
    ASSERT_EQ(got, 4);
    ASSERT_STREQ(word, "done");
    // Confirms that the signal ended the child, for had it exited by itself the rest would say
    // nothing about a crash.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    auto store = Open();
    for (int n = 0; n < 50; ++n) EXPECT_EQ(store->GetInt("key" + std::to_string(n), -1), n);
    EXPECT_EQ(store->GetString("text"), "committed");
    EXPECT_FALSE(store->HasKey("late")) << "a frame is committed whole or not at all";
    EXPECT_TRUE(Warnings().empty());
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// Two games started together on a fresh folder whose lock cannot be taken: the store's own
// locking must keep both whole. Each round forks two writers that a pipe releases at once.
TEST_F(SettingsStoreTest, TwoStoresCreatedAtOnceOnAFreshFolderKeepEveryWriteOfBoth) {
    constexpr int ROUNDS = 20;
    constexpr int KEYS = 10;
    int kept = 0;
    for (int round = 0; round < ROUNDS; ++round) {
        // The folder does not exist yet, so creating it is part of the race.
        const fs::path dir = m_dir / ("race-" + std::to_string(round));
        int gate[2];
        ASSERT_EQ(pipe(gate), 0);
        pid_t writers[2];
        for (int w = 0; w < 2; ++w) {
            writers[w] = fork();
            ASSERT_GE(writers[w], 0);
            // The parent goes on to the next fork here; what follows in the loop body runs in a
            // child, which ends at _exit.
            if (writers[w] != 0) continue;
            // A child that kept its own copy of the write end would wait for ever in the read
            // below.
            close(gate[1]);
            char released;
            // Nothing is ever written to the pipe. The read returns 0 once the parent and both
            // children have closed their write ends, which lets both writers go together.
            [[maybe_unused]] ssize_t got = read(gate[0], &released, 1);
            Log log;
            log.SetEcho(false);
            auto store = SettingsStore::Open(dir, log, m_clock);
            // Writer 0 sets a0 to a9 and writer 1 sets b0 to b9, so neither can cover up a loss of
            // the other's.
            for (int k = 0; k < KEYS; ++k) store->SetInt(std::string(1, static_cast<char>('a' + w)) + std::to_string(k), k);
            store->CommitFrame();
            // This is worked out before the reset, which takes the path away. A store that fell
            // back to memory or logged anything counts as a failure.
            const bool whole = !store->Path().empty() && log.Entries().empty();
            store.reset();
            // _exit skips the fixture's teardown, which would remove the folder the other
            // processes are using. It also runs no destructors, hence the explicit reset before
            // it.
            _exit(whole ? 0 : 1);
        }
        close(gate[0]);
        close(gate[1]);  // both writers go
        bool bothQuiet = true;
        for (pid_t writer : writers) {
            int status = 0;
            ASSERT_EQ(waitpid(writer, &status, 0), writer);
            bothQuiet = bothQuiet && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        }
        Log log;
        log.SetEcho(false);
        auto store = SettingsStore::Open(dir, log, m_clock);
        int keys = 0;
        for (const char* writer : {"a", "b"}) {
            // The default of -1 matches no expected value, so a missing key is not counted, not
            // even for k = 0. A full round gives 20.
            for (int k = 0; k < KEYS; ++k) keys += store->GetInt(writer + std::to_string(k), -1) == k;
        }
        // The number of files does not decide the result; it is there to help explain a failed
        // round.
        int files = 0;
        for ([[maybe_unused]] const auto& item : fs::directory_iterator(dir)) ++files;
        const bool whole = bothQuiet && keys == 2 * KEYS && log.Entries().empty();
        EXPECT_TRUE(whole) << "round " << round << ": " << keys << " keys, " << files << " files";
        kept += whole;
    }
    EXPECT_EQ(kept, ROUNDS);
}

}  // namespace
}  // namespace engine
