#include "layout/footnote_columns.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "foundation/numbers.h"
#include "layout/footnote_marks.h"
#include "layout/layout_engine.h"
#include "typeset/fonts/font_set.h"

namespace quorvel {
namespace {

constexpr double kGapEm = 2;
constexpr double kReadableWidthEm = 18;
constexpr double kMinColumnWidth = 40;
constexpr std::size_t kMaxColumns = 6;
constexpr double kPad = 8;

void plan_columns(FootnoteColumns& strip, const LayoutEngine& engine, double view_width)
{
    const Column text = engine.text_column(view_width);
    const auto em = static_cast<double>(engine.fonts().body_size());
    strip.origin_x = text.x;
    strip.gap = kGapEm * em;
    strip.pad = kPad * engine.settings.ui_scale;

    const auto fitting =
        saturate<std::size_t>((text.width + strip.gap) / (kReadableWidthEm * em + strip.gap));
    strip.column_count = std::max<std::size_t>(1, std::min({fitting, strip.notes.size(), kMaxColumns}));
    const auto count = static_cast<double>(strip.column_count);
    strip.column_width = std::max(kMinColumnWidth, (text.width - strip.gap * (count - 1)) / count);
}

void lay_out_notes(FootnoteColumns& strip, LayoutEngine& engine, const StripRequest& request)
{
    LayoutSettings bare = engine.settings;
    bare.min_margin = 0;
    bare.margin_fraction = 0;
    bare.measure_chars = 0;
    bare.margin_y = strip.pad;
    const LayoutSettings readers = std::exchange(engine.settings, bare);
    strip.layout = engine.layout(
        strip.doc, {.width = strip.column_width, .base_path = request.base_path, .view = request.view});
    engine.settings = readers;
}

void measure_notes(FootnoteColumns& strip, const FontSet& fonts)
{
    const NodeIdsView blocks = strip.doc.get(strip.doc.root).children;
    for (const LayoutBox& box : strip.layout.boxes) {
        if (const auto block = std::ranges::find(blocks, box.node); block != blocks.end()) {
            OverlayNote& note = strip.notes[static_cast<std::size_t>(block - blocks.begin())];
            note.top = note.bottom = box.y;
        }
    }
    const auto descent = static_cast<double>(-fonts.pick(FontRole::regular).descender());
    for (const PositionedGlyph& glyph : strip.layout.glyphs) {
        const auto below = std::ranges::upper_bound(strip.notes, glyph.y, {}, &OverlayNote::top);
        if (below != strip.notes.begin())
            std::prev(below)->bottom = std::max(std::prev(below)->bottom, glyph.y + descent);
    }
}

/// Sets the first `count` notes in columns from the first note of each, `starts`.
void place_columns(FootnoteColumns& strip, std::size_t count, std::span<const std::size_t> starts);

/// The room that each note takes: down to the next, or for the last to its own bottom.
std::vector<double> heights_of(std::span<const OverlayNote> notes)
{
    std::vector<double> heights;
    for (std::size_t i = 0; i < notes.size(); ++i)
        heights.push_back((i + 1 < notes.size() ? notes[i + 1].top : notes[i].bottom) - notes[i].top);
    return heights;
}

}  // namespace

FootnoteColumns build_footnote_columns(LayoutEngine& engine, const Document& doc,
                                       std::span<const std::string> keys, const StripRequest& request,
                                       const FootnoteIndex* notes)
{
    FootnoteColumns strip;
    std::vector<NodeId> ids;
    strip.doc = extract_footnotes(doc, keys, &ids, notes);
    for (NodeId id : ids)
        strip.notes.push_back({.id = id});

    plan_columns(strip, engine, request.view_width);
    lay_out_notes(strip, engine, request);
    measure_notes(strip, engine.fonts());
    // The strip of every count of notes, of which the overlay shows the most that fit.
    std::vector<double> own;
    for (const OverlayNote& note : strip.notes)
        own.push_back(note.bottom - note.top);
    const std::vector<std::vector<std::size_t>> starts =
        balance_columns_of_every_count(heights_of(strip.notes), own, strip.column_count);
    for (std::size_t count = 0; count <= strip.notes.size(); ++count) {
        place_columns(strip, count, starts[count]);
        strip.strip_heights.push_back(strip.arranged_height);
    }
    return strip;
}

void arrange_columns(FootnoteColumns& strip, std::size_t count)
{
    const std::size_t shown = std::min(count, strip.notes.size());
    place_columns(strip, shown,
                  balance_columns(heights_of(std::span(strip.notes).first(shown)), strip.column_count));
}

namespace {

void place_columns(FootnoteColumns& strip, std::size_t count, std::span<const std::size_t> starts)
{
    strip.shown = std::min(count, strip.notes.size());
    strip.columns.clear();
    strip.arranged_height = 0;

    const std::span<const OverlayNote> notes = std::span(strip.notes).first(strip.shown);
    for (std::size_t column = 0; column < starts.size(); ++column) {
        const std::size_t first = starts[column];
        const std::size_t end = column + 1 < starts.size() ? starts[column + 1] : notes.size();
        const double bottom =
            std::ranges::max(notes.subspan(first, end - first), {}, &OverlayNote::bottom).bottom;
        const double height = bottom - notes[first].top + 2 * strip.pad;
        const double x = strip.origin_x + static_cast<double>(column) * (strip.column_width + strip.gap);
        strip.columns.push_back({first, x, notes[first].top, height});
        strip.arranged_height = std::max(strip.arranged_height, height);
    }
}

}  // namespace

}  // namespace quorvel
