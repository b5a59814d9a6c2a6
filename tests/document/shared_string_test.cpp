/*
 * Tests SharedString as a pointer-sized replacement for std::string: its conversions and
 * operators, its empty state, and its two forms, up to 7 bytes in the word itself and longer texts
 * in a block that copies share. The last test applies random assignments, appends and moves to
 * SharedStrings and std::strings in parallel and compares them after each step.
 */
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "document/shared_string.h"

namespace quorvel {
namespace {

static_assert(sizeof(SharedString) == sizeof(void*));

TEST(SharedString, StandsInForAString)
{
    const SharedString word = "left";
    // These three are copy-initialisations, so they compile only while the conversions are
    // implicit.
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
    // Printed bare, where GoogleTest would put quotes around a std::string.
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
        EXPECT_EQ(text.view(), "");
    }
}

TEST(SharedString, ChangesLeaveCopiesAloneAndMayUseTheOldText)
{
    const SharedString original = "a text too long to be stored in place";
    SharedString changed = original;
    changed += '!';
    // The view points into the text being replaced, so the new value has to be taken before the
    // old one is let go. Byte 29 starts "in place!", which the next line doubles by appending the
    // string to itself.
    changed = changed.view().substr(29);
    changed += changed;

    EXPECT_EQ(original, "a text too long to be stored in place");
    EXPECT_EQ(changed, "in place!in place!");
}

TEST(SharedString, HoldsShortTextsInItsWordAndLongerOnesInOneBlock)
{
    const std::string letters = "abcdefghijklmnopqrstuvwxyz";
    for (std::size_t size = 0; size <= letters.size(); ++size) {
        const std::string text = letters.substr(0, size);
        const SharedString held(text);
        const SharedString copy = held;
        EXPECT_EQ(held.view(), text);
        EXPECT_EQ(held.size(), size);
        EXPECT_EQ(copy, held);
        // Seven bytes allocate nothing; eight take a block of 16, the text and 8 bytes beside it.
        EXPECT_EQ(held.allocated_bytes(), size <= 7 ? 0 : 8 + size) << size;
        // Copies of a block read the one block; those of a short text hold it each in their own word.
        EXPECT_EQ(copy.shares_with(held), size > 7) << size;
        // An empty text is left out, as where its view points is not part of what is tested.
        if (size > 0) {
            EXPECT_EQ(held.view().data() == copy.view().data(), size > 7) << size;
        }
    }
    // The length is given because a view made from the literal alone would stop at the zero byte.
    const SharedString with_nul(std::string_view("a\0b", 3));
    EXPECT_EQ(with_nul.view(), std::string_view("a\0b", 3));
}

TEST(SharedString, ReadsAsTheStringItWasMadeAndChangedAsThroughEveryLength)
{
    // Texts about the length at which the forms part, changed and copied in a seeded order, against strings.
    std::mt19937 random(87);
    std::vector<SharedString> held(6);
    std::vector<std::string> expected(6);
    const auto some_text = [&] {
        // Four in five texts have 0 to 19 bytes, on both sides of the limit of 7; the rest have
        // 100 to 5099.
        const std::size_t size = random() % 5 == 0 ? 100 + random() % 5000 : random() % 20;
        std::string text(size, ' ');
        for (char& c : text)
            c = static_cast<char>(random() % 256);
        return text;
    };
    for (int step = 0; step < 20'000; ++step) {
        const std::size_t at = random() % held.size();
        // May equal at, so assigning, appending and moving a string to itself are covered too.
        const std::size_t other = random() % held.size();
        switch (random() % 5) {
        case 0: {
            const std::string text = some_text();
            held[at] = SharedString(text);
            expected[at] = text;
            break;
        }
        case 1:
            held[at] = held[other];
            expected[at] = expected[other];
            break;
        case 2: {
            // Up to 8 bytes, enough to carry a short text over the limit: 5 and 4 make 9.
            const std::string more = some_text().substr(0, random() % 9);
            held[at] += more;
            expected[at] += more;
            break;
        }
        case 3:
            held[at] += held[other];
            expected[at] += std::string(expected[other]);
            break;
        case 4:
            held[at] = std::move(held[other]);
            expected[at] = std::move(expected[other]);
            // A moved-from std::string has an unspecified value, so both sides are emptied before
            // they are compared. If other equals at, that slot ends up empty in both.
            held[other] = {};
            expected[other].clear();
            break;
        }
        // Compares all the slots and not just the one written, since a change made in a shared
        // block would show up in another slot.
        for (std::size_t index = 0; index < held.size(); ++index) {
            ASSERT_EQ(held[index].view(), expected[index]) << "step " << step;
            ASSERT_EQ(held[index].empty(), expected[index].empty()) << "step " << step;
        }
    }
}

}  // namespace
}  // namespace quorvel
