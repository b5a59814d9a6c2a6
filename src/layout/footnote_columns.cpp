#include "layout/footnote_columns.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <optional>
#include <utility>

#include "document/subtree_copy.h"
#include "document/tree_walk.h"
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
/// The foot of a band below any strip's last note.
constexpr double kWholeStrip = 1e15;
/// Spent nodes that a strip's document may hold beside as many live ones before it is laid out whole again.
constexpr std::size_t kSpentNodesBeforeWhole = 4096;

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

/// Lays the notes out, after `earlier` where given: the layout of the strip before, whose index of glyphs the
/// new one takes over as far as their glyphs are the same, as a view's layout does after an edit.
void lay_out_notes(FootnoteColumns& strip, LayoutEngine& engine, const StripRequest& request,
                   LayoutResult* earlier)
{
    LayoutSettings bare = engine.settings;
    bare.min_margin = 0;
    bare.margin_fraction = 0;
    bare.measure_chars = 0;
    bare.margin_y = strip.pad;
    const LayoutSettings readers = std::exchange(engine.settings, bare);
    // A band that holds every note, so that the engine keeps the lines it sets and places those of a note
    // that it laid out before again, as it does in the band of any view.
    strip.layout = engine.layout(strip.doc, {.width = strip.column_width,
                                             .base_path = request.base_path,
                                             .viewport = {.top = 0, .bottom = kWholeStrip},
                                             .earlier = earlier,
                                             .view = request.view});
    engine.settings = readers;
}

void measure_notes(FootnoteColumns& strip, const FontSet& fonts)
{
    // The strip's document holds few nodes beside its notes, so the note of a block is kept by the block's
    // id.
    const NodeIdsView blocks = strip.doc.get(strip.doc.root).children;
    constexpr std::size_t kNotANote = std::numeric_limits<std::size_t>::max();
    std::vector<std::size_t> note_of_block(strip.doc.next_id(), kNotANote);
    for (std::size_t note = 0; note < blocks.size(); ++note)
        note_of_block[blocks[note]] = note;
    for (const LayoutBox& box : strip.layout.boxes) {
        if (box.node < note_of_block.size() && note_of_block[box.node] != kNotANote) {
            OverlayNote& note = strip.notes[note_of_block[box.node]];
            note.top = note.bottom = box.y;
        }
    }
    const auto descent = static_cast<double>(-fonts.pick(FontRole::regular).descender());
    // Each glyph stands in the last note whose top is not below its baseline; as the glyphs come down the
    // notes in order, that is most often the note of the glyph before.
    const std::span<OverlayNote> notes = strip.notes;
    std::size_t last = 0;
    for (const PositionedGlyph& glyph : strip.layout.glyphs) {
        const bool same = last < notes.size() && notes[last].top <= glyph.y &&
                          (last + 1 == notes.size() || notes[last + 1].top > glyph.y);
        if (!same) {
            last = static_cast<std::size_t>(std::ranges::upper_bound(notes, glyph.y, {}, &OverlayNote::top) -
                                            notes.begin());
            if (last == 0) {
                last = notes.size();
                continue;
            }
            --last;
        }
        notes[last].bottom = std::max(notes[last].bottom, glyph.y + descent);
    }
}

/// Sets the first `count` notes in columns from the first note of each, `starts`.
void place_columns(FootnoteColumns& strip, std::size_t count, std::span<const std::size_t> starts);

/// How tall the tallest column is where the first `count` notes are set in columns from `starts`.
double tallest_column(const FootnoteColumns& strip, std::size_t count, std::span<const std::size_t> starts);

/// The room that each note takes: down to the next, or for the last to its own bottom.
std::vector<double> heights_of(std::span<const OverlayNote> notes)
{
    std::vector<double> heights;
    for (std::size_t i = 0; i < notes.size(); ++i)
        heights.push_back((i + 1 < notes.size() ? notes[i + 1].top : notes[i].bottom) - notes[i].top);
    return heights;
}

void lay_out_and_arrange(FootnoteColumns& strip, LayoutEngine& engine, const StripRequest& request,
                         LayoutResult* earlier = nullptr)
{
    plan_columns(strip, engine, request.view_width);
    lay_out_notes(strip, engine, request, earlier);
    measure_notes(strip, engine.fonts());
    // The strip of every count of notes, of which the overlay shows the most that fit.
    std::vector<double> own;
    for (const OverlayNote& note : strip.notes)
        own.push_back(note.bottom - note.top);
    const std::vector<std::vector<std::size_t>> starts =
        balance_columns_of_every_count(heights_of(strip.notes), own, strip.column_count);
    strip.strip_heights.reserve(starts.size());
    for (std::size_t count = 0; count < starts.size(); ++count)
        strip.strip_heights.push_back(tallest_column(strip, count, starts[count]));
    place_columns(strip, strip.notes.size(), starts.back());
}

