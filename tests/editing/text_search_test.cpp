/*
 * Checks search and replacement that ignore case, partly on outlines with known results and partly
 * by making two ways of searching agree. SearchText reads the text of a document once and answers
 * from that reading, while find_ranges, find_next and find_prev search the document's blocks and
 * serve as the reference. Random documents come from fixed seeds, so a failure repeats. After an
 * edit a reading has to be told the changed blocks through retext before it is asked again, and is
 * then compared with a fresh reading.
 */
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "document/text_queries.h"
#include "edit_cases.h"
#include "editing/search_text.h"
#include "editing/text_search.h"
#include "foundation/utf8.h"

namespace quorvel {
namespace {

// An outline of `blocks` paragraphs, each a plain, a strong and a plain run of what `letters` gives.
template <class Letters>
std::string paragraphs_of_three_runs(int blocks, Letters& letters)
{
    // The letters may come out as nothing, so runs without text stand among the others.
    std::string outline;
    for (int block = 0; block < blocks; ++block)
        outline += "p(\"" + letters() + "\" strong\"" + letters() + "\" \"" + letters() + "\") ";
    return outline;
}

template <class Find>
auto finding(Find find, std::string_view needle)
{
    // The search starts at the active end and passes over no block. When it finds nothing the old
    // selection stays, so such a case expects its own outline back.
    return [=](const Document& doc, Selection& selection) {
        selection = find(doc, needle, selection.active, {}).value_or(selection);
    };
}

TEST(TextSearch, FoldsLatinGreekAndCyrillic)
{
    // Each character folds to exactly one, which keeps character offsets the same in folded text.
    // The no-break space becomes a plain space, and both forms of small sigma become one.
    EXPECT_EQ(fold_text("AZ\u00A0ÀÞİŸĀĶĹŇŊŶŹŽΆΈΌΏΑΣΫςЀЯѠḀỾ"), U"az àþiÿāķĺňŋŷźžάέόώασϋσѐяѡḁỿ");
    // These have to stay as they are. The multiplication sign lies in the middle of the accented
    // capitals, and @ and [ stand just before A and just after Z, so a fold by whole ranges has to
    // leave them out.
    EXPECT_EQ(fold_text("×ßıĸŉāĺẞ[@"), U"×ßıĸŉāĺẞ[@");
}

TEST(TextSearch, GoesRoundTheDocumentInBothDirections)
{
    // A match may run across spans but not across blocks, so "a" and "b" in two paragraphs give
    // none. One that the caret stands inside is passed over, and past the last block the search
    // starts again at the top, where it may come back to the match just before the caret.
    expect_selection_edits(finding(find_next, "ab"),
                           {
                               {R"(p("ab |AB ab"))", R"(p("ab ^AB| ab"))"},
                               {R"(p("a|b") p(strong"xa" "b" "c"))", R"(p("ab") p(strong"x^a" "b|" "c"))"},
                               {R"(p("ab|") p("x"))", R"(p("^ab|") p("x"))"},
                               {R"(p("ab") include(|) p("ab"))", R"(p("^ab|") include p("ab"))"},
                               {R"(p("|a") p("b"))"},
                           });
    // Backwards, a match that ends right at the caret counts, while one that the caret stands
    // inside or before is reached only by going round.
    expect_selection_edits(finding(find_prev, "ab"),
                           {
                               {R"(p("ab ab| ab"))", R"(p("ab ^ab| ab"))"},
                               {R"(p("ab ab") p("a|b") p("ab"))", R"(p("ab ^ab|") p("ab") p("ab"))"},
                               {R"(p("x") p("|ab"))", R"(p("x") p("^ab|"))"},
                           });
}

TEST(TextSearch, SkipsHiddenBlocksEvenFromInsideThem)
{
    const auto [doc, selection] = read_outline(R"(p("aaaa") stretch(p("|aa")) p("aa"))");
    const NodeIdsView blocks = doc.get(doc.root).children;
    // Naming the stretch hides the paragraph inside it as well; the caret of this outline is in
    // that paragraph.
    const std::vector skip{blocks[1]};
    // Matches do not overlap: "aaaa" holds "aa" at offsets 0 and 2, not at 1.
    EXPECT_EQ(find_all(doc, "aa", 9, skip),
              (std::vector<Caret>{{blocks[0]}, {blocks[0], 0, 2}, {blocks[2]}}));
    EXPECT_EQ(find_all(doc, "aa", 1, skip).size(), 1u);
    EXPECT_TRUE(find_all(doc, "", 9).empty());
    // The hidden block still gives the search its place, so next goes on to the block after the
    // stretch and previous to the one before it.
    EXPECT_EQ(find_next(doc, "aa", selection.active, skip)->anchor.node, blocks[2]);
    EXPECT_EQ(find_prev(doc, "aa", selection.active, skip)->anchor.node, blocks[0]);
}

/// Calls `check` with the text of a document whose second block is a stretch, read whole and without the
/// stretch, and with the blocks passed over.
template <class Check>
void for_each_reading(const Document& doc, Check check)
{
    // The second span views this vector, so it has to live through the loop. Each reading is a
    // temporary that ends with its call, so the check must not keep a reference to it.
    const std::vector<NodeId> stretch{doc.get(doc.root).children[1]};
    for (const std::span<const NodeId> skip : {std::span<const NodeId>(), std::span<const NodeId>(stretch)})
        check(SearchText(doc, skip), skip);
}

TEST(TextSearch, TextReadOnceFindsWhatASearchOfTheBlocksFinds)
{
    // The literals are broken up before b and B because these are hexadecimal digits: written in
    // one piece, the escape for A0 would take in the letter after it. The text mixes a stray C3
    // byte, a no-break space and letters of two bytes.
    const auto [doc, selection] = read_outline(
        "p(\"Ab ab\" strong\"AB\" \"ab\" \"\" \"\xCE\xA9 \xCF\x89\xCE\xA9\") stretch(p(\"ab ab\")) "
        "p(\"x\xC3 a\xC2\xA0"
        "b \xC3\x80"
        "B \xC3\xA0"
        "b|\") p(\"aaaaa\") p(\"ab\") p(\"The Quick BROWN fox @[`{ ZAza JUMPS over \xC3\x80"
        "B the Lazy ab\")");
    for_each_reading(doc, [&](const SearchText& text, std::span<const NodeId> skip) {
        // The first block has four matches across its spans, the stretch two, and the last two
        // blocks one each: 8 in all, or 6 without the stretch.
        EXPECT_EQ(text.find("ab", 1000).size(), skip.empty() ? 8u : 6u);
        // These four signs are the ASCII neighbours of A to Z and a to z. Setting the lower-case
        // bit without checking the range would turn [ into { and @ into a backquote.
        EXPECT_EQ(text.find("@[`{ zaza", 1000).size(), 1u);
        // The needles include some that cross spans, one whose space has to meet the no-break
        // space, a lone C3 byte that also begins whole letters in the text, and the empty one. The
        // limits reach down to zero.
        for (const std::string_view needle :
             {"a", "ab", "AB", "b a", "abab", "\xCF\x89", "\xCE\xA9\xCF\x89", "a b", "aa", "\xC3", "x\xC3 ",
              "\xC3\xA0"
              "b",
              "b", "zzz", ""})
            for (const std::size_t limit :
                 {std::size_t{1000}, std::size_t{3}, std::size_t{1}, std::size_t{0}})
                EXPECT_EQ(text.find(needle, limit), find_ranges(doc, needle, limit, skip))
                    << needle << " " << limit << " " << skip.size();
    });
}

TEST(TextSearch, MatchesOfTextReadOnceBecomeSelectionsWhereTheyAreAskedFor)
{
    const auto [doc, selection] =
        read_outline("p(\"ab\" strong\"AB\" \"\" \"ab\") stretch(p(\"ab ab\")) p(\"x\") p(\"\xC3\x80"
                     "b ab|\") p(\"b a\" em\"b\")");
    const NodeId stretch = doc.get(doc.root).children[1];
    for_each_reading(doc, [&](const SearchText& text, std::span<const NodeId> skip) {
        const std::vector<NodeId> blocks = text_nodes_except(doc, skip);
        for (const std::string_view needle : {"ab", "b",
                                              "\xC3\xA0"
                                              "b",
                                              "zz"}) {
            const std::vector<Selection> all = find_ranges(doc, needle, 1000, skip);
            const SearchText::Matches matches = text.matches(needle);
            ASSERT_EQ(matches.size(), all.size()) << needle;
            // The range is half open and is cut to the matches there are, so a needle with no
            // match gives an empty list.
            EXPECT_EQ(text.select(matches, 1, 3),
                      std::vector(all.begin() + std::min<std::size_t>(1, all.size()),
                                  all.begin() + std::min<std::size_t>(3, all.size())))
                << needle;
            for (std::size_t index = 0; index < all.size(); ++index) {
                EXPECT_EQ(text.index_of(matches, all[index].anchor), index) << needle;
                // A match is known by its start alone. The first "ab" ends at offset 2 of its span
                // just where the next begins at offset 0 of the following one, and these two
                // carets have to be told apart.
                EXPECT_EQ(text.index_of(matches, all[index].active), std::nullopt) << needle;
            }
            // The blocks between the first and the last named, in either order and with others between.
            for (std::size_t first = 0; first < blocks.size(); ++first)
                for (std::size_t last = first; last < blocks.size(); ++last) {
                    std::vector<Selection> among;
                    std::ranges::copy_if(all, std::back_inserter(among), [&](const Selection& match) {
                        const auto at = std::ranges::find(blocks, match.anchor.node) - blocks.begin();
                        return std::cmp_less_equal(first, at) && std::cmp_less_equal(at, last);
                    });
                    // The ids come last first, with one of no node and one of a stretch that has
                    // no text of its own. The result still has to be the matches from the earlier
                    // block to the later one, in document order.
                    const std::vector<NodeId> named{blocks[last], kNoNode, stretch, blocks[first]};
                    EXPECT_EQ(text.select_among(needle, named), among)
                        << needle << " " << first << " " << last;
                }
        }
        // Naming the stretch alone gives nothing, even when the paragraph inside it was read.
        EXPECT_TRUE(text.select_among("ab", std::span(&stretch, 1)).empty());
    });
}

TEST(TextSearch, TextReadOnceGoesOnFromACaretAsASearchOfTheBlocksDoes)
{
    const auto [doc, selection] = read_outline("p(\"Ab ab\" strong\"AB\" \"ab\" \"\" \"\xC4\xB0\xCE\xA9"
                                               "b a\") stretch(p(\"ab ab\")) "
                                               "p(\"x\xC3 a\xC2\xA0"
                                               "b|\") p(\"aaaaa\") p() p(\"b ab\")");
    const NodeId stretch = doc.get(doc.root).children[1];
    for_each_reading(doc, [&](const SearchText& text, std::span<const NodeId> skip) {
        // Every place in every block read, and those past the end of a span and of the last.
        for (const NodeId block : text_nodes_except(doc, skip)) {
            const auto& spans = doc.get(block).spans;
            for (std::uint32_t span = 0; span <= spans.size(); ++span) {
                // An index one past the last span has no text to measure and counts as length 0.
                // That way the paragraph without spans is tried too, at offsets 0 and 1.
                const std::size_t length = span < spans.size() ? utf8_length(spans[span].text) : 0;
                for (std::uint32_t offset = 0; offset <= length + 1; ++offset) {
                    const Caret from{block, span, offset};
                    ASSERT_TRUE(text.holds(block));
                    for (const std::string_view needle :
                         {"a", "ab", "b a", "aa", "i\xCF\x89", "x\xC3 a b", "zz", ""}) {
                        EXPECT_EQ(text.next(needle, from), find_next(doc, needle, from, skip))
                            << needle << " " << block << ":" << span << ":" << offset << " " << skip.size();
                        EXPECT_EQ(text.previous(needle, from), find_prev(doc, needle, from, skip))
                            << needle << " " << block << ":" << span << ":" << offset << " " << skip.size();
                    }
                }
            }
        }
        EXPECT_EQ(text.holds(doc.get(stretch).children.front()), skip.empty());
    });
}

TEST(TextSearch, ALongerNeedleFoundWhereAShorterOneWasFindsWhatASearchOfTheWholeTextFinds)
{
    // Letters of few kinds, so that needles overlap themselves and one another, in blocks of several spans.
    std::mt19937 random(87);
    const auto letters = [&] {
        std::string text;
        for (std::size_t count = random() % 12; count > 0; --count)
            text += "aAb"[random() % 3];
        return text;
    };
    std::vector<std::string> needles;
    for (const std::string_view letters_of_needles :
         {"a", "b", "aa", "ab", "ba", "aab", "aaa", "abab", "aaab"})
        needles.emplace_back(letters_of_needles);
    for (int walk = 0; walk < 40; ++walk) {
        const std::string outline = paragraphs_of_three_runs(4, letters);
        const auto [doc, selection] = read_outline(outline);
        const SearchText text(doc, {});
        for (const std::string& needle : needles) {
            const SearchText::Matches all = text.matches(needle);
            for (std::size_t shorter = 1; shorter < needle.size(); ++shorter) {
                for (const std::size_t limit : {std::size_t{2}, std::size_t{1000}}) {
                    // The matches of a shorter needle do not mark each place where a longer one
                    // may begin. In "aaab", "aa" is found at 0 alone, as matches do not overlap,
                    // yet "aab" begins at 1. With a limit of 2 the list may also stop before a
                    // later match of the longer needle.
                    const SearchText::Matches before = text.matches(needle.substr(0, shorter), limit);
                    const SearchText::Matches narrowed = text.matches(needle, limit, before);
                    const SearchText::Matches fresh = text.matches(needle, limit);
                    EXPECT_EQ(narrowed.starts, fresh.starts) << outline << needle << " after " << shorter;
                    EXPECT_EQ(narrowed.length, fresh.length);
                }
            }
            for (const NodeId block : text_nodes(doc, doc.root)) {
                const auto& spans = doc.get(block).spans;
                for (std::uint32_t span = 0; span <= spans.size(); ++span) {
                    const std::size_t length = span < spans.size() ? utf8_length(spans[span].text) : 0;
                    for (std::uint32_t offset = 0; offset <= length; ++offset) {
                        const Caret from{block, span, offset};
                        // This form of next searches a list of matches already made, so the list
                        // has to be made without a limit.
                        EXPECT_EQ(text.next(all, from), find_next(doc, needle, from, {}))
                            << outline << needle << " " << block << ":" << span << ":" << offset;
                    }
                }
            }
        }
    }
}

TEST(TextSearch, TextReadOnceFindsANeedleWhereverItLiesInALongBlock)
{
    // Mostly common letters and spaces, so that a needle's rarest bytes stand in many places but not all of
    // it, in blocks long and short, each of several spans: needles cut from them, and the same with one
    // letter changed, land at every place of the text, its ends and those of its blocks among them.
    std::mt19937 random(97);
    std::string written;
    const std::string_view kinds[] = {"e", "e", "e", " ", " ", "a", "A", "q", "\xC3\xA9", "\xC3\x89"};
    const auto letters = [&] {
        std::string text;
        for (std::size_t count = random() % (random() % 4 == 0 ? 120 : 12); count > 0; --count)
            text += kinds[random() % std::size(kinds)];
        written += text;
        return text;
    };
    // Widens the cut at both ends until it holds whole characters, so a needle may be a little
    // longer than asked for. Without this a cut could begin or end inside é.
    const auto cut = [&](std::size_t length) {
        std::size_t from = random() % written.size();
        while (from > 0 && is_utf8_continuation(written[from]))
            --from;
        std::size_t to = std::min(written.size(), from + length);
        while (to < written.size() && is_utf8_continuation(written[to]))
            ++to;
        return written.substr(from, to - from);
    };
    for (int walk = 0; walk < 40; ++walk) {
        written.clear();
        const std::string outline = paragraphs_of_three_runs(1 + static_cast<int>(random() % 6), letters);
        // Every run may have come out empty, and a cut takes its place modulo the length of what
        // was written.
        if (written.empty())
            continue;
        const auto [doc, selection] = read_outline(outline);
        const SearchText text(doc, {});
        const std::vector<NodeId> blocks = text_nodes(doc, doc.root);
        for (int each = 0; each < 12; ++each) {
            std::string needle = cut(1 + random() % 20);
            // Every second needle gets one byte changed, so that it nearly matches the text. The
            // change may hit half of a two-byte letter, and such needles are dropped below.
            if (each % 2 == 1 && !needle.empty())
                needle[random() % needle.size()] = "eaq "[random() % 4];
            if (!is_valid_utf8(needle))
                continue;
            for (const std::size_t limit : {std::size_t{1000}, std::size_t{2}})
                EXPECT_EQ(text.find(needle, limit), find_ranges(doc, needle, limit, {}))
                    << outline << "[" << needle << "] " << limit;
            EXPECT_EQ(text.select_among(needle, blocks), find_ranges(doc, needle, 1000, {}))
                << outline << "[" << needle << "]";
            for (int place = 0; place < 6; ++place) {
                const NodeId block = blocks[random() % blocks.size()];
                const auto& spans = doc.get(block).spans;
                if (spans.empty())
                    continue;
                const auto span = static_cast<std::uint32_t>(random() % spans.size());
                const Caret from{block, span,
                                 static_cast<std::uint32_t>(random() % (utf8_length(spans[span].text) + 1))};
                EXPECT_EQ(text.next(needle, from), find_next(doc, needle, from, {}))
                    << outline << "[" << needle << "] " << block << ":" << span << ":" << from.offset;
                EXPECT_EQ(text.previous(needle, from), find_prev(doc, needle, from, {}))
                    << outline << "[" << needle << "] " << block << ":" << span << ":" << from.offset;
            }
        }
    }
}

TEST(TextSearch, TheMatchesOfABandAreThoseOfItsBlocksThatReachWhatItShows)
{
    std::mt19937 random(88);
    const auto letters = [&] {
        std::string text;
        const std::string_view kinds[] = {"a", "A", "b", "\xC3\xA9"};
        for (std::size_t count = random() % 30; count > 0; --count)
            text += kinds[random() % 4];
        return text;
    };
    // Compares span and offset but not the block, so it means something only for two carets in the
    // same block.
    const auto before = [](const Caret& a, const Caret& b) {
        return a.span != b.span ? a.span < b.span : a.offset < b.offset;
    };
    for (int walk = 0; walk < 60; ++walk) {
        const std::string outline = paragraphs_of_three_runs(3, letters);
        const auto [doc, selection] = read_outline(outline);
        const SearchText text(doc, {});
        const std::vector<NodeId> blocks = text_nodes(doc, doc.root);
        const auto some_place = [&](NodeId block) {
            const auto& spans = doc.get(block).spans;
            const auto span = static_cast<std::uint32_t>(random() % spans.size());
            const std::size_t length = utf8_length(spans[span].text);
            // The offset stays below the length, so the place is the start of a character, or 0 in
            // an empty run.
            return Caret{block, span, static_cast<std::uint32_t>(length == 0 ? 0 : random() % length)};
        };
        // A band from a place in one block to a place in the same block or a later one.
        const std::size_t first_block = random() % blocks.size();
        const std::size_t last_block = first_block + random() % (blocks.size() - first_block);
        Caret first = some_place(blocks[first_block]);
        Caret last = some_place(blocks[last_block]);
        if (first_block == last_block && before(last, first))
            std::swap(first, last);
        const std::vector<NodeId> band(blocks.begin() + static_cast<std::ptrdiff_t>(first_block),
                                       blocks.begin() + static_cast<std::ptrdiff_t>(last_block) + 1);
        // Given in reverse, so the reading cannot count on the first caret being the earlier one.
        const std::vector<Caret> shown = {last, first};
        for (const std::string_view needle : {"a", "ab", "b", "aa", "aba",
                                              "\xC3\xA9"
                                              "a",
                                              "ba"}) {
            const std::vector<Selection> whole = text.select_among(needle, band);
            const std::vector<Selection> near = text.select_among(needle, band, shown);
            for (const Selection& match : near)
                EXPECT_NE(std::ranges::find(whole, match), whole.end()) << outline << needle;
            for (const Selection& match : whole) {
                // A match of the first block may be left out if it ends at or before the first
                // place, and one of the last block if it begins after the last place. One that
                // begins exactly at the last place is still required. Nothing says that the others
                // must be left out, only that what comes back is a true match.
                const bool ends_before = match.anchor.node == first.node && !before(first, match.active);
                const bool begins_after = match.anchor.node == last.node && before(last, match.anchor);
                if (!ends_before && !begins_after) {
                    EXPECT_NE(std::ranges::find(near, match), near.end())
                        << outline << needle << " " << match.anchor.span << ":" << match.anchor.offset;
                }
            }
        }
    }
}

TEST(TextSearch, TextReadOnceFindsItsWayAmongBlocksWhoseIdsDoNotRiseWithTheirPlaces)
{
    auto [doc, selection] = read_outline(R"(p("ab") p("x" em"Ab" "b") p("ab ab"))");
    // Blocks that edits made later, before and between those read.
    for (const std::size_t place : {0u, 2u}) {
        // Made without a parent and then put in at place 0 and place 2, so the order in the
        // document becomes new, first, new, second, third.
        const NodeId added = doc.create(NodeKind::Paragraph);
        doc.append_text(added, "b aB");
        doc.insert_child(doc.root, place, added);
    }
    const SearchText text(doc, {});
    const std::vector<Selection> all = find_ranges(doc, "ab", 1000, {});
    // One match in each of the first four blocks, the fourth's lying within its em span, and two
    // in the last.
    ASSERT_EQ(all.size(), 6u);
    EXPECT_EQ(text.find("ab", 1000), all);
    const SearchText::Matches matches = text.matches("ab");
    for (std::size_t index = 0; index < all.size(); ++index) {
        EXPECT_EQ(text.index_of(matches, all[index].anchor), index);
        for (const Caret from : {all[index].anchor, all[index].active}) {
            EXPECT_EQ(text.next("ab", from), find_next(doc, "ab", from, {})) << index;
            EXPECT_EQ(text.previous("ab", from), find_prev(doc, "ab", from, {})) << index;
        }
    }
    const std::vector<NodeId> blocks = text_nodes_except(doc, {});
    // The second and third blocks hold one match each, which are numbers 1 and 2 of the whole
    // list.
    EXPECT_EQ(text.select_among("ab", std::span(blocks).subspan(1, 2)),
              std::vector(all.begin() + 1, all.begin() + 3));
    EXPECT_FALSE(text.holds(doc.root));
}

TEST(TextSearch, TextReadOnceFindsItsPlacesInALongDocument)
{
    // Short blocks of two spans, and a long one among them, over many stretches of the text, each of which
    // notes where only its first block begins.
    std::string outline;
    for (int block = 0; block < 1200; ++block) {
        std::string text = "x ab " + std::to_string(block);
        // This block gets 3000 words of four bytes, 12000 bytes in all, while the blocks around it
        // have about ten.
        if (block == 600)
            for (int word = 0; word < 3000; ++word)
                text += " abx";
        outline += "p(\"" + text + "\" em\"b\") ";
    }
    const auto [doc, selection] = read_outline(outline);
    const SearchText text(doc, {});
    const std::vector<NodeId> blocks = text_nodes_except(doc, {});
    // "0b" matches only across the border of two spans, where a number that ends in 0 meets the b
    // after it.
    for (const std::string_view needle : {"ab", "0b", "x a"}) {
        const std::vector<Selection> all = find_ranges(doc, needle, 100'000, {});
        EXPECT_EQ(text.find(needle, 100'000), all) << needle;
        const SearchText::Matches matches = text.matches(needle);
        // Takes matches 0, 211, 422 and so on; "ab" has 4200, one in each block and 3000 more in
        // the long one, so 20 of them are tried.
        for (std::size_t index = 0; index < all.size(); index += 211) {
            EXPECT_EQ(text.index_of(matches, all[index].anchor), index) << needle;
            for (const Caret from : {all[index].anchor, all[index].active}) {
                EXPECT_EQ(text.next(needle, from), find_next(doc, needle, from, {})) << needle << index;
                EXPECT_EQ(text.previous(needle, from), find_prev(doc, needle, from, {})) << needle << index;
            }
        }
        // The bands start at the top, just before, at and just after the long block, and near the
        // end. Two blocks are named, but the 39 between them count as well.
        for (const std::size_t first : {0u, 599u, 600u, 601u, 1100u}) {
            const std::vector<NodeId> band{blocks[first], blocks[first + 40]};
            std::vector<Selection> among;
            std::ranges::copy_if(all, std::back_inserter(among), [&](const Selection& match) {
                const auto at = std::ranges::find(blocks, match.anchor.node) - blocks.begin();
                return std::cmp_less_equal(first, at) && std::cmp_less_equal(at, first + 40);
            });
            EXPECT_EQ(text.select_among(needle, band), among) << needle << first;
        }
    }
}

TEST(TextSearch, KnowsASelectedMatchWhicheverWayItWasSelected)
{
    // The active end comes first here and the anchor last, with "Ab" between them. The needle has
    // to be exactly the selected text: neither "a", which is shorter, nor "aby", which is longer,
    // will do.
    const auto [doc, selection] = read_outline(R"(p("x|" em"Ab" "^y"))");
    EXPECT_TRUE(is_match(doc, "aB", selection));
    EXPECT_FALSE(is_match(doc, "a", selection));
    EXPECT_FALSE(is_match(doc, "aby", selection));
    // A forward search has to begin at the later end, which is the anchor in this selection, or it
    // would find the selected match again.
    EXPECT_EQ(find_origin(doc, selection, SearchDirection::Forward), selection.anchor);
}

TEST(TextSearch, AReplacementKeepsTheStyleOfWhatItReplaces)
{
    // The new text takes the style of the first character replaced, not that of the span the
    // anchor is in: an anchor at the end of "a" still writes into the link. Where a match crosses
    // styles the first one wins, and a footnote reference is left alone.
    expect_selection_edits([](Document& doc, Selection& match) { replace_match(doc, match, "new"); },
                           {
                               {R"(p(em"^old|" code"c"))", R"(p(em"new|" code"c"))"},
                               {R"(p("a^" a[href=x]"old|"))", R"(p("a" a[href=x]"new|"))"},
                               {R"(p(em"a^o" strong"l" "d|b"))", R"(p(em"anew|" "b"))"},
                               {R"(p(fnref[href=old]"^old|"))"},
                           });
}

TEST(TextSearch, ReplacesEveryMatchOnceAndNoReferenceToAFootnote)
{
    Document doc = read_outline(R"(p("aAa" code"a" fnref[href=a]"a") p(a[href=x]"a"))").doc;
    // Three matches in the first span, one in the code and one in the link make five. What was put
    // in is not searched again, though each "aa" holds the needle twice.
    EXPECT_EQ(replace_all(doc, "a", "aa"), 5u);
    EXPECT_EQ(document_outline(doc), R"(p("aaaaaa" code"aa" fnref[href=a]"a") p(a[href=x]"aa"))");
    // Spans emptied by the replacement go, the link among them, but an emptied paragraph stays.
    EXPECT_EQ(replace_all(doc, "aa", ""), 5u);
    EXPECT_EQ(document_outline(doc), R"(p(fnref[href=a]"a") p)");
}

TEST(TextSearch, TheCaretKeepsItsPlaceInTheTextWhenEveryMatchIsReplaced)
{
    expect_selection_edits(
        [](Document& doc, Selection& selection) {
            // The replacement moves the caret it is given. The anchor is not passed and may no
            // longer fit the text, so the selection is made anew from the caret. Two matches
            // before it, each one character longer afterwards, move it from 6 to 8; a caret inside
            // a match goes to the end of the new text.
            replace_all(doc, "ab", "xyz", selection.active);
            selection = selection_at(selection.active);
        },
        {
            {R"(p("ab ab |cd ab"))", R"(p("xyz xyz |cd xyz"))"},
            {R"(p("^ab| cd ab"))", R"(p("xyz| cd xyz"))"},
            {R"(p("cd a|b"))", R"(p("cd xyz|"))"},
            {R"(p("|ab") p("ab"))", R"(p("|xyz") p("xyz"))"},
            {R"(p(em"ab" "c|d" em"ab"))", R"(p(em"xyz" "c|d" em"xyz"))"},
            {R"(p("ab") p("c|d"))", R"(p("xyz") p("c|d"))"},
        });
    // With nothing put in, two matches before the caret take it from 8 back to 4, and a caret
    // inside a match ends up where the match was.
    expect_selection_edits(
        [](Document& doc, Selection& selection) {
            replace_all(doc, "ab", "", selection.active);
            selection = selection_at(selection.active);
        },
        {{R"(p("ab cab d|"))", R"(p(" c d|"))"}, {R"(p("a|bc"))", R"(p("|c"))"}});
}

/// What a reading finds of a few needles: every match's selection, and the next and previous match from
/// the start of each block.
std::vector<std::string> findings(const Document& doc, const SearchText& text)
{
    std::vector<std::string> found;
    const auto write = [&](const Selection& selection) {
        // Writes both ends as node, span and offset, so that two readings can be compared as lists
        // of strings.
        found.push_back(std::to_string(selection.anchor.node) + ":" + std::to_string(selection.anchor.span) +
                        ":" + std::to_string(selection.anchor.offset) + "-" +
                        std::to_string(selection.active.node) + ":" + std::to_string(selection.active.span) +
                        ":" + std::to_string(selection.active.offset));
    };
    for (const std::string_view needle : {"ab", "a", "b ba", "é", "Ab"}) {
        const SearchText::Matches matches = text.matches(needle);
        for (const Selection& selection : text.select(matches, 0, matches.size()))
            write(selection);
        for (const NodeId id : text_nodes(doc, doc.root)) {
            if (const std::optional<Selection> next = text.next(needle, {id, 0, 0}))
                write(*next);
            if (const std::optional<Selection> previous = text.previous(needle, {id, 0, 0}))
                write(*previous);
        }
    }
    return found;
}

/// Edits a run of text at random: now and then a long stretch, past the bytes between two places that a
/// reading notes; else up to `most_erased` bytes taken out, or one of two short texts put in.
void edit_at_random(std::mt19937& random, InlineSpan& span, std::uint32_t most_erased,
                    std::pair<const char*, const char*> put_in)
{
    // Works on bytes and not characters, so an erasure may cut an é in half and the reading has to
    // cope with broken text. An empty run can only grow, as there is nothing to erase.
    std::string edited(span.text.view());
    if (random() % 10 == 0)
        edited += std::string(3'000 + random() % 3'000, 'b');
    else if (random() % 3 == 0 && !edited.empty())
        edited.erase(random() % edited.size(), 1 + random() % most_erased);
    else
        edited.insert(random() % (edited.size() + 1), random() % 2 ? put_in.first : put_in.second);
    span.text = edited;
}

TEST(SearchText, TakesInEditsOfTheTextAsAReadingOfTheEditedDocument)
{
    std::mt19937 random(86);
    for (int round = 0; round < 20; ++round) {
        Document doc;
        doc.create(NodeKind::Doc);
        std::vector<NodeId> blocks;
        for (int block = 0; block < 40; ++block) {
            const NodeId id = doc.create(NodeKind::Paragraph, doc.root);
            blocks.push_back(id);
            for (std::uint32_t span = random() % 3; span > 0; --span)
                doc.append_text(id, "ab ba");
        }
        // Read once for the whole round. It goes through up to 60 edits, so a mistake made in one
        // step would show in the later ones too.
        SearchText text(doc, {});
        for (int step = 0; step < 60; ++step) {
            const NodeId id = blocks[random() % blocks.size()];
            // About a third of the blocks are made without spans; they are part of the reading but
            // have no run to edit.
            if (doc.get(id).spans.empty())
                continue;
            edit_at_random(random, doc.edit(id).spans[random() % doc.get(id).spans.size()], 4, {"aB", "é "});
            // Has to come after the edit, since the reading takes the new text of the named blocks
            // from the document.
            text.retext(doc, std::vector{id});
            ASSERT_EQ(findings(doc, text), findings(doc, SearchText(doc, {})))
                << "round " << round << " step " << step;
        }
    }
}

TEST(SearchText, KeepsTheMatchesOfANeedleThroughEditsAsASearchOfTheEditedText)
{
    // Needles that an edit makes and unmakes, one that a long stretch holds many times over, and limits
    // that a search reaches at the first block, somewhere between, or never.
    const std::vector<std::pair<std::string_view, std::size_t>> searches = {
        {"ab", SIZE_MAX}, {"ab", 1}, {"Ab", 5}, {"b ba", 3}, {"é", 2}, {"bb", 40}, {"bb", 2'000}, {"zz", 4}};
    std::mt19937 random(8686);
    for (int round = 0; round < 48; ++round) {
        // Eight searches over 48 rounds, so each is tried on six documents.
        const auto& [needle, limit] = searches[static_cast<std::size_t>(round) % searches.size()];
        Document doc;
        doc.create(NodeKind::Doc);
        std::vector<NodeId> blocks;
        for (int block = 0; block < 40; ++block) {
            const NodeId id = doc.create(NodeKind::Paragraph, doc.root);
            blocks.push_back(id);
            for (std::uint32_t span = random() % 3; span > 0; --span)
                doc.append_text(id, random() % 4 ? "ab ba" : "x");
        }
        SearchText text(doc, {});
        SearchText::Matches kept = text.matches(needle, limit);
        for (int step = 0; step < 60; ++step) {
            // One block or a few at once, as a paste or a replacement of them all changes.
            std::vector<NodeId> changed;
            // Mostly one block, at times up to four. Blocks without spans and those already taken
            // are passed over, so the list has no id twice and may be empty, in which case the
            // matches have to stay as they are.
            for (std::uint32_t count = 1 + (random() % 4 == 0 ? random() % 4 : 0); count > 0; --count) {
                const NodeId id = blocks[random() % blocks.size()];
                if (doc.get(id).spans.empty() || std::ranges::find(changed, id) != changed.end())
                    continue;
                edit_at_random(random, doc.edit(id).spans[random() % doc.get(id).spans.size()], 8,
                               {"aB", "é b"});
                changed.push_back(id);
            }
            // The kept matches are brought up to date in place, together with the text. With a
            // limit this takes more than moving them: when the one match kept under a limit of 1
            // is edited away, the next has to be found further on, and when an edit makes an
            // earlier one, that one has to take its place.
            text.retext(doc, changed, &kept);
            const SearchText::Matches whole = SearchText(doc, {}).matches(needle, limit);
            // Starts are compared between two separate readings, so an updated reading has to lay
            // out its text just as a fresh one does.
            ASSERT_EQ(kept.starts, whole.starts) << needle << " round " << round << " step " << step;
            ASSERT_EQ(text.select(kept, 0, kept.size()), text.select(whole, 0, whole.size()));
        }
    }
}

}  // namespace
}  // namespace quorvel
