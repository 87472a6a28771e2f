/*
 * Issues device tokens, checks their form and hashes them with OpenSSL. Random bytes and digests
 * both become text through Hex, whose lowercase output is exactly the alphabet WellFormed accepts.
 * A failing OpenSSL call throws, so no half-filled buffer is ever returned.
 */
#include "server/DeviceToken.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <stdexcept>

namespace server {

namespace {
std::string Hex(const unsigned char* bytes, std::size_t size) {
    constexpr std::string_view DIGITS = "0123456789abcdef";
    std::string text;
    text.reserve(size * 2);
    for (std::size_t i = 0; i < size; ++i) {
        // High half first: the byte 0x3f becomes "3f".
        text += DIGITS[bytes[i] >> 4];
        text += DIGITS[bytes[i] & 0xf];
    }
    return text;
}
}  // namespace

std::string DeviceToken::Issue() {
    std::array<unsigned char, LENGTH / 2> bytes{};
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
        throw std::runtime_error("token: the system's random source failed");
    }
    return Hex(bytes.data(), bytes.size());
}

bool DeviceToken::WellFormed(std::string_view token) {
    if (token.size() != LENGTH) return false;
    for (char c : token) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

std::string DeviceToken::Hash(std::string_view token) { return Sha256(token); }

bool DeviceToken::SameHash(std::string_view a, std::string_view b) {
    // The sizes are compared first because CRYPTO_memcmp reads a.size() bytes from both texts.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string DeviceToken::Sha256(std::string_view bytes) {
    // Has room for the largest digest OpenSSL makes; `size` tells how much was filled, 32 bytes
    // here, giving 64 characters.
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int size = 0;
    if (EVP_Digest(bytes.data(), bytes.size(), digest.data(), &size, EVP_sha256(), nullptr) != 1) {
        throw std::runtime_error("token: SHA-256 failed");
    }
    return Hex(digest.data(), size);
}

}  // namespace server
