#include <cstddef>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "layout/text/cut_word_lines.h"
#include "layout/text/font_roles.h"
#include "layout/text/line_breaking.h"
#include "pass_fixture.h"

namespace quorvel {
namespace {

class CutWordLinesBreaking : public PassFixture {
protected:
    /// Words of letters of many widths and of one to four bytes, tabs among them, some wider than any
    /// line and some of a letter alone, between spaces, double spaces and line ends; with `roomless`,
    /// stretches of characters that take no room among them too; with `script`, letters mostly of three
    /// bytes, of a few widths, as CJK among signs is, and a few that take no room.
    static std::string seeded_text(unsigned seed, std::size_t bytes, bool roomless = false,
                                   bool script = false)
    {
        static constexpr const char* kScript[] = {"\u4e2d", "\u6587", "\u5b57", "\u3042",
                                                  "\u20ac", "\u2026", "\u200b", "\u0800"};
        std::mt19937 random(seed);
        const auto pick = [&](std::size_t below) { return static_cast<std::size_t>(random() % below); };
        static constexpr const char* kRare[] = {"\t", "\u00e9", "\U0001F600", "\u4e2d", "W", "i"};
        static constexpr const char* kRoomless[] = {"\u200b", "\u200d", "\u00ad",
                                                    "\ufe0f", "\u200e", "\u0301"};
        std::string text;
        while (text.size() < bytes) {
            // Now and then a stretch of characters that take no room, longer or shorter than a line holds.
            if (roomless && pick(12) == 0) {
                for (std::size_t letters = 100 + pick(500); letters > 0; --letters)
                    text += pick(20) == 0 ? std::string(1, static_cast<char>('a' + pick(26)))
                                          : std::string(kRoomless[pick(std::size(kRoomless))]);
                text += pick(3) == 0 ? " " : "";
                continue;
            }
            const std::size_t letters = pick(3) == 0 ? 1 + pick(4) : 10 + pick(pick(4) == 0 ? 4000 : 200);
            for (std::size_t letter = 0; letter < letters; ++letter)
                text += pick(30) == 0 ? std::string(kRare[pick(std::size(kRare))])
                        : script ? std::string(kScript[pick(4) == 0 ? pick(std::size(kScript)) : pick(2)])
                                 : std::string(1, static_cast<char>('a' + pick(26)));
            text += pick(8) == 0 ? "\n" : pick(8) == 0 ? "  " : " ";
        }
        return text;
    }

