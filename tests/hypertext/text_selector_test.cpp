/*
 * Checks quotes that name a passage by its own words, written as prefix-,start,end,-suffix with
 * percent-encoding, where parts may be left out or empty. The tests go both ways: quotes are
 * resolved to selections, and selections are turned into short quotes. Results are mostly compared
 * as outlines, in which ^ marks the anchor and | the active end. Text that recurs is told apart by
 * the words around it and, where those recur as well, by the place kept beside the quote.
 */
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "hypertext/text_selector.h"
#include "support/outline_reader.h"

namespace quorvel {
namespace {

std::string resolved(const Document& doc, const Selector& selector)
{
    const std::optional<Selection> found = resolve_text(doc, kNoNode, selector);
    return found ? marked_outline(doc, *found) : "nothing";
}

TEST(TextSelector, FindsAPassageWhateverItsCaseAndSpacing)
{
    const Document doc = read_outline(R"(p("the RED\n  cär" em" and") p("a red cär"))").doc;
    // "a" before "red" picks the second copy. "and,red" runs from the first paragraph into the
    // next. An empty middle gives a caret: after the prefix if there is no suffix, otherwise right
    // before the suffix, past the spaces. "red,the" fails because no "the" follows a "red", and a
    // quote of nothing but space finds nothing.
    const std::pair<std::string, std::string_view> cases[] = {
        {"Red%20%20cär", R"(p("the ^RED\n  cär" em"| and") p("a red cär"))"},
        {"a-,red", R"(p("the RED\n  cär" em" and") p("a ^red| cär"))"},
        {"and,red,-cär", R"(p("the RED\n  cär" em" ^and") p("a red| cär"))"},
        {"red-,,-cär", R"(p("the RED\n  |cär" em" and") p("a red cär"))"},
        {"the-,,-", R"(p("the| RED\n  cär" em" and") p("a red cär"))"},
        {"-,,-a%20red", R"(p("the RED\n  cär" em" and") p("|a red cär"))"},
        {"red,the", "nothing"},
        {"%20", "nothing"},
    };
    for (const auto& [quote, expected] : cases)
        EXPECT_EQ(resolved(doc, {SelectorKind::Text, quote}), expected) << quote;
}

TEST(TextSelector, QuotesNoMoreThanItNeeds)
{
    // Spaces at the ends of a selection are left out. The second "x" needs context, two words on
    // each side, and a selection made backwards is quoted the same way. A caret has only its
    // context, here three words on each side. The fifteen-word passage keeps its first four and
    // last four words.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {R"(p("a^ Red Car |b"))", "Red%20Car"},
        {R"(p("a b c x d e f") p("g h i |x^ j k l"))", "h%20i-,x,-j%20k"},
        {R"(p("a b c d |e f g h"))", "b%20c%20d-,,-e%20f%20g"},
        {R"(p("^One two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen|"))",
         "One%20two%20three%20four,twelve%20thirteen%20fourteen%20fifteen"},
        {R"(p(|))", "-,,-"},
    };
    for (const auto& [outline, quote] : cases) {
        const auto [doc, selection] = read_outline(outline);
        EXPECT_EQ(text_selector(doc, kNoNode, selection).value, quote);
    }
}

TEST(TextSelector, FindsExactlyItsPassageAgainAfterTextIsInsertedAbove)
{
    // The paragraph added above has "fish" in it as well. In the second outline the closing words
    // already occur once inside the passage, so the quote must not end there.
    for (
        const std::string_view outline : {
            R"(p("one fish two ^fish| red fish"))",
            R"(p("^We sang the chorus, and so say all of us, then the verse,") p("and again and so say all of us|"))",
            R"(p("^la la la la la la la la la la la la la la la la la la la la la la la la la la la la la la|, fin"))",
        }) {
        const auto [doc, selection] = read_outline(outline);
        const Selector selector = text_selector(doc, kNoNode, selection);
        const std::string edited = concat({R"(p("A fish was added.") )", outline});
        // Only the document is read from `edited`; its marks are the expected answer, so the
        // selection has to come from the quote.
        EXPECT_EQ(resolved(read_outline(edited).doc, selector), edited) << selector.value;
    }
}

/// Two verses sung over and over between what is above and below them; the one at `marked` holds the
/// selection.
std::string refrain(int marked, std::string_view above = {}, std::string_view below = {})
{
    std::string outline(above);
    for (int verse = 0; verse < 20; ++verse) {
        if (!outline.empty())
            outline += ' ';
        // The second paragraph repeats most of the first, so near copies stand between the exact
        // ones.
        outline += verse == marked ? R"(p("^so say all of us|") p("and so say all"))"
                                   : R"(p("so say all of us") p("and so say all"))";
    }
    return below.empty() ? outline : concat({outline, " ", below});
}

TEST(TextSelector, FindsTextThatRecursAtTheCopyNearestToWhereItWasQuoted)
{
    const auto [doc, selection] = read_outline(refrain(13));
    const std::vector<PlacedSelector> placed = placed_text_selectors(doc, kNoNode, std::span(&selection, 1));
    // Each verse is two paragraphs, so the marked one is paragraph 26, counting from 0. With two
    // paragraphs added above it moves to 28 and verse 12 moves to 26: the old distance from the
    // top alone would pick the wrong copy.
    const std::pair<std::string_view, std::string_view> changes[] = {
        {"", ""},
        {R"(p("A line was added above."))", ""},
        {"", R"(p("A line was added below."))"},
        {R"(p("A verse") p("was added."))", ""},
        {R"(p("Added."))", R"(p("and more below"))"},
    };
    for (const auto& [above, below] : changes) {
        const std::string edited = refrain(13, above, below);
        const Document again = read_outline(edited).doc;
        const std::optional<Selection> found = resolve_texts_near(again, kNoNode, placed).front();
        ASSERT_TRUE(found) << above << below;
        EXPECT_EQ(marked_outline(again, *found), edited) << above << below;
    }
    EXPECT_NE(resolved(doc, placed.front().selector), refrain(13)) << "the quote alone names another copy";
}

TEST(TextSelector, LooksOnlyInsideItsScope)
{
    const auto [doc, selection] = read_outline(R"(p("word other") section(p("^word|")))");
    const NodeId section = doc.get(selection.active.node).parent;
    // "word" also stands outside the section, but only copies within the scope count, so no
    // context is added.
    EXPECT_EQ(text_selector(doc, section, selection).value, "word");
    EXPECT_EQ(resolve_text(doc, section, {SelectorKind::Text, "word"}), selection);
    EXPECT_FALSE(resolve_text(doc, section, {SelectorKind::Text, "other"}));
}

}  // namespace
}  // namespace quorvel
