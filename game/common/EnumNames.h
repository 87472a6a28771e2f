#pragma once
// Name <-> value conversion for the game's enumerations, used where scene data names them.
// An enum opts in by declaring, in its own namespace, an overload found by argument-dependent
// lookup that returns its names indexed by numeric value, contiguous from 0:
//
//     std::span<const std::string_view> EnumNames(BombType);
//
//     ToName(BombType::Row)            // "Row"
//     FromName<BombType>("Row")        // BombType::Row
//     FromName<BombType>("row")        // std::nullopt: names are exact and case-sensitive

#include <concepts>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

namespace orbita {

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires(E value) {
    { EnumNames(value) } -> std::same_as<std::span<const std::string_view>>;
};

// The empty text for a value outside the table, so a damaged value never reads out of bounds.
template <NamedEnum E>
std::string_view ToName(E value) {
    const std::span<const std::string_view> names = EnumNames(value);
    // A negative value wraps to a huge index, so one bounds check covers both ends.
    const auto index = static_cast<std::size_t>(static_cast<std::underlying_type_t<E>>(value));
    if (index >= names.size()) return {};
    return names[index];
}

template <NamedEnum E>
std::optional<E> FromName(std::string_view name) {
    const std::span<const std::string_view> names = EnumNames(E{});
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) return static_cast<E>(i);
    }
    return std::nullopt;
}

}  // namespace orbita
