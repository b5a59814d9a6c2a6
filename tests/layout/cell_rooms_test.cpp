#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "fixture_pass.h"
#include "foundation/utf8.h"
#include "layout/tables/cell_measurement.h"
#include "pass_fixture.h"

namespace quorvel {
namespace {

/// A run of a cell's text.
struct TextRun {
    std::string text;
    InlineKind kind = InlineKind::Text;
};

/// A kind of text for a cell, made from a seed.
struct RoomText {
    std::string_view name;
    std::vector<TextRun> (*make)(std::mt19937&);
};

constexpr InlineKind kKinds[] = {InlineKind::Text, InlineKind::Em, InlineKind::Strong, InlineKind::Code,
                                 InlineKind::FootnoteRef};

std::string letters(std::mt19937& random, std::size_t count)
{
    std::string text;
    while (text.size() < count)
        text += static_cast<char>(random() % 4 == 0 ? 'A' + random() % 26 : 'a' + random() % 26);
    return text;
}

/// Words of up to `longest` letters, with spaces, tabs, breaks and characters outside ASCII among them,
/// in runs of every kind.
std::vector<TextRun> words_in_runs(std::mt19937& random, std::size_t count, std::size_t longest)
{
    constexpr std::string_view kOthers[] = {
        " ",       "  ",       "\t",  "\n", "caf\u00e9", "\u05e9\u05dc\u05d5\u05dd",
        "1,250.5", "x\u00a0y", "WWW", "ii", "AVAVA",     "fij ffl"};
    std::vector<TextRun> runs;
    std::size_t length = 0;
    while (length < count) {
        TextRun run{.kind = kKinds[random() % std::size(kKinds)]};
        for (std::uint32_t word = 0, words = 1 + random() % 6; word < words; ++word) {
            run.text += random() % 5 == 0 ? std::string(kOthers[random() % std::size(kOthers)])
                                          : letters(random, 1 + random() % longest);
            run.text += random() % 3 == 0 ? "" : " ";
        }
        length += run.text.size();
        runs.push_back(std::move(run));
    }
    return runs;
}

constexpr RoomText kRoomTexts[] = {
    {"ShortWords", [](std::mt19937& random) { return words_in_runs(random, 300, 9); }},
    {"WordsOfEveryLength", [](std::mt19937& random) { return words_in_runs(random, 3'000, 120); }},
    {"LongWordsCut", [](std::mt19937& random) { return words_in_runs(random, 6'000, 700); }},
    // A word whose letters change their font along it, with no space where one run meets the next.
    {"OneWordInManyFonts",
     [](std::mt19937& random) {
         std::vector<TextRun> runs;
         for (int run = 0; run < 12; ++run)
             runs.push_back({letters(random, 1 + random() % 300), kKinds[random() % std::size(kKinds)]});
         return runs;
     }},
    {"WideAndNarrowLetters",
     [](std::mt19937& random) {
         std::string text;
         while (text.size() < 2'000)
             text += random() % 2 == 0 ? std::string(1 + random() % 40, 'W') + " "
                                       : std::string(1 + random() % 60, 'i') + (random() % 2 == 0 ? " " : "");
         return std::vector<TextRun>{{text}};
     }},
    // Words of which no two fit on a line of 120 px, so that each stands alone on its line, whole or cut.
    {"OneWordALine",
     [](std::mt19937& random) {
         std::string text;
         while (text.size() < 2'000) {
             for (std::uint32_t letter = 0, count = 6 + random() % 7; letter < count; ++letter)
                 text += "aceimnorsuvwxz"[random() % 14];
             text += ' ';
         }
         return std::vector<TextRun>{{text}};
     }},
    {"RunsOfSpaces",
     [](std::mt19937& random) {
         std::string text;
         while (text.size() < 2'000)
             text += letters(random, 1 + random() % 8) + std::string(1 + random() % 8, ' ');
         return std::vector<TextRun>{{text}};
     }},
    {"OneWordOfMillionsOfLetters",
     [](std::mt19937& random) { return std::vector<TextRun>{{letters(random, 2'000'000)}}; }},
};

/// What a line shows of each glyph, which a wider or narrower line that breaks alike shows alike.
using GlyphFields =
    std::tuple<char32_t, float, double, float, std::uint32_t, std::uint32_t, std::uint32_t, FontRole, bool>;

std::vector<GlyphFields> fields_of(const LayoutResult& layout)
{
    std::vector<GlyphFields> fields;
    fields.reserve(layout.glyphs.size());
    for (const PositionedGlyph& glyph : layout.glyphs)
        fields.emplace_back(glyph.code_point, glyph.x, glyph.y, glyph.advance, glyph.node, glyph.span,
                            glyph.offset, glyph.role, glyph.line_end);
    return fields;
}

/// Whether a glyph of a cell's text, cut marks left out, passes the room it is set in.
bool passes(const LayoutResult& content, double room)
{
    return std::ranges::any_of(content.glyphs, [&](const PositionedGlyph& glyph) {
        return glyph.node != 0 && glyph.code_point != ' ' &&
               glyph.x + static_cast<double>(glyph.advance) > room;
    });
}

/// Where a cell set in a room fails to fit it: a glyph of its text that passes the room, or a word that a
/// line cuts although it is no wider than `uncut`.
struct Overrun {
    bool passes = false;
    bool cuts = false;
    bool long_cut = false;  ///< A word wider than that is cut.
    std::string word{};     ///< The first word cut.

    bool any() const { return passes || cuts; }
};

class CellRooms : public PassFixture, public testing::WithParamInterface<std::size_t> {
protected:
    const RoomText& room_text() const { return kRoomTexts[GetParam()]; }

    NodeId cell_of(const std::vector<TextRun>& runs)
    {
        const NodeId cell = add(root, NodeKind::Cell);
        fill(cell, runs);
        return cell;
    }

    void fill(NodeId cell, const std::vector<TextRun>& runs)
    {
        doc.edit(cell).spans.clear();
        for (const TextRun& run : runs) {
            InlineSpan& span = doc.append_text(cell, run.text, run.kind);
            if (run.kind == InlineKind::FootnoteRef)
                span.set_href("#note");
        }
    }

    /// The cell laid out in a column of that width, in a pass of its own.
    LayoutResult set_in(NodeId cell, double room)
    {
        LayoutResult content;
        FixturePass own{doc, engine, canvas.fonts()};
        own.pass.out = &content;
        flow::layout_cell_alone(own.pass, cell, BlockAlign::Start, {0, room}, 0);
        return content;
    }

    /// A measure in a pass of its own.
    flow::CellMeasure measured_afresh(NodeId cell, double room, flow::Wanted wanted)
    {
        FixturePass own{doc, engine, canvas.fonts()};
        flow::AlikeCells alike;
        return flow::measure_cell(own.pass, cell, room, alike, wanted);
    }

    /// How the cell set in the room fails to fit it, where it does.
    Overrun overrun_in(NodeId cell, double room, double uncut)
    {
        const LayoutResult content = set_in(cell, room);
        Overrun overrun{.passes = passes(content, room)};
        // The glyphs of the text, in its order, cut marks left out; a word goes on while their offsets do.
        double word_width = 0;
        bool word_cut = false;
        const PositionedGlyph* last = nullptr;
        std::string word;
        const auto end_word = [&] {
            if (word_cut && word_width <= uncut && !overrun.cuts)
                overrun.word = word;
            overrun.cuts = overrun.cuts || (word_cut && word_width <= uncut);
            overrun.long_cut = overrun.long_cut || (word_cut && word_width > uncut);
            word.clear();
            word_width = 0;
            word_cut = false;
        };
        for (const PositionedGlyph& glyph : content.glyphs) {
            if (glyph.node == 0)
                continue;
            if (glyph.code_point == ' ' || glyph.code_point == '\t' || glyph.line_end) {
                end_word();
                last = nullptr;
                continue;
            }
            if (last && (glyph.span != last->span || glyph.offset != last->offset + 1) &&
                !(glyph.span == last->span + 1 && glyph.offset == 0))
                end_word();
            else if (last && glyph.x < last->x)
                word_cut = true;  // Raised text moves the baseline along a line: a new line starts back.
            // The advance is from the glyph's left edge on, which is its bearing past the pen.
            word_width += glyph.advance + pass.font(glyph.role).glyph(glyph.code_point).left;
            utf8_append(word, glyph.code_point);
            last = &glyph;
        }
        end_word();
        return overrun;
    }
};

TEST_P(CellRooms, HoldTheLinesOfTheMeasureThatToldThem)
{
    // A cell of text alone, measured in a room, tells the widths of line in which its lines break as they
    // did: set in any of them, at their least, just above it, in their middle and just below where they
    // end, its glyphs are those of the room it was measured in, and its height and baseline are. At their
    // least the line that set it holds as much as it can, so a line a little narrower breaks otherwise; so
    // does one as wide as where they end.
    std::mt19937 random(41 + static_cast<std::uint32_t>(GetParam()));
    std::vector<TextRun> runs = room_text().make(random);
    const NodeId cell = cell_of(runs);
    const bool huge = runs.front().text.size() > 100'000;
    const auto lines_at = [&](double room) { return fields_of(set_in(cell, room)); };
    std::size_t tight_least = 0;
    std::size_t tight_beyond = 0;
    // As it came, and with a letter typed at its end, which the fixture's pass measures going on from what
    // it kept of the text before.
    for (const bool typed : {false, true}) {
        if (typed) {
            runs.back().text += 'e';
            fill(cell, runs);
        }
        std::vector<double> widths{1, 37, 120, 560, 40.0 + static_cast<double>(random() % 360)};
        if (huge)
            widths = {120};
        for (const double width : widths) {
            // A column measures a cell that wraps in it for its height, and one that does not whole.
            for (const flow::Wanted wanted : {flow::Wanted::Height, flow::Wanted::All}) {
                if (huge && wanted == flow::Wanted::All)
                    continue;
                SCOPED_TRACE(std::string(room_text().name) + (typed ? ", a letter typed," : "") +
                             " measured at " + std::to_string(width) +
                             (wanted == flow::Wanted::Height ? " for its height" : ""));
                // Measured in the fixture's pass, which goes on from what it kept of the text where it can.
                flow::AlikeCells alike;
                const flow::CellMeasure told = flow::measure_cell(pass, cell, width, alike, wanted);
                ASSERT_TRUE(told.text_alone);
                const flow::BreakRooms rooms = told.breaks;
                ASSERT_TRUE(rooms.hold(width)) << rooms.least << " to " << rooms.beyond;
                const LayoutResult first = set_in(cell, width);
                const std::vector<GlyphFields> lines = fields_of(first);
                const double least = std::max(rooms.least, 1.0);
                std::vector<double> inside{least, std::nextafter(least, rooms.beyond)};
                if (std::isfinite(rooms.beyond)) {
                    inside.push_back(least + (rooms.beyond - least) / 2);
                    inside.push_back(std::nextafter(rooms.beyond, 0.0));
                } else {
                    inside.push_back(least * 2 + 100);
                    inside.push_back(least + 100'000);
                }
                for (const double room : inside) {
                    if (!rooms.hold(room))
                        continue;
                    SCOPED_TRACE("set at " + std::to_string(room) + " in [" + std::to_string(rooms.least) +
                                 ", " + std::to_string(rooms.beyond) + ")");
                    EXPECT_TRUE(lines_at(room) == lines);
                    const flow::CellMeasure again = measured_afresh(cell, room, wanted);
                    EXPECT_EQ(again.height, told.height);
                    EXPECT_EQ(again.baseline, told.baseline);
                }
                if (rooms.least > 1) {
                    ++tight_least;
                    EXPECT_FALSE(lines_at(std::nextafter(rooms.least, 0.0)) == lines)
                        << "just below " << rooms.least;
                }
                // A character wider than its line stands alone on it, and is told to hold only where it
                // passes the line: a line as wide as it may break alike, up to one that takes the next one
                // too.
                if (std::isfinite(rooms.beyond) && !passes(first, width)) {
                    ++tight_beyond;
                    EXPECT_FALSE(lines_at(rooms.beyond) == lines) << "at " << rooms.beyond;
                }
            }
        }
    }
    EXPECT_GT(tight_least + tight_beyond, 0u);
    if (huge) {
        EXPECT_GT(pass.caches.work.measures_resumed, 0u);
    }
}

TEST_P(CellRooms, TellTheNarrowestFormsAsTheLeastRoomsTheTextFits)
{
    // A cell's narrowest width, with every word whole and with its long words cut, is the least room in
    // which it is set without passing the room's edge, as a measure's width is, its glyphs' reach and the
    // room a column gives against rounding: set in a room that much less, no glyph of it passes the room
    // and no word is cut but those the form cuts; in a room a pixel less again, one does or one is.
    std::mt19937 random(61 + static_cast<std::uint32_t>(GetParam()));
    const std::vector<TextRun> runs = room_text().make(random);
    const NodeId cell = cell_of(runs);
    // A measure's width is the reach of its glyphs rounded up, and as much again.
    constexpr double kAllowance = 2;
    // Wider than any letter of these texts.
    const double kWidestLetter = 1.25 * pass.em();
    const double long_word = flow::longest_uncut_word(pass);
    const std::pair<flow::WordCuts, double> forms[] = {
        {flow::WordCuts::None, std::numeric_limits<double>::infinity()},
        {flow::WordCuts::LongOnes, long_word}};
    for (const auto& [cuts, uncut] : forms) {
        SCOPED_TRACE(std::string(room_text().name) +
                     (cuts == flow::WordCuts::LongOnes ? ", long words cut" : ", every word whole"));
        for (const flow::Wanted wanted : {flow::Wanted::Width, flow::Wanted::All}) {
            flow::AlikeCells alike;
            const double narrowest = flow::narrowest_width(pass, cell, cuts, alike, wanted);
            const double fits = narrowest - kAllowance;
            ASSERT_GE(fits, 1);
            const Overrun at = overrun_in(cell, fits, uncut);
            EXPECT_FALSE(at.passes) << "passes at " << fits;
            EXPECT_FALSE(at.cuts) << "cuts " << at.word << " at " << fits;
            if (at.long_cut) {
                // Where the form cuts a long word, it cuts it into lines as wide as a word left whole may
                // be, but for the letter that would pass that.
                EXPECT_LE(fits, std::ceil(uncut));
                EXPECT_GT(fits, uncut - kWidestLetter);
            } else if (fits - 1 >= 1) {
                EXPECT_TRUE(overrun_in(cell, fits - 1, uncut).any()) << "fits at " << fits - 1;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, CellRooms, testing::Range<std::size_t>(0, std::size(kRoomTexts)),
                         [](const testing::TestParamInfo<std::size_t>& info) {
                             return std::string(kRoomTexts[info.param].name);
                         });

}  // namespace
}  // namespace quorvel