/// For each note wanted, the copy of it in the earlier strip's document that stays, or `kNoNode` where it is
/// to be copied in; none where the copies kept would not keep their order. A copy stays where its note is
/// shown again after the last one kept and has not changed.
std::optional<std::vector<NodeId>> kept_copies(const FootnoteColumns& earlier, std::span<const NodeId> wanted,
                                               std::span<const NodeId> changed)
{
    const NodeIdsView blocks = earlier.doc.get(earlier.doc.root).children;
    if (blocks.size() != earlier.notes.size())
        return std::nullopt;
    std::vector<NodeId> copies(wanted.size(), kNoNode);
    std::size_t next = 0;  // The first earlier note after the last one kept.
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        if (std::ranges::find(changed, wanted[i]) != changed.end())
            continue;
        const auto from = earlier.notes.begin() + static_cast<std::ptrdiff_t>(next);
        const auto kept = std::find_if(from, earlier.notes.end(),
                                       [&](const OverlayNote& note) { return note.id == wanted[i]; });
        if (kept == earlier.notes.end())
            continue;
        next = static_cast<std::size_t>(kept - earlier.notes.begin());
        copies[i] = blocks[next++];
    }
    return copies;
}

/// Takes the notes of the strip's document that are not among `copies` out of it, counting their nodes spent.
void take_out_unkept(FootnoteColumns& strip, std::span<const NodeId> copies)
{
    const std::vector<NodeId> blocks(strip.doc.get(strip.doc.root).children.begin(),
                                     strip.doc.get(strip.doc.root).children.end());
    std::vector<NodeId> kept(copies.begin(), copies.end());
    std::ranges::sort(kept);
    for (const NodeId block : blocks) {
        if (std::ranges::binary_search(kept, block))
            continue;
        for ([[maybe_unused]] const NodeView node : TreeWalk(strip.doc, block))
            ++strip.spent_nodes;
        strip.doc.detach(block);
    }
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
    lay_out_and_arrange(strip, engine, request);
    return strip;
}

FootnoteColumns update_footnote_columns(LayoutEngine& engine, const Document& doc,
                                        std::span<const std::string> keys, const StripRequest& request,
                                        FootnoteColumns earlier, std::span<const NodeId> changed,
                                        const FootnoteIndex* notes)
{
    const std::vector<NodeId> wanted = footnotes_named(doc, keys, notes);
    const std::optional<std::vector<NodeId>> copies = kept_copies(earlier, wanted, changed);
    if (!copies || 2 * earlier.spent_nodes > earlier.doc.next_id() + kSpentNodesBeforeWhole)
        return build_footnote_columns(engine, doc, keys, request, notes);
    FootnoteColumns strip;
    strip.doc = std::move(earlier.doc);
    strip.spent_nodes = earlier.spent_nodes;
    take_out_unkept(strip, *copies);
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        strip.notes.push_back({.id = wanted[i]});
        if ((*copies)[i] == kNoNode)
            strip.doc.insert_child(strip.doc.root, i, copy_subtree(doc, wanted[i], strip.doc, kNoNode));
    }
    lay_out_and_arrange(strip, engine, request, &earlier.layout);
    return strip;
}

void arrange_columns(FootnoteColumns& strip, std::size_t count)
{
    const std::size_t shown = std::min(count, strip.notes.size());
    place_columns(strip, shown,
                  balance_columns(heights_of(std::span(strip.notes).first(shown)), strip.column_count));
}

namespace {

/// The height of column `column` of those that start at `starts`, among the first notes, `notes`.
double column_height(const FootnoteColumns& strip, std::span<const OverlayNote> notes,
                     std::span<const std::size_t> starts, std::size_t column)
{
    const std::size_t first = starts[column];
    const std::size_t end = column + 1 < starts.size() ? starts[column + 1] : notes.size();
    const double bottom =
        std::ranges::max(notes.subspan(first, end - first), {}, &OverlayNote::bottom).bottom;
    return bottom - notes[first].top + 2 * strip.pad;
}

void place_columns(FootnoteColumns& strip, std::size_t count, std::span<const std::size_t> starts)
{
    strip.shown = std::min(count, strip.notes.size());
    strip.columns.clear();
    strip.arranged_height = 0;

    const std::span<const OverlayNote> notes = std::span(strip.notes).first(strip.shown);
    for (std::size_t column = 0; column < starts.size(); ++column) {
        const double height = column_height(strip, notes, starts, column);
        const double x = strip.origin_x + static_cast<double>(column) * (strip.column_width + strip.gap);
        strip.columns.push_back({starts[column], x, notes[starts[column]].top, height});
        strip.arranged_height = std::max(strip.arranged_height, height);
    }
}

double tallest_column(const FootnoteColumns& strip, std::size_t count, std::span<const std::size_t> starts)
{
    const std::span<const OverlayNote> notes =
        std::span(strip.notes).first(std::min(count, strip.notes.size()));
    double tallest = 0;
    for (std::size_t column = 0; column < starts.size(); ++column)
        tallest = std::max(tallest, column_height(strip, notes, starts, column));
    return tallest;
}

}  // namespace

}  // namespace quorvel
