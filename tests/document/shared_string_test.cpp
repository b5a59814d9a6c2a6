#include <optional>
#include <string>
#include <string_view>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "document/shared_string.h"

namespace quorvel {
namespace {

static_assert(sizeof(SharedString) == sizeof(void*));

TEST(SharedString, StandsInForAString)
{
    const SharedString word = "left";
    const std::string copy = word;
    const std::string_view view = word;
    const std::optional<std::string> maybe = word;

    EXPECT_EQ(word, "left");
    EXPECT_EQ(copy, word);
    EXPECT_EQ(view, word);
    EXPECT_EQ(maybe.value(), std::string(word));
    EXPECT_NE(word, SharedString("right"));
    EXPECT_EQ("<" + word + ">", "<left>");
    EXPECT_EQ('#' + word, "#left");
    EXPECT_EQ(word + ':' + word, "left:left");
    EXPECT_EQ(word + word, copy + word);
    EXPECT_EQ(fmt::format("[{}]", word), "[left]");
    EXPECT_EQ(testing::PrintToString(word), "left");
}

TEST(SharedString, IsEmptyHoweverItCameToHoldNothing)
{
    SharedString assigned = "x";
    assigned = "";
    SharedString extended;
    extended += "";
    SharedString cleared = "x";
    cleared.clear();

    for (const SharedString& text : {assigned, extended, cleared}) {
        EXPECT_TRUE(text.empty());
        EXPECT_STREQ(text.c_str(), "");
    }
}

TEST(SharedString, ChangesLeaveCopiesAloneAndMayUseTheOldText)
{
    const SharedString original = "a text too long to be stored in place";
    SharedString changed = original;
    changed += '!';
    changed = changed.view().substr(29);
    changed += changed;

    EXPECT_EQ(original, "a text too long to be stored in place");
    EXPECT_EQ(changed, "in place!in place!");
}

}  // namespace
}  // namespace quorvel
