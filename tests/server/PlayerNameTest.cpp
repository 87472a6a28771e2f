/*
 * Checks two rules on UTF-8 player names: which ones are accepted, and what text a name folds to,
 * so that spellings a reader would confuse come out equal. Each test runs a table of cases and
 * prints the name that fails.
 */
#include <gtest/gtest.h>

#include "server/PlayerName.h"

namespace {

TEST(PlayerNameTest, TakesLettersWithAccentsDigitsAndSingleSpacesFromThreeToSixteen) {
    struct Case {
        std::string name;
        bool valid;
    };
    // The limits count characters, not bytes. The name with a NUL inside is given its length of 7,
    // or it would stop at the NUL and become the valid "Ana".
    const Case cases[] = {
        {"Ana", true},
        {"Ñandú 2000", true},
        {"José Ángel Pérez", true},  // 16 characters, more bytes
        {"Zoë Çağlar", true},
        {"ABCDEFGHIJKLMNOP", true},
        {"ABCDEFGHIJKLMNOPQ", false},  // 17
        {"Al", false},
        {"", false},
        {" Ana", false},
        {"Ana ", false},
        {"Ana  Luz", false},
        {"Ana\tLuz", false},
        {"Ana_Luz", false},
        {"Ana×Luz", false},
        {"<b>Ana</b>", false},
        {"Ana'--", false},
        {"Ana\xc3", false},          // cut in the middle of a character
        {"Ana\xc0\xa1", false},      // an overlong form
        {"Ana\xed\xa0\x80", false},  // a surrogate
        {"Ana 🚀", false},
        {std::string("Ana\0Luz", 7), false},
    };
    for (const Case& c : cases) EXPECT_EQ(server::PlayerName::IsValid(c.name), c.valid) << c.name;
}

}  // namespace

namespace {

TEST(PlayerNameTest, FoldsANameAsAPlayerReadsItWithoutCaseAccentsOrSpaces) {
    struct Case {
        std::string name;
        std::string folded;
    };
    // One letter can fold to two, as Œ to oe and ß to ss, so a folded name may be longer than the
    // original.
    const Case cases[] = {
        {"Ana María", "anamaria"},    {"ANA MARIA", "anamaria"},   {"AnaMaria", "anamaria"},
        {"Ñandú 2000", "nandu2000"},  {"Zoë Çağlar", "zoecaglar"}, {"Œdipe Straße", "oedipestrasse"},
        {"Łódź Ĳssel", "lodzijssel"}, {"ÀÉÎÕÜÝÿ", "aeiouyy"},
    };
    for (const Case& c : cases) EXPECT_EQ(server::PlayerName::Folded(c.name), c.folded) << c.name;
}

}  // namespace
