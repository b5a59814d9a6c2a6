#include <algorithm>
#include <random>

#include <gmock/gmock.h>

#include "document/text_queries.h"
#include "layout/footnote_columns.h"
#include "layout/layout_engine.h"
#include "support/software_canvas.h"

namespace quorvel {
namespace {

class FootnoteStripColumns : public testing::Test {
protected:
    /// A strip of one-line notes under a text column of this width, in a font of 16 pixels.
    FootnoteColumns strip_of(int notes, double text_width)
    {
        Document doc;
        doc.create(NodeKind::Doc);
        std::vector<std::string> keys;
        for (int i = 0; i < notes; ++i) {
            const NodeId note = doc.create(NodeKind::Footnote, doc.root);
            doc.edit(note).set_label(keys.emplace_back(std::to_string(i)));
            doc.append_text(note, "a");
        }
        return build_footnote_columns(engine, doc, keys,
                                      {.view_width = text_width + 2 * engine.settings.min_margin});
    }

    test::SoftwareCanvas canvas{1, 1};
    LayoutEngine engine{canvas.fonts(), nullptr};
};

TEST_F(FootnoteStripColumns, AreAsManyAsStayReadableAndHaveANote)
{
    const struct {
        int notes;
        double text_width;
        std::size_t count;
        double width;
    } cases[] = {{2, 600, 1, 600}, {2, 608, 2, 288}, {1, 2000, 1, 2000}, {20, 6160, 6, 1000}, {3, 10, 1, 40}};
    for (const auto& [notes, text_width, count, width] : cases) {
        const FootnoteColumns strip = strip_of(notes, text_width);
        EXPECT_EQ(strip.columns.size(), count) << text_width;
        EXPECT_EQ(strip.column_width, width) << text_width;
    }
    EXPECT_EQ(engine.settings, LayoutSettings{});
}

TEST_F(FootnoteStripColumns, TheStripGrowsOnlyWhenAColumnGainsANote)
{
    FootnoteColumns strip = strip_of(4, 608);
    const std::vector<OverlayNote>& notes = strip.notes;
    const double one = notes[0].bottom - notes[0].top + 2 * strip.pad;
    const double two = notes[1].bottom - notes[0].top + 2 * strip.pad;
    ASSERT_GT(two, one + 10);
    EXPECT_THAT(strip.strip_heights,
                testing::Pointwise(testing::DoubleNear(0.01), {0.0, one, one, two, two}));
    EXPECT_THAT(strip.columns.at(1), testing::FieldsAre(2, 32 + 288 + 32, notes[2].top, testing::_));

    arrange_columns(strip, 0);
    EXPECT_TRUE(strip.columns.empty());
    arrange_columns(strip, 9);
    EXPECT_EQ(strip.shown, 4);
}

/// What a strip shows, with the nodes of its layout told by the note that holds them, as the copies of a
/// strip brought up to date carry other ids than those of one laid out whole.
struct Shown {
    std::vector<NodeId> notes;
    std::vector<std::string> texts;
    std::vector<double> tops;
    std::vector<double> bottoms;
    std::vector<double> strip_heights;
    std::vector<std::tuple<std::size_t, double, double, double>> columns;
    std::vector<std::tuple<char32_t, double, double, std::size_t, std::uint32_t>> glyphs;
    std::vector<std::tuple<double, double, double, double, std::size_t>> boxes;
    /// The index of the glyphs: lines, nodes, links and references, each run by its note and glyphs.
    std::vector<std::tuple<int, std::size_t, std::uint32_t, std::uint32_t>> runs;
    std::vector<std::uint32_t> glyph_order;

