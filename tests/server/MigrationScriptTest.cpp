// The schema's steps as the server carries them: one text, each store its own sections.

#include <gtest/gtest.h>

#include <regex>

#include "server/MigrationScript.h"

namespace server_test {
namespace {

// Two sections defining the same table b show that a section belongs to one dialect. The last
// marker, with spaces around it, goes back to the shared lines, so the index reaches both results.
// Markers and the comment line are left out, and the final line gains a newline it lacks in the
// source.
TEST(MigrationScriptTest, GivesEachDialectTheSharedLinesAndItsOwnOnly) {
    const server::MigrationScript script{1, "0001_2026-01-01_test.sql",
                                         "-- a comment\n"
                                         "CREATE TABLE a (x INTEGER);\n"
                                         "-- dialect: sqlite\n"
                                         "CREATE TABLE b (id INTEGER PRIMARY KEY);\n"
                                         "-- dialect: postgresql\n"
                                         "CREATE TABLE b (id BIGSERIAL PRIMARY KEY);\n"
                                         "  -- dialect: all  \n"
                                         "CREATE INDEX a_x ON a (x);"};
    EXPECT_EQ(script.For("sqlite"),
              "CREATE TABLE a (x INTEGER);\nCREATE TABLE b (id INTEGER PRIMARY KEY);\nCREATE INDEX a_x ON a (x);\n");
    EXPECT_EQ(script.For("postgresql"),
              "CREATE TABLE a (x INTEGER);\nCREATE TABLE b (id BIGSERIAL PRIMARY KEY);\nCREATE INDEX a_x ON a (x);\n");
    // A step with nothing for the asked dialect gives an empty text rather than an error.
    const server::MigrationScript onlyOne{2, "0002_2026-01-01_test.sql", "-- dialect: postgresql\nCREATE TABLE c ();\n"};
    EXPECT_EQ(onlyOne.For("sqlite"), "");
    // The unknown name throws although sqlite is what was asked for, so a misspelt marker cannot
    // silently drop its lines.
    const server::MigrationScript unknown{3, "0003_2026-01-01_test.sql", "-- dialect: oracle\n"};
    EXPECT_THROW(unknown.For("sqlite"), std::logic_error);
}

TEST(MigrationScriptTest, CarriesEveryStepInOrderEachNamedByItsNumberAndDate) {
    const auto scripts = server::MigrationScript::Embedded();
    ASSERT_FALSE(scripts.empty());
    for (std::size_t i = 0; i < scripts.size(); ++i) {
        EXPECT_EQ(scripts[i].version, static_cast<int>(i) + 1);
        // Four digits and the terminator, so version 7 reads 0007. A fifth digit would be cut off
        // and the name would no longer match.
        char number[5];
        std::snprintf(number, sizeof number, "%04d", scripts[i].version);
        EXPECT_TRUE(std::regex_match(std::string(scripts[i].file),
                                     std::regex(std::string(number) + "_20[0-9]{2}-[01][0-9]-[0-3][0-9]_[a-z0-9_]+\\.sql")))
            << scripts[i].file;
        // A step may be empty for one store, but not for both.
        EXPECT_FALSE(scripts[i].For("sqlite").empty() && scripts[i].For("postgresql").empty()) << scripts[i].file;
    }
}

TEST(MigrationScriptTest, RefusesStepsThatAreNotOneTwoThreeInOrder) {
    using server::MigrationScript;
    const MigrationScript one{1, "0001_2026-01-01_a.sql", "SELECT 1;"};
    const MigrationScript two{2, "0002_2026-01-01_b.sql", "SELECT 1;"};
    const MigrationScript twoAgain{2, "0002_2026-01-02_c.sql", "SELECT 1;"};
    const MigrationScript three{3, "0003_2026-01-01_d.sql", "SELECT 1;"};
    const std::vector<MigrationScript> good{one, two, three};
    EXPECT_EQ(MigrationScript::Checked(good).size(), 3u);
    // Each message names the first step out of place. In the last list that is step three, found
    // where 2 is due: the order given is checked, not sorted.
    const std::pair<std::vector<MigrationScript>, const char*> bad[] = {
        {{two, three}, "0002_2026-01-01_b.sql: migration 2 where 1 is due"},
        {{one, three}, "0003_2026-01-01_d.sql: migration 3 where 2 is due"},
        {{one, two, twoAgain, three}, "0002_2026-01-02_c.sql: migration 2 where 3 is due"},
        {{one, three, two}, "0003_2026-01-01_d.sql"},
    };
    for (const auto& [scripts, says] : bad) {
        // Caught by hand because the text matters as well as the type: it must name the offending
        // file.
        try {
            MigrationScript::Checked(scripts);
            ADD_FAILURE() << says << ": not refused";
        } catch (const std::logic_error& e) {
            EXPECT_NE(std::string(e.what()).find(says), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace server_test
