/*
 * Table-like checks of percent-coding in URLs and forms, each comparing one call with the exact
 * bytes it must return.
 */
#include <string>

#include <gtest/gtest.h>

#include "foundation/percent_coding.h"

namespace quorvel {
namespace {

TEST(PercentCoding, DecodesOnceAndLeavesWhatIsNoEscape)
{
    EXPECT_EQ(percent_decode("a%2fb%2F"), "a/b/");
    // One pass only: the first "%" has no two hex digits behind it and stays, "%41" becomes "A",
    // and "%25" becomes a "%" that is not read again with the "41" after it.
    EXPECT_EQ(percent_decode("%%41%2541"), "%A%41");
    EXPECT_EQ(percent_decode("%00"), std::string(1, '\0'));
    for (std::string_view text : {"100%", "%4", "%zz", "a+b"})
        EXPECT_EQ(percent_decode(text), text);
}

TEST(PercentCoding, APathKeepsItsDelimitersAndAComponentDoesNot)
{
    EXPECT_EQ(percent_encode_path("a b(1)/é"), "a%20b%281%29/%C3%A9");
    EXPECT_EQ(percent_encode_path("\"#%<>?\\`\x7F"), "%22%23%25%3C%3E%3F%5C%60%7F");
    EXPECT_EQ(percent_encode_path(":@&=+!~[]"), ":@&=+!~[]");
    EXPECT_EQ(percent_encode_component("-._~/&:", ":"), "-._~%2F%26:");
}

TEST(PercentCoding, FormsTellAPlusFromABlank)
{
    EXPECT_EQ(form_encode("c++ é"), "c%2B%2B+%C3%A9");
    EXPECT_EQ(form_decode("c%2B%2B+%C3%A9"), "c++ é");
}

}  // namespace
}  // namespace quorvel