    bool operator==(const Shown&) const = default;
};

Shown shown(const FootnoteColumns& strip)
{
    const NodeIdsView blocks = strip.doc.get(strip.doc.root).children;
    const auto note_of = [&](NodeId id) {
        while (id != kNoNode && strip.doc.get(id).parent != strip.doc.root)
            id = strip.doc.get(id).parent;
        return static_cast<std::size_t>(std::ranges::find(blocks, id) - blocks.begin());
    };
    Shown seen;
    for (const OverlayNote& note : strip.notes) {
        seen.notes.push_back(note.id);
        seen.tops.push_back(note.top);
        seen.bottoms.push_back(note.bottom);
    }
    for (const NodeId block : blocks)
        seen.texts.push_back(std::string(strip.doc.get(block).label().str()) + ":" +
                             plain_text(strip.doc, block));
    seen.strip_heights = strip.strip_heights;
    for (const OverlayColumn& column : strip.columns)
        seen.columns.emplace_back(column.first, column.x, column.top, column.height);
    for (const PositionedGlyph& glyph : strip.layout.glyphs)
        seen.glyphs.emplace_back(glyph.code_point, glyph.x, glyph.y, note_of(glyph.node), glyph.offset);
    for (const LayoutBox& box : strip.layout.boxes)
        seen.boxes.emplace_back(box.x, box.y, box.w, box.h, note_of(box.node));
    const LayoutResult& layout = strip.layout;
    int index = 0;
    for (const auto* runs :
         {&layout.lines, &layout.node_runs, &layout.link_runs, &layout.footnote_ref_runs}) {
        for (const GlyphRun& run : *runs)
            seen.runs.emplace_back(index, note_of(run.node), run.first, run.end);
        ++index;
    }
    seen.glyph_order = layout.glyph_order;
    return seen;
}

/// The bottom of each note as its glyphs tell it, each glyph looked for among all the notes' tops.
std::vector<double> bottoms_of_glyphs(const FootnoteColumns& strip, const FontSet& fonts)
{
    const auto descent = static_cast<double>(-fonts.pick(FontRole::regular).descender());
    std::vector<double> bottoms;
    for (const OverlayNote& note : strip.notes)
        bottoms.push_back(note.top);
    for (const PositionedGlyph& glyph : strip.layout.glyphs) {
        std::size_t holder = strip.notes.size();
        for (std::size_t note = 0; note < strip.notes.size(); ++note)
            if (strip.notes[note].top <= glyph.y)
                holder = note;
        if (holder < bottoms.size())
            bottoms[holder] = std::max(bottoms[holder], glyph.y + descent);
    }
    return bottoms;
}

/// The notes that differ between two states of a document, by the stamps of their paragraphs.
std::vector<NodeId> notes_changed_between(const Document& now, const Document& then,
                                          std::span<const NodeId> notes, std::span<const NodeId> texts)
{
    std::vector<NodeId> changed;
    for (std::size_t i = 0; i < notes.size(); ++i)
        if (now.stamp(notes[i]) != then.stamp(notes[i]) || now.stamp(texts[i]) != then.stamp(texts[i]))
            changed.push_back(notes[i]);
    return changed;
}

TEST_F(FootnoteStripColumns, BroughtUpToDateShowsWhatAStripLaidOutWholeShowsAfterEveryStep)
{
    constexpr std::size_t kNotes = 300;
    for (const unsigned seed : {1u, 2u, 3u, 4u}) {
        std::mt19937 random(seed);
        Document doc;
        doc.create(NodeKind::Doc);
        std::vector<NodeId> notes;
        std::vector<NodeId> texts;  // The paragraph of each note, as notes are read.
        std::vector<std::string> labels;
        for (std::size_t i = 0; i < kNotes; ++i) {
            notes.push_back(doc.create(NodeKind::Footnote, doc.root));
            doc.edit(notes.back()).set_label(labels.emplace_back("n" + std::to_string(i)));
            std::string text = "note";
            for (auto words = random() % 30; words > 0; --words)
                text += " word" + std::to_string(random() % 1000);
            doc.append_text(texts.emplace_back(doc.create(NodeKind::Paragraph, notes.back())), text);
        }
        std::vector<Document> states{doc};
        const StripRequest request{.view_width = 300 + static_cast<double>(seed % 2) * 500};
        std::size_t first = 0;
        std::size_t count = 20;
        const auto keys = [&] {
            std::vector<std::string> named(labels.begin() + static_cast<std::ptrdiff_t>(first),
                                           labels.begin() + static_cast<std::ptrdiff_t>(first + count));
            if (random() % 6 == 0)
                named.push_back("missing");
            return named;
        };
        FootnoteColumns strip = build_footnote_columns(engine, doc, keys(), request);
        // The notes shown again that no edit changed are placed again as they were set, not set anew.
        std::size_t placed_again = 0;
        std::size_t set_anew = 0;
        Document laid_out_from = doc;
        for (int step = 0; step < 60; ++step) {
            switch (random() % 6) {
            case 0:  // A scroll: the notes in view move on or back by a few, or jump.
                first = std::min<std::size_t>(kNotes - 40, first + random() % 12);
                count = 5 + random() % 30;
                break;
            case 1:
                first = first > 10 ? first - random() % 10 : 0;
                count = 5 + random() % 30;
                break;
            case 2: {  // An edit of a note, in view or not.
                const std::size_t note = random() % 2 ? first + random() % count : random() % kNotes;
                doc.append_text(texts[note], " edit" + std::to_string(step));
                states.push_back(doc);
                break;
            }
            case 3:  // Undo: back to an earlier state.
                if (states.size() > 1) {
                    states.pop_back();
                    doc = states.back();
                }
                break;
            case 4:  // A letter that wraps a word: one mark more or less at the foot of the view.
                count = random() % 2 && count > 1 ? count - 1 : std::min(count + 1, kNotes - first);
                break;
            default:  // Nothing moves: the same notes again.
                break;
            }
            const std::vector<std::string> named = keys();
            const std::vector<NodeId> changed = notes_changed_between(doc, laid_out_from, notes, texts);
            const LayoutWork before = engine.work();
            strip = update_footnote_columns(engine, doc, named, request, std::move(strip), changed);
            placed_again += engine.work().paragraphs_placed_again - before.paragraphs_placed_again +
                            engine.work().paragraphs_placed_in_moved_columns -
                            before.paragraphs_placed_in_moved_columns;
            set_anew += engine.work().paragraphs_set - before.paragraphs_set;
            laid_out_from = doc;
            LayoutEngine fresh{canvas.fonts(), nullptr};
            const FootnoteColumns whole = build_footnote_columns(fresh, doc, named, request);
            ASSERT_EQ(shown(strip), shown(whole)) << "seed " << seed << ", step " << step;
            ASSERT_EQ(shown(strip).bottoms, bottoms_of_glyphs(strip, canvas.fonts()))
                << "seed " << seed << ", step " << step;
            // The height told for each count is that of the strip arranged for it.
            for (std::size_t shown_notes = 0; shown_notes <= strip.notes.size(); ++shown_notes) {
                arrange_columns(strip, shown_notes);
                ASSERT_EQ(strip.strip_heights.at(shown_notes), strip.arranged_height)
                    << "seed " << seed << ", step " << step << ", " << shown_notes << " notes";
            }
        }
        EXPECT_GT(placed_again, 2 * set_anew) << "seed " << seed;
    }
}

}  // namespace
}  // namespace quorvel
