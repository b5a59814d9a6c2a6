/*
 * Compares SHA-256 digests with known values and checks which texts count as a digest in hex.
 */
#include <cstddef>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "foundation/sha256.h"

namespace quorvel {
namespace {

TEST(Sha256, MatchesThePublishedDigest)
{
    EXPECT_EQ(sha256_hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(Sha256, PadsRightlyAroundTheEndOfABlock)
{
    // Padding takes at least 9 bytes, one marker and an 8-byte length: 55 + 9 fills a 64-byte
    // block exactly, while 56 spills into a second. The byte 0xE9 is negative where char is
    // signed, so a sign-extending conversion would change the digests.
    const std::pair<std::size_t, std::string_view> cases[] = {
        {0, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {55, "4360c08f65b8587805be341bb5578175f084778be8516ca7d454bb777c392817"},
        {56, "122c3722de62b26d87b9c9052858242407aa9bf046f765b4f068b91aac77810d"},
        {64, "c474a957abb73dee49898fdd83f1c6bbee90ea6044f30087a106653afd613297"},
        {100000, "9d2fb1da5fb3f30998b7610243857ac530769bf698335e4a20f53141495e8c70"},
    };
    for (const auto& [size, digest] : cases)
        EXPECT_EQ(sha256_hex(std::string(size, '\xE9')), digest) << size;
}

TEST(Sha256, RecognisesOnlyFullLowerCaseDigests)
{
    EXPECT_TRUE(is_sha256_hex(std::string(64, 'f')));
    EXPECT_FALSE(is_sha256_hex(std::string(64, 'F')));
    EXPECT_FALSE(is_sha256_hex(std::string(63, 'f')));
}

}  // namespace
}  // namespace quorvel
