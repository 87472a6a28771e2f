/*
 * Keeps the names of the MatchValue enumerators in one table and hands it out through EnumNames,
 * which ToName and FromName use for lookups in either direction. Checks at build time tie chosen
 * entries to their enumerators, so the enum and the table have to change together.
 */
#include "game/common/MatchValue.h"

#include <array>
#include <cstddef>

namespace orbita {

namespace {

// Indexed by numeric value; one row per half alphabet so that a slip shows.
// clang-format off
constexpr std::array<std::string_view, MATCH_VALUE_COUNT> NAMES = {
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
    "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z",
    "ENIE",
    "A1", "B1", "C1", "D1", "E1", "F1", "G1", "H1", "I1", "J1", "K1", "L1", "M1",
    "N1", "O1", "P1", "Q1", "R1", "S1", "T1", "U1", "V1", "W1", "X1", "Y1", "Z1",
    "A2", "B2", "C2", "D2", "E2", "F2", "G2", "H2", "I2", "J2", "K2", "L2", "M2",
    "N2", "O2", "P2", "Q2", "R2", "S2", "T2", "U2", "V2", "W2", "X2", "Y2", "Z2",
    "A3", "B3", "C3", "D3", "E3", "F3", "G3", "H3", "I3", "J3", "K3", "L3", "M3",
    "N3", "O3", "P3", "Q3", "R3", "S3", "T3", "U3", "V3", "W3", "X3", "Y3", "Z3",
    "A4", "B4", "C4", "D4", "E4", "F4", "G4", "H4", "I4", "J4", "K4", "L4", "M4",
    "N4", "O4", "P4", "Q4", "R4", "S4", "T4", "U4", "V4", "W4", "X4", "Y4", "Z4",
    "A5", "B5", "C5", "D5", "E5", "F5", "G5", "H5", "I5", "J5", "K5", "L5", "M5",
    "N5", "O5", "P5", "Q5", "R5", "S5", "T5", "U5", "V5", "W5", "X5", "Y5", "Z5",
    "A6", "B6", "C6", "D6", "E6", "F6", "G6", "H6", "I6", "J6", "K6", "L6", "M6",
    "N6", "O6", "P6", "Q6", "R6", "S6", "T6", "U6", "V6", "W6", "X6", "Y6", "Z6",
    "A7", "B7", "C7", "D7", "E7", "F7", "G7", "H7", "I7", "J7", "K7", "L7", "M7",
    "N7", "O7", "P7", "Q7", "R7", "S7", "T7", "U7", "V7", "W7", "X7", "Y7", "Z7",
    "Coin", "Ray", "Gems", "Sword", "Shield", "Heart",
    "Skull", "Padlock", "RedRocked", "BlueRocked", "Hand", "Star",
    "Blue", "Yellow", "Purple", "Red", "Green", "Orange",
    "Cero", "BombHorizontal", "BombVertical", "wild",
    "None",
};
// clang-format on

// Guards against a row slipping in the table, which the array size alone would not catch.
constexpr bool NameAt(MatchValue value, std::string_view name) {
    // Evaluated at build time by the checks below, where an index past the end of the table would
    // also stop the build.
    return NAMES[static_cast<std::size_t>(value)] == name;
}
// The checks sit where the groups meet: ENIE follows the 26 letters at index 26, A1 is 27, and
// seven runs of 26 put Z7 at 208 and Coin at 209.
static_assert(NameAt(MatchValue::ENIE, "ENIE"));
static_assert(NameAt(MatchValue::A1, "A1"));
static_assert(NameAt(MatchValue::Z7, "Z7"));
static_assert(NameAt(MatchValue::Coin, "Coin"));
static_assert(NameAt(MatchValue::wild, "wild"));
// A name left out anywhere above moves None one place forward, so this check fails.
static_assert(NameAt(MatchValue::None, "None"));

}  // namespace

// The argument only selects the overload and its value is ignored. The span views a constant with
// static storage, so callers may keep it.
std::span<const std::string_view> EnumNames(MatchValue) { return NAMES; }

}  // namespace orbita
