/*
 * Pins only the start of the user agent, up to the scheme of its contact address.
 */
#include <string>

#include <gtest/gtest.h>

#include "foundation/version.h"

namespace quorvel {
namespace {

TEST(UserAgent, NamesTheProgramItsVersionAndThePurpose)
{
    EXPECT_TRUE(
        user_agent("audio").starts_with("quorvel/" + std::string(version_string()) + " (audio; +https://"));
}

}  // namespace
}  // namespace quorvel
