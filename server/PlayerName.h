#pragma once
// The rule for a display name: 3 to 16 characters of letters (Latin, with accents), digits and
// single spaces, not starting or ending with a space. Whatever a client says, the server checks.

#include <string>
#include <string_view>

namespace server {

class PlayerName {
public:
    static constexpr int MIN_LENGTH = 3;
    static constexpr int MAX_LENGTH = 16;

    // Valid UTF-8 that keeps the rule.
    static bool IsValid(std::string_view name);
    // The name as a player reads it, for telling names apart: lower case, accents off, spaces
    // out ("Ana María", "ana maria" and "AnaMaria" are one name). Any byte that is no letter of
    // the rule is kept as it is.
    static std::string Folded(std::string_view name);
};

}  // namespace server
