#pragma once
// A player's device token: 40 random bytes as 80 hexadecimal characters. The first 16 are its
// selector, stored in the clear to find the player; the server stores only the SHA-256 of the
// whole token and compares hashes in constant time, so neither a stolen database nor the time an
// answer takes gives a token away.

#include <string>
#include <string_view>

namespace server {

class DeviceToken {
public:
    static constexpr std::size_t LENGTH = 80;
    static constexpr std::size_t SELECTOR_LENGTH = 16;

    // A new token from the system's random source.
    static std::string Issue();
    // True for 80 lowercase hexadecimal characters.
    static bool WellFormed(std::string_view token);
    static std::string Selector(std::string_view token) { return std::string(token.substr(0, SELECTOR_LENGTH)); }
    // The SHA-256 of the token, in hexadecimal.
    static std::string Hash(std::string_view token);
    // Equal texts, in a time that depends only on their lengths.
    static bool SameHash(std::string_view a, std::string_view b);
    // The SHA-256 of any bytes, in hexadecimal: the replays' fingerprint.
    static std::string Sha256(std::string_view bytes);
};

}  // namespace server
