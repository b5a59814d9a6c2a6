#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "document/node_building.h"
#include "document/span_text.h"
#include "foundation/utf8.h"
#include "layout/text/line_table_cache.h"

namespace quorvel {
namespace {

using flow::text_edit;
using flow::TextEdit;

/// Bytes that make characters of every length, and also lead bytes without their continuation bytes and
/// continuation bytes without a lead, as a run may hold them.
constexpr std::string_view kBytes[] = {"a",    " ",    "\xC3", "\xA9", "\xE2",
                                       "\x82", "\xAC", "\xF0", "\x9F", "\xFF"};

std::string random_bytes(std::mt19937& random, std::size_t count)
{
    std::string bytes;
    for (std::size_t i = 0; i < count; ++i)
        bytes += kBytes[random() % std::size(kBytes)];
    return bytes;
}

/// The characters in the text, as the text itself counts them.
std::ptrdiff_t characters(const SpanText& text)
{
    return static_cast<std::ptrdiff_t>(text.length_up_to(text.size()));
}

/// What the lines after an edit are moved by must be what the texts' own counts say.
void expect_counted_as_the_texts_count(const SpanText& before, const SpanText& now)
{
    const std::optional<TextEdit> edit = text_edit(before, now);
    ASSERT_TRUE(edit);
    const std::size_t before_end = edit->end - static_cast<std::size_t>(edit->bytes_added);
    EXPECT_EQ(edit->bytes_added,
              static_cast<std::ptrdiff_t>(now.size()) - static_cast<std::ptrdiff_t>(before.size()));
    EXPECT_EQ(edit->chars_added, characters(now) - characters(before));
    EXPECT_EQ(now.char_index(edit->from), before.char_index(edit->from));
    EXPECT_EQ(static_cast<std::ptrdiff_t>(now.char_index(edit->end)) - edit->chars_added,
              static_cast<std::ptrdiff_t>(before.char_index(before_end)));
}

TEST(TextEdit, CountsTheCharactersOfAnEditBesideALoneLeadByte)
{
    expect_counted_as_the_texts_count("X\xC3\xA9Y", "X\xC3ZY");
    expect_counted_as_the_texts_count("X\xC3ZY", "X\xC3\xA9Y");
    expect_counted_as_the_texts_count("X\xE2\x82\xACY", "X\xE2\x82ZY");
    expect_counted_as_the_texts_count("XZ\xA9Y", "X\xC3\xA9Y");
}

// Seeded texts with stray lead and continuation bytes on both sides of a seeded edit, short and long
// enough to be held in pieces.
TEST(TextEdit, CountsEveryEditAmongStrayBytesAsTheTextsCountThem)
{
    const struct {
        std::size_t length;
        std::uint32_t seeds;
    } texts[] = {{12, 300}, {200, 300}, {70'000, 60}};
    for (const auto& [length, seeds] : texts) {
        for (std::uint32_t seed = 1; seed <= seeds; ++seed) {
            std::mt19937 random(seed);
            SpanText before = random_bytes(random, length);
            ASSERT_EQ(before.in_pieces(), length > 1000);
            SpanText now = before;
            const std::size_t at = random() % before.size();
            const std::size_t count = std::min<std::size_t>(random() % 4, before.size() - at);
            now.replace(at, count, random_bytes(random, random() % 4));
            SCOPED_TRACE(testing::Message() << "length " << length << ", seed " << seed);
            if (now != before)
                expect_counted_as_the_texts_count(before, now);
        }
    }
}

TEST(LineTableCache, TellsPicturesInALongParagraphAsAWalkOfEveryRunDoes)
{
    // A seeded walk of edits to a long paragraph of formulas, each on a copy of the runs before it as undo
    // keeps them: a picture put into any chunk, a chunk of the paragraph's own or one that its state before
    // shares, or at its end, is found, and one taken out again is no longer; a note mark is not one.
    std::mt19937 random(87);
    const auto pick = [&](std::size_t below) { return static_cast<std::size_t>(random() % below); };
    flow::LineTableCache cache;
    InlineSpans runs;
    for (int formula = 0; formula < 2000; ++formula) {
        runs.push_back(InlineSpan{.text = " and "});
        runs.push_back(inline_math("x_{" + std::to_string(formula) + "}", false));
    }
    for (int step = 0; step < 400; ++step) {
        InlineSpans now = runs;
        const std::size_t at = pick(now.size());
        switch (pick(7)) {
        case 0:
            now[at] = InlineSpan{.kind = InlineKind::Image, .text = std::string(kObjectReplacement)};
            break;
        case 6:
            // Put in among the first chunks, so that every run after it moves on.
            now.insert(now.begin() +
                           static_cast<std::ptrdiff_t>(pick(std::min<std::size_t>(now.size(), 1500))),
                       InlineSpan{.kind = InlineKind::Image, .text = std::string(kObjectReplacement)});
            break;
        case 1: now[at] = InlineSpan{.kind = InlineKind::FootnoteRef, .text = "1"}; break;
        case 2:
            now.push_back(InlineSpan{.kind = InlineKind::Image, .text = std::string(kObjectReplacement)});
            break;
        case 3: now.erase(now.begin() + static_cast<std::ptrdiff_t>(at)); break;
        case 4: now.insert(now.begin() + static_cast<std::ptrdiff_t>(at), InlineSpan{.text = "x"}); break;
        default:
            // The pictures and marks are taken out again.
            erase_if(now, flow::is_picture_or_note);
            break;
        }
        const bool expected = std::ranges::any_of(now, flow::is_picture);
        ASSERT_EQ(cache.holds_pictures(7, now), expected) << "step " << step;
        // Asked again of the same runs, and of those before, the answers stay.
        ASSERT_EQ(cache.holds_pictures(7, now), expected) << "step " << step;
        ASSERT_EQ(cache.holds_pictures(7, runs), std::ranges::any_of(runs, flow::is_picture));
        if (pick(3) > 0)
            runs = std::move(now);
    }
}

/// The lines after `first` that an even stretch holds, read one by one.
flow::EvenFollowers even_lines_walked(const flow::LineTable::Lines& lines, std::size_t first)
{
    flow::EvenFollowers followers;
    flow::LineTable::Entry before = lines[first];
    const std::size_t length = before.extent.length;
    for (std::size_t at = first + 1; at < lines.size(); ++at) {
        const flow::LineTable::Entry line = lines[at];
        const std::size_t bytes = line.place.byte - before.place.byte;
        if (line.first != before.first + length || line.place.span != 0 ||
            (followers.line_bytes && bytes != *followers.line_bytes))
            break;
        followers.line_bytes = bytes;
        ++followers.lines;
        before = line;
        if (!line.extent.even || line.extent.length != length)
            break;
    }
    return followers;
}

TEST(LineTableCache, TellsTheEvenLinesAfterALineAsAWalkOfEveryLineDoes)
{
    // Tables of long stretches of even lines, as a word of characters alike makes, broken by lines of other
    // lengths or bytes, lines that are not even and lines of a later run; and the tables after edits, which
    // take the earlier lines before and after the edit, moved as an edit moves them or otherwise, around
    // lines broken anew. From every kind of line, the stretch told from the runs' sums is the one that a walk
    // of every line finds, and a long one is told reading few lines.
    using flow::LineTable;
    constexpr std::size_t kLength = 7;
    constexpr std::size_t kCharBytes = 3;
    for (unsigned seed = 1; seed <= 8; ++seed) {
        std::mt19937 random(seed);
        std::size_t chars = 0;
        std::size_t bytes = 0;
        const auto line = [&](std::size_t length, bool even, std::size_t char_bytes, std::uint32_t span) {
            const LineTable::Entry entry{
                .first = chars,
                .extent = {.length = length, .ending = flow::LineEnding::Cut, .even = even},
                .place = {.span = span, .offset = static_cast<std::uint32_t>(chars), .byte = bytes}};
            chars += length;
            bytes += length * char_bytes;
            return entry;
        };
        // Mostly even lines alike, now and then one of another kind.
        const auto next_line = [&] {
            switch (random() % 64) {
            case 0: return line(kLength, false, kCharBytes, 0);
            case 1: return line(kLength + 1, true, kCharBytes, 0);
            case 2: return line(kLength, true, 2, 0);
            case 3: return line(kLength, true, kCharBytes, 1);
            default: return line(kLength, true, kCharBytes, 0);
            }
        };
        std::vector<LineTable::Lines> tables(1);
        for (int at = 0; at < 5'000; ++at)
            tables[0].push_back(random() % 16 == 0 ? next_line() : line(kLength, true, kCharBytes, 0));
        // A stretch of thousands of lines alike, through several runs.
        for (int at = 0; at < 6'000; ++at)
            tables[0].push_back(line(kLength, true, kCharBytes, 0));
        for (int at = 0; at < 200; ++at)
            tables[0].push_back(next_line());
        for (int edit = 0; edit < 6; ++edit) {
            const LineTable::Lines& earlier = tables.back();
            const std::size_t start = random() % earlier.size();
            const std::size_t resume = std::min(earlier.size(), start + random() % 3'000);
            LineTable::Lines later;
            later.append_moved(earlier, 0, start, {});
            const LineTable::Entry at_start = earlier[start];
            chars = at_start.first;
            bytes = at_start.place.byte;
            for (std::size_t added = random() % 40; added > 0; --added)
                later.push_back(next_line());
            // The lines after the edit moved as far as the lines before them reach, or by a character's
            // bytes otherwise.
            const LineTable::Entry at_resume = earlier[resume == earlier.size() ? resume - 1 : resume];
            const auto char_shift =
                static_cast<std::ptrdiff_t>(chars) - static_cast<std::ptrdiff_t>(at_resume.first);
            const auto byte_shift = static_cast<std::ptrdiff_t>(bytes) -
                                    static_cast<std::ptrdiff_t>(at_resume.place.byte) +
                                    (random() % 4 == 0 ? 1 : 0);
            later.append_moved(earlier, resume, earlier.size(),
                               {.chars = char_shift, .offset = char_shift, .bytes = byte_shift});
            tables.push_back(std::move(later));
        }
        for (std::size_t number = 0; number < tables.size(); ++number) {
            const LineTable::Lines& lines = tables[number];
            for (std::size_t first = 0; first < lines.size(); first += 1 + random() % 23) {
                const flow::EvenFollowers told = flow::even_lines_after(lines, first);
                const flow::EvenFollowers walked = even_lines_walked(lines, first);
                ASSERT_EQ(told.lines, walked.lines)
                    << "seed " << seed << " table " << number << " line " << first;
                ASSERT_EQ(told.line_bytes, walked.line_bytes) << "seed " << seed << " table " << number;
                EXPECT_LE(told.read, std::min(walked.lines + 1, 3 * LineTable::LineMoves::kStretch));
            }
        }
        // The long stretch of the first table is told from its runs.
        const flow::EvenFollowers long_one = flow::even_lines_after(tables.front(), 5'000);
        EXPECT_GE(long_one.lines, 6'000u);
        EXPECT_LT(long_one.read, 2 * LineTable::LineMoves::kStretch);
    }
}

TEST(LineTableCache, TakesOverAnyStretchOfAnotherTableAsItsLinesReadMoved)
{
    // Tables of several runs, some shared whole, some in part, some moved and some joined, as edits leave
    // them; any stretch of one taken over by another, after lines of its own or none, reads as the earlier
    // lines one by one, moved: from and to any line, across the runs' bounds, at the ends and empty.
    using flow::LineTable;
    const auto line_at = [](std::size_t number) {
        return LineTable::Entry{.first = 10 * number,
                                .extent = {.length = 10, .ending = flow::LineEnding::Wrapped},
                                .place = {.span = static_cast<std::uint32_t>(number / 3),
                                          .offset = static_cast<std::uint32_t>(number % 3),
                                          .byte = 12 * number},
                                .top = 20.0 * static_cast<double>(number)};
    };
    for (unsigned seed = 1; seed <= 6; ++seed) {
        std::mt19937 random(seed);
        LineTable::Lines first_table;
        for (std::size_t number = 0; number < 5 * LineTable::LineMoves::kStretch + 300; ++number)
            first_table.push_back(line_at(number));
        std::vector<LineTable::Lines> tables{first_table};
        for (int edit = 0; edit < 4; ++edit) {
            const LineTable::Lines& earlier = tables.back();
            const std::size_t start = random() % earlier.size();
            LineTable::Lines later;
            later.append_moved(earlier, 0, start, {});
            for (std::size_t added = random() % 50; added > 0; --added)
                later.push_back(line_at(start + added));
            later.append_moved(earlier, std::min(earlier.size(), start + random() % 2'000), earlier.size(),
                               {.chars = 3, .spans = 1, .bytes = 5, .depth = 20});
            tables.push_back(std::move(later));
        }
        for (std::size_t number = 0; number < tables.size(); ++number) {
            const LineTable::Lines& earlier = tables[number];
            for (int take = 0; take < 60; ++take) {
                const std::size_t first = take == 0 ? 0 : random() % (earlier.size() + 1);
                const std::size_t end =
                    take == 1 ? earlier.size() : first + random() % (earlier.size() + 1 - first);
                const LineTable::Shift shift{.chars = 7, .spans = 2, .offset = 1, .bytes = 9, .depth = 40};
                LineTable::Lines taken;
                const std::size_t own = random() % 3 == 0 ? random() % 1'500 : 0;
                for (std::size_t line = 0; line < own; ++line)
                    taken.push_back(line_at(line));
                taken.append_moved(earlier, first, end, shift);
                ASSERT_EQ(taken.size(), own + end - first) << "seed " << seed << " table " << number;
                for (std::size_t line = first; line < end; ++line) {
                    const LineTable::Entry expected = LineTable::LineMoves::moved(earlier[line], shift);
                    const LineTable::Entry got = taken[own + line - first];
                    ASSERT_EQ(got.first, expected.first)
                        << "seed " << seed << " table " << number << " lines " << first << " to " << end;
                    ASSERT_EQ(got.place.span, expected.place.span);
                    ASSERT_EQ(got.place.offset, expected.place.offset);
                    ASSERT_EQ(got.place.byte, expected.place.byte);
                    ASSERT_EQ(got.top, expected.top);
                }
            }
        }
    }
}

}  // namespace
}  // namespace quorvel
