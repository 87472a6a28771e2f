/*
 * Checks that issued tokens are well formed and differ in full and in selector, and that hashes
 * match only when equal over their whole length.
 */
#include <gtest/gtest.h>

#include "server/DeviceToken.h"

namespace {

using server::DeviceToken;

TEST(DeviceTokenTest, IssuesDistinctWellFormedTokens) {
    const std::string a = DeviceToken::Issue();
    const std::string b = DeviceToken::Issue();
    EXPECT_TRUE(DeviceToken::WellFormed(a));
    EXPECT_NE(a, b);
    EXPECT_NE(DeviceToken::Selector(a), DeviceToken::Selector(b));
    // Each text breaks one rule: a character short, one too many, capitals, a letter past f, or
    // nothing at all.
    for (const std::string& bad : {std::string(79, 'a'), std::string(81, 'a'), std::string(80, 'A'),
                                   std::string(79, 'a') + "g", std::string()}) {
        EXPECT_FALSE(DeviceToken::WellFormed(bad)) << bad;
    }
}

TEST(DeviceTokenTest, HashesWithSha256AndComparesWholeHashes) {
    EXPECT_EQ(DeviceToken::Sha256("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    const std::string hash = DeviceToken::Hash("token");
    EXPECT_TRUE(DeviceToken::SameHash(hash, DeviceToken::Hash("token")));
    EXPECT_FALSE(DeviceToken::SameHash(hash, DeviceToken::Hash("tokeN")));
    // A 63-character prefix agrees in every character it has, so only its length can tell it
    // apart.
    EXPECT_FALSE(DeviceToken::SameHash(hash, hash.substr(0, 63)));
}

}  // namespace
