// The enumerations' numbering is data: scenes and stored values name or number them, so a
// shifted value or a misspelt name would silently change the game.

#include <gtest/gtest.h>

#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "game/common/BombType.h"
#include "game/common/EnumNames.h"
#include "game/common/InterpType.h"
#include "game/common/LevelCounter.h"
#include "game/common/MatchValue.h"
#include "game/common/TileType.h"

namespace orbita {
namespace {

// Pins the number and the name of each enumeration's values, and the lookups between them.
// EnumNames gives the table of names in value order, ToName goes from value to name and FromName
// back again as an optional. Fixed rows and full lists written out here hold the expected data,
// while the generic tests run the same checks over all five enumerations. An added, moved or
// renamed value therefore has to be changed here by hand as well.
template <class E>
struct Numbered {
    E value;
    int number;
    std::string_view name;
};

// Checks only the rows it is given, so size checks stand beside it to catch added values. The
// caller has to name the type, since it cannot be deduced from nested braces.
template <class E>
void ExpectNumbering(std::initializer_list<Numbered<E>> rows) {
    for (const Numbered<E>& row : rows) {
        SCOPED_TRACE(std::string(row.name));
        EXPECT_EQ(static_cast<int>(row.value), row.number);
        EXPECT_EQ(ToName(row.value), row.name);
    }
}

// 26 letters, ENIE, 7 × 26 = 182 suffixed letters and 23 symbols make 232, numbered 0 to 231. The
// argument serves only to pick the enumeration.
TEST(MatchValue, HasExactly232ValuesEndingWithNone) {
    EXPECT_EQ(EnumNames(MatchValue{}).size(), 232u);
    EXPECT_EQ(static_cast<int>(MatchValue::None), 231);
}

TEST(MatchValue, BlockBoundariesHaveTheirNumbers) {
    using enum MatchValue;
    // Suffixed letters start at 27 and take 26 numbers per suffix: Z7 is 27 + 6 × 26 + 25 = 208,
    // so Coin follows at 209.
    ExpectNumbering<MatchValue>({
        {A, 0, "A"},
        {Z, 25, "Z"},
        {ENIE, 26, "ENIE"},
        {A1, 27, "A1"},
        {Z1, 52, "Z1"},
        {A2, 53, "A2"},
        {Z7, 208, "Z7"},
        {Coin, 209, "Coin"},
        {BombVertical, 229, "BombVertical"},
        {wild, 230, "wild"},
        {None, 231, "None"},
    });
}

// A shifted or duplicated explicit value anywhere in the enum fails here.
TEST(MatchValue, EveryEnumeratorHasItsPosition) {
    using enum MatchValue;
    // clang-format off
    constexpr MatchValue all[] = {
        A, B, C, D, E, F, G, H, I, J, K, L, M,
        N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
        ENIE,
        A1, B1, C1, D1, E1, F1, G1, H1, I1, J1, K1, L1, M1,
        N1, O1, P1, Q1, R1, S1, T1, U1, V1, W1, X1, Y1, Z1,
        A2, B2, C2, D2, E2, F2, G2, H2, I2, J2, K2, L2, M2,
        N2, O2, P2, Q2, R2, S2, T2, U2, V2, W2, X2, Y2, Z2,
        A3, B3, C3, D3, E3, F3, G3, H3, I3, J3, K3, L3, M3,
        N3, O3, P3, Q3, R3, S3, T3, U3, V3, W3, X3, Y3, Z3,
        A4, B4, C4, D4, E4, F4, G4, H4, I4, J4, K4, L4, M4,
        N4, O4, P4, Q4, R4, S4, T4, U4, V4, W4, X4, Y4, Z4,
        A5, B5, C5, D5, E5, F5, G5, H5, I5, J5, K5, L5, M5,
        N5, O5, P5, Q5, R5, S5, T5, U5, V5, W5, X5, Y5, Z5,
        A6, B6, C6, D6, E6, F6, G6, H6, I6, J6, K6, L6, M6,
        N6, O6, P6, Q6, R6, S6, T6, U6, V6, W6, X6, Y6, Z6,
        A7, B7, C7, D7, E7, F7, G7, H7, I7, J7, K7, L7, M7,
        N7, O7, P7, Q7, R7, S7, T7, U7, V7, W7, X7, Y7, Z7,
        Coin, Ray, Gems, Sword, Shield, Heart, Skull, Padlock,
        RedRocked, BlueRocked, Hand, Star, Blue, Yellow, Purple, Red,
        Green, Orange, Cero, BombHorizontal, BombVertical, wild,
        None,
    };
    // clang-format on
    ASSERT_EQ(std::size(all), 232u);
    // The list is in the expected order, so each value must equal its index. The count alone would
    // miss two swapped values.
    for (std::size_t i = 0; i < std::size(all); ++i) {
        EXPECT_EQ(static_cast<std::size_t>(all[i]), i) << ToName(all[i]);
    }
}

// The expected names are built independently of the table, so a swapped or misspelt entry fails.
TEST(MatchValue, NameTableIsLettersThenSuffixedLettersThenSymbols) {
    // Built in value order: position i must hold the name of the value numbered i.
    std::vector<std::string> expected;
    for (char letter = 'A'; letter <= 'Z'; ++letter) expected.emplace_back(1, letter);
    expected.emplace_back("ENIE");
    // The suffix is the outer loop because the blocks run A1 to Z1, then A2 to Z2, not A1, A2, A3.
    for (int suffix = 1; suffix <= 7; ++suffix) {
        for (char letter = 'A'; letter <= 'Z'; ++letter) {
            expected.push_back(std::string(1, letter) + std::to_string(suffix));
        }
    }
    constexpr const char* symbols[] = {
        "Coin",    "Ray",       "Gems",       "Sword",  "Shield", "Heart",          "Skull",
        "Padlock", "RedRocked", "BlueRocked", "Hand",   "Star",   "Blue",           "Yellow",
        "Purple",  "Red",       "Green",      "Orange", "Cero",   "BombHorizontal", "BombVertical",
        "wild",    "None"};
    expected.insert(expected.end(), std::begin(symbols), std::end(symbols));
    const std::span<const std::string_view> names = EnumNames(MatchValue{});
    // Has to stop the test on a mismatch, since the loop below indexes both lists by the size of
    // one.
    ASSERT_EQ(names.size(), expected.size());
    for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(names[i], expected[i]) << i;
}

TEST(SmallEnums, HaveTheirNumbersAndNames) {
    ExpectNumbering<BombType>({
        {BombType::None, 0, "None"},
        {BombType::Column, 1, "Column"},
        {BombType::Row, 2, "Row"},
        {BombType::Adjacent, 3, "Adjacent"},
        {BombType::Color, 4, "Color"},
    });
    ExpectNumbering<TileType>({
        {TileType::Normal, 0, "Normal"},
        {TileType::Obstacle, 1, "Obstacle"},
        {TileType::Breakable, 2, "Breakable"},
    });
    ExpectNumbering<InterpType>({
        {InterpType::Linear, 0, "Linear"},
        {InterpType::EaseOut, 1, "EaseOut"},
        {InterpType::EaseIn, 2, "EaseIn"},
        {InterpType::EmoothStep, 3, "EmoothStep"},
        {InterpType::EmootherStep, 4, "EmootherStep"},
    });
    ExpectNumbering<LevelCounter>({
        {LevelCounter::Timer, 0, "Timer"},
        {LevelCounter::Moves, 1, "Moves"},
    });
    // The rows above would still pass if a value were added at the end; these counts would not.
    EXPECT_EQ(EnumNames(BombType{}).size(), 5u);
    EXPECT_EQ(EnumNames(TileType{}).size(), 3u);
    EXPECT_EQ(EnumNames(InterpType{}).size(), 5u);
    EXPECT_EQ(EnumNames(LevelCounter{}).size(), 2u);
}

// Calls `check` with a value of each enumeration; the check reads the type from it.
template <class F>
void ForEveryEnum(F check) {
    // A new enumeration needs its own line here, or the generic tests pass it by.
    check(MatchValue{});
    check(BombType{});
    check(TileType{});
    check(InterpType{});
    check(LevelCounter{});
}

// Also proves the names are unique: a duplicate would map back to the earlier value.
TEST(EnumNames, EveryValueRoundTripsThroughItsName) {
    ForEveryEnum([](auto tag) {
        using E = decltype(tag);
        const std::size_t count = EnumNames(tag).size();
        // A failed assertion leaves only this call of the lambda, so the remaining enumerations
        // are still checked.
        ASSERT_GT(count, 0u);
        for (std::size_t i = 0; i < count; ++i) {
            // Turning an index into a value relies on the numbering running from 0 without gaps.
            const auto value = static_cast<E>(i);
            const std::string_view name = ToName(value);
            ASSERT_FALSE(name.empty()) << i;
            const std::optional<E> back = FromName<E>(name);
            // Must come before the optional is dereferenced below.
            ASSERT_TRUE(back.has_value()) << name;
            EXPECT_EQ(*back, value) << name;
            EXPECT_EQ(ToName(*back), name);
        }
    });
}

TEST(EnumNames, OutOfRangeValuesHaveNoName) {
    ForEveryEnum([](auto tag) {
        using E = decltype(tag);
        const auto count = static_cast<int>(EnumNames(tag).size());
        // The count is the first number past the last value, 232 for MatchValue, and -1 lies below
        // the first. Both must give an empty name rather than read outside the table.
        EXPECT_EQ(ToName(static_cast<E>(count)), "");
        EXPECT_EQ(ToName(static_cast<E>(-1)), "");
    });
}

TEST(EnumNames, EmptyAndUnknownNamesAreRejected) {
    ForEveryEnum([](auto tag) {
        using E = decltype(tag);
        // An empty name is also what ToName gives for a value out of range, so it must not turn
        // back into a value.
        EXPECT_FALSE(FromName<E>("").has_value());
        EXPECT_FALSE(FromName<E>("Unknown").has_value());
    });
}

TEST(FromName, IsExactAndCaseSensitive) {
    // Comparing the optional with a value also fails when it is empty, so no separate has_value
    // check is needed.
    EXPECT_EQ(FromName<MatchValue>("wild"), MatchValue::wild);
    EXPECT_EQ(FromName<MatchValue>("ENIE"), MatchValue::ENIE);
    // Near misses of real names: wrong case, suffixes just outside 1 to 7, a space before or
    // after, and the letter itself in place of ENIE.
    for (std::string_view bad : {"Wild", "WILD", "a", "none", "NONE", "enie", "Enie", "z7", "A0",
                                 "A8", "Z7 ", " Z7", "Ñ"}) {
        EXPECT_FALSE(FromName<MatchValue>(bad).has_value()) << bad;
    }
    EXPECT_FALSE(FromName<BombType>("color").has_value());
    EXPECT_FALSE(FromName<BombType>("Colour").has_value());
    EXPECT_FALSE(FromName<TileType>("normal").has_value());
    // The misspellings are the real names; the correct spellings are not.
    EXPECT_FALSE(FromName<InterpType>("SmoothStep").has_value());
    EXPECT_FALSE(FromName<InterpType>("SmootherStep").has_value());
    EXPECT_FALSE(FromName<InterpType>("emoothStep").has_value());
    EXPECT_FALSE(FromName<LevelCounter>("moves").has_value());
    // The beginning of a real name, Timer, is not enough to match.
    EXPECT_FALSE(FromName<LevelCounter>("Time").has_value());
}

// "None" belongs to two enumerations under different numbers, 0 in BombType and 231 in MatchValue,
// so the type asked for has to decide which table is searched.
TEST(FromName, NameOfOneEnumDoesNotLeakIntoAnother) {
    EXPECT_EQ(FromName<BombType>("None"), BombType::None);
    EXPECT_EQ(FromName<MatchValue>("None"), MatchValue::None);
    EXPECT_FALSE(FromName<TileType>("None").has_value());
    EXPECT_FALSE(FromName<BombType>("Red").has_value());
}

}  // namespace
}  // namespace orbita
