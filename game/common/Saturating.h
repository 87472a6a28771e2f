#pragma once
// Counts and totals that stop at the limits of int instead of wrapping: a stored amount can
// be anything another run or program left, and one more win must not turn it negative.
//
//     SaturatingAdd(INT_MAX, 3)            // INT_MAX
//     Saturate(long long{value} * passes)  // a product clamped the same way

#include <algorithm>
#include <climits>

namespace orbita {

constexpr int Saturate(long long wide) { return static_cast<int>(std::clamp<long long>(wide, INT_MIN, INT_MAX)); }

constexpr int SaturatingAdd(int a, int b) { return Saturate(static_cast<long long>(a) + b); }

constexpr int SaturatingSubtract(int a, int b) { return Saturate(static_cast<long long>(a) - b); }

}  // namespace orbita