    /// Breaks a run's text line by line as `break_line` does, and finds each line from its bytes too;
    /// answers how many lines were cut.
    std::size_t expect_cuts_as_broken(const std::vector<InlineSpan>& spans, double width)
    {
        std::size_t even = 0;
        return expect_cuts_as_broken(spans, width, even);
    }
    /// The same, answering also how many of those lines were told even.
    std::size_t expect_cuts_as_broken(const std::vector<InlineSpan>& spans, double width, std::size_t& even)
    {
        SCOPED_TRACE("lines " + std::to_string(width) + " px wide");
        const SpanText& text = spans.front().text;
        const flow::Paragraph paragraph{.node = 1, .spans = spans};
        flow::ParagraphText chars;
        flow::read_text(pass, paragraph, width, chars);
        const std::span<const flow::TextChar> all(chars.chars);
        flow::CutWordLines cuts(pass.font(span_font(pass.style(), paragraph.font, spans.front())), width, 0);
        std::size_t found = 0;
        for (std::size_t first = 0; first < all.size();) {
            const flow::LineBreak line =
                flow::break_line(pass, all.subspan(first), width, flow::WrapMarks::AtCuts);
            const std::size_t byte = text.byte_offset(first);
            const std::optional<flow::CutLine> cut = cuts.line_at(text, byte);
            EXPECT_EQ(cut.has_value(), line.ending == flow::LineEnding::Cut) << "line at " << first;
            if (cut) {
                EXPECT_EQ(cut->chars, line.length) << "line at " << first;
                EXPECT_EQ(byte + cut->bytes, text.byte_offset(first + line.length)) << "line at " << first;
                // A line told even holds characters of one width and size, and so does the next one.
                if (cut->even) {
                    for (std::size_t at = first; at <= first + line.length && at < all.size(); ++at) {
                        EXPECT_EQ(all[at].width, all[first].width) << "line at " << first;
                        EXPECT_EQ(text.byte_offset(at + 1) - text.byte_offset(at), cut->bytes / cut->chars)
                            << "line at " << first;
                    }
                }
                ++found;
                even += cut->even ? 1 : 0;
            }
            if (testing::Test::HasFailure())
                return found;
            first += line.length;
        }
        return found;
    }
};

// Every line that `break_line` ends by cutting a word, and no other, is found from the bytes of the run,
// to the same character and byte, in lines narrower than a letter and the cut mark, as wide as a few
// letters, and wide; in a text held in one block and one held in pieces.
TEST_F(CutWordLinesBreaking, FindTheCutsThatTheLineBreakerMakesAndNoOtherLine)
{
    for (const auto& [roomless, script] : {std::pair{false, false}, {true, false}, {false, true}}) {
        for (const std::size_t bytes : {std::size_t{9'000}, std::size_t{150'000}}) {
            SCOPED_TRACE(std::to_string(bytes) + " bytes" + (roomless ? ", with characters of no room" : "") +
                         (script ? ", mostly of three bytes" : ""));
            const std::vector<InlineSpan> spans = {
                InlineSpan{.text = seeded_text(static_cast<unsigned>(bytes), bytes, roomless, script)}};
            ASSERT_EQ(spans.front().text.in_pieces(), bytes > SpanText::kInPieces);
            for (const double width : {1.0, 3.0, 7.5, 12.0, 17.25, 40.0, 100.3, 400.0}) {
                const std::size_t found = expect_cuts_as_broken(spans, width);
                // A line narrower than every letter holds one of them, uncut; characters of no room are
                // cut there to leave room for the mark.
                if (width > 5) {
                    EXPECT_GT(found, 10u) << width;
                } else if (!roomless && !script) {
                    EXPECT_EQ(found, 0u) << width;
                }
            }
        }
    }
}

// A line exactly as wide as a run of letters, or as one and the cut mark, or a unit less, breaks where
// the line breaker breaks it.
TEST_F(CutWordLinesBreaking, BreakAtTheSameLetterWhereTheLineIsExactlyAsWideAsSome)
{
    const std::vector<InlineSpan> spans = {InlineSpan{.text = std::string(3000, 'm') + " mm"}};
    const Font& font = pass.font(span_font(pass.style(), FontRole::regular, spans.front()));
    const double letter = font.glyph('m').advance_px();
    const double mark = font.glyph(flow::cut_mark(font)).advance_px();
    for (const double letters : {1.0, 2.0, 5.0, 31.0})
        for (const double width :
             {letters * letter, letters * letter + mark, letters * letter + mark - 1.0 / 64})
            EXPECT_GT(expect_cuts_as_broken(spans, width), 0u);
}

// However wide the line, it holds only so many characters that take no room: a long run of any of them is
// cut into lines of that many, as from its bytes, where nothing else cuts it sooner.
TEST_F(CutWordLinesBreaking, HoldOnlySoManyCharactersThatTakeNoRoomInALine)
{
    const Font& font = pass.font(FontRole::regular);
    std::size_t roomless_kinds = 0;
    for (const char* roomless : {"\u200b", "\u200c", "\u200d", "\u2060", "\u00ad", "\ufe0f", "\u200e",
                                 "\u200f", "\u0301", "\u0e34"}) {
        SCOPED_TRACE(roomless);
        std::string run;
        for (int copy = 0; copy < 1000; ++copy)
            run += roomless;
        const std::vector<InlineSpan> spans = {InlineSpan{.text = run + " after"}};
        const flow::Paragraph paragraph{.node = 1, .spans = spans};
        flow::ParagraphText chars;
        flow::read_text(pass, paragraph, 400, chars);
        if (chars.chars.front().width != 0)
            continue;
        ++roomless_kinds;
        for (const double width : {40.0, 400.0, 1e6}) {
            const std::span<const flow::TextChar> all(chars.chars);
            std::size_t lines = 0;
            for (std::size_t first = 0; first < 1000; ++lines) {
                const flow::LineBreak line =
                    flow::break_line(pass, all.subspan(first), width, flow::WrapMarks::AtCuts);
                EXPECT_LE(line.length, flow::kMostRoomlessOnLine + 1) << width;
                first += line.length;
            }
            EXPECT_GE(lines, 1000 / flow::kMostRoomlessOnLine) << width;
            EXPECT_GT(expect_cuts_as_broken(spans, width), 2u);
        }
    }
    // The font has no room for most of them, so the rule is seen at work.
    EXPECT_GE(roomless_kinds, 3u);
    (void)font;
}

// A word of characters of one width and size is cut into lines that are all even, and one that holds a
// character of another width or size, though their widths may sum alike, is cut into lines that are even
// only away from it.
TEST_F(CutWordLinesBreaking, TellEvenTheLinesOfAWordOfCharactersAlike)
{
    std::string mixed_sizes;
    for (int copy = 0; copy < 2000; ++copy)
        mixed_sizes += copy % 2 == 0 ? "\u00e9" : "e";
    const std::string cjk = [] {
        std::string text;
        for (int copy = 0; copy < 2000; ++copy)
            text += copy % 3 == 0 ? "\u4e2d" : copy % 3 == 1 ? "\u6587" : "\u5b57";
        return text;
    }();
    const struct {
        std::string text;
        bool all_even;
    } cases[] = {
        {std::string(3000, 'm'), true},
        {cjk, true},
        {cjk.substr(0, 3000) + "W" + cjk.substr(3000), false},
        {std::string(1500, 'a') + std::string(1500, 'b'), false},
        {mixed_sizes, false},
    };
    for (const auto& [text, all_even] : cases) {
        SCOPED_TRACE(text.substr(0, 12));
        const std::vector<InlineSpan> spans = {InlineSpan{.text = text + " after"}};
        for (const double width : {40.0, 177.0}) {
            std::size_t even = 0;
            const std::size_t found = expect_cuts_as_broken(spans, width, even);
            EXPECT_GT(found, 5u);
            if (all_even) {
                EXPECT_EQ(even, found) << width;
            } else {
                EXPECT_LT(even, found) << width;
            }
        }
    }
}

// Lines wide enough for words of a line's width to overrun them cut nothing.
TEST_F(CutWordLinesBreaking, CutNothingWhereWordsMayOverrunTheLine)
{
    const SpanText text(std::string(500, 'm'));
    const Font& font = pass.font(FontRole::regular);
    EXPECT_TRUE(flow::CutWordLines(font, 100, 100).line_at(text, 0));
    flow::CutWordLines overrun(font, 100, 100.5);
    EXPECT_FALSE(overrun.cuts());
    EXPECT_FALSE(overrun.line_at(text, 0));
}

}  // namespace
}  // namespace quorvel
