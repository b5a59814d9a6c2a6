/*
 * Checks which line of dropped text, if any, is taken as an address to open.
 */
#include <gtest/gtest.h>

#include "foundation/dropped_address.h"

namespace quorvel {
namespace {

TEST(DroppedAddress, IsTheFirstLineThatNamesOne)
{
    // A space within an address or a bad escape such as %zz rejects that line alone, and the
    // search goes on. File URLs become decoded paths, and a drive letter loses its leading slash.
    const std::pair<const char*, const char*> cases[] = {
        {"# comment\r\n  https://example.org/a\r\nhn:1", "https://example.org/a"},
        {"https://a b\ngemini://example.org", "gemini://example.org"},
        {"file:///bad%zz\nfile://localhost/my%20notes.md", "/my notes.md"},
        {"file:///C:/dir", "C:/dir"},
        {"db-original:7", "db-original:7"},
    };
    for (const auto& [text, address] : cases)
        EXPECT_EQ(dropped_navigation_target(text), address) << text;
}

TEST(DroppedAddress, IsNotFoundInOtherText)
{
    // An escaped line break (%0A) and a foreign file host are refused.
    for (const char* text : {"", "words", "/a/path.md", "https://", "https:///x", "http://?q",
                             "reddit:", "file://host/a", "file:///a%0Ab", "\vhn:1", "javascript:go()"})
        EXPECT_EQ(dropped_navigation_target(text), "") << text;
}

}  // namespace
}  // namespace quorvel
