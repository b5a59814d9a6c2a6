#include "layout/engine/pieces.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "layout/blocks/figure_rows.h"
#include "layout/engine/block_dispatch.h"
#include "layout/engine/caches.h"
#include "layout/engine/measured_pieces.h"
#include "layout/pages/piece_output.h"
#include "layout/piece_glyphs.h"
#include "layout/piece_tally.h"
#include "layout/ticks.h"

namespace quorvel::flow {
namespace {

/// Moves the records of a list from `first` on down to a piece's top, each y rounded to ticks first, and
/// leaves `first` where the next piece's records will begin.
template <typename Records>
void move_down(Records& records, std::size_t& first, double top)
{
    // Most pieces add to few of the lists: a table of two rows has rules and fills, and no picture.
    const std::size_t end = records.size();
    if (end == first)
        return;
    const auto write = [top](std::span<typename Records::value_type> row) {
        for (auto& record : row)
            record.y = to_ticks(record.y) + top;
    };
    // A list held in chunks makes each chunk the column's own once, not once a record.
    if constexpr (requires { records.write_rows(first, end, write); })
        records.write_rows(first, end, write);
    else
        write(std::span(records).subspan(first, end - first));
    first = end;
}

/// Makes room in the column's lists of records for as many as the column before held, and a little more, as
/// a column laid out again mostly holds as many: they are then written once, not moved each time they grow.
void make_room_as_before(LayoutResult& out, const LayoutResult* earlier)
{
    if (!earlier || earlier->piece_lines.empty())
        return;
    const auto make_room = [](auto& records, const auto& before) {
        records.reserve(records.size() + before.size() + before.size() / 8);
    };
    make_room(out.line_starts, earlier->line_starts);
    make_room(out.column_handles, earlier->column_handles);
    for (const auto list : kBoxLists)
        make_room(out.*list, earlier->*list);
    for (const auto list : kRoleBoxLists)
        make_room(out.*list, earlier->*list);
}

/// Sets what a piece laid out from 0 put out where the piece stands, but for its glyphs, which it holds
/// itself (`share_own_glyphs`), and leaves `start` where the next piece begins.
void set_piece_at(LayoutResult& out, PieceStart& start, double top)
{
    start.glyphs = out.glyphs.size();
    move_down(out.line_starts, start.line_starts, top);
    move_down(out.images, start.images, top);
    move_down(out.math, start.math, top);
    move_down(out.column_handles, start.column_handles, top);
    for (std::size_t list = 0; list < std::size(kBoxLists); ++list)
        move_down(out.*kBoxLists[list], start.box_lists[list], top);
    for (std::size_t list = 0; list < std::size(kRoleBoxLists); ++list)
        move_down(out.*kRoleBoxLists[list], start.role_box_lists[list], top);
    out.boxes.move_from(start.boxes, [top](double y) { return to_ticks(y) + top; });
    start.boxes = out.boxes.mark();
}

/// Gives the piece last put out a copy of the glyphs that it put out, laid out from 0, from the column's
/// `first` on, each y rounded to ticks from its top and each link from its first, and leaves in `runs` the
/// lines of them as the page breaks cut them, found in the same walk.
void share_own_glyphs(LayoutResult& out, std::size_t first, std::uint32_t link_base,
                      std::vector<BaselineRun>& runs)
{
    PieceLines& piece = out.piece_lines.back();
    runs.clear();
    // The top is a whole number of ticks as each y is, so that a glyph stands in the column exactly at its y
    // from the top plus the top. They are moved so where the column holds them, as they leave it once the
    // piece holds them.
    const std::span<PositionedGlyph> glyphs = std::span(out.glyphs).subspan(first);
    const PositionedGlyph* previous = nullptr;
    for (PositionedGlyph& glyph : glyphs) {
        glyph.y = to_ticks(glyph.y);
        if (glyph.link != 0)
            glyph.link = glyph.link - link_base;
        if (begins_run(previous, glyph))
            runs.push_back({glyph.y, glyph.role, static_cast<std::uint32_t>(&glyph - glyphs.data())});
        previous = &glyph;
    }
    piece.glyphs = std::make_shared<const PieceGlyphs>(glyphs);
    piece.loose_before = static_cast<std::uint32_t>(first);
    piece.link_base = link_base;
}

/// Takes the glyphs of the piece last put out, which it holds, out of the column's own, numbering its first
/// `number` among the column's.
void hold_own_glyphs(LayoutResult& out, std::uint32_t number)
{
    PieceLines& piece = out.piece_lines.back();
    out.glyphs.resize(piece.loose_before);
    piece.first_glyph = number;
}

/// Whether the flow carries anything across from the block numbered `index`, which ends at `y`, to the next.
bool carries_across(const Pass& pass, std::span<const NodeId> ids, std::size_t index, double y)
{
    if (pass.floats.any_below(y))
        return true;
    if (pass.margins && (pass.margins->left.bottom > y || pass.margins->right.bottom > y))
        return true;
    return joins_picture_row(pass.doc, ids[index]) && joins_picture_row(pass.doc, ids[index + 1]);
}

/// Leaves what the flow carries from a piece that ends at `end` for the next, which begins there: the
/// doubles end above it, and the notes in the margin, which the next piece's blocks then see above its top.
void begin_next_piece(Pass& pass, double end)
{
    pass.floats = {};
    if (pass.margins)
        for (MarginColumn* margin : {&pass.margins->left, &pass.margins->right})
            margin->bottom = std::min(margin->bottom - end, 0.0);
}

/// Sets what the flow carries beyond its last piece, which stands at `top`, where it stands.
void end_last_piece(Pass& pass, double top)
{
    pass.floats.move_down(top);
    if (pass.margins)
        for (MarginColumn* margin : {&pass.margins->left, &pass.margins->right})
            margin->bottom += top;
}

}  // namespace

bool lays_out_in_pieces(const Pass& pass, std::span<const NodeId> ids)
{
    return pass.request.pages && pass.out == pass.whole && !pass.scope.measuring && pass.scope.depth == 1 &&
           !pass.piece_top && !ids.empty() && pass.doc.has(ids.front()) &&
           pass.doc.get(ids.front()).parent == pass.doc.root;
}

double lay_out_in_pieces(Pass& pass, std::span<const NodeId> ids, Column column, double y)
{
    KeptPieces& kept = pass.caches.pieces;
    kept.begin_pass(pass, column);
    double top = to_ticks(y);
    // What the pieces hold is tallied as they are put out, from the first.
    if (pass.out->piece_lines.empty())
        pass.out->piece_tally.counted = true;
    // A piece is at least a block, and the list is written once where it stays.
    pass.out->piece_lines.reserve(pass.out->piece_lines.size() + ids.size());
    make_room_as_before(*pass.out, pass.earlier);
    PieceStart start(*pass.out);
    double within = 0;
    std::size_t first = 0;  ///< The first block of the piece at work.
    // The glyphs that the pieces before hold, which the column's own no longer do.
    std::uint32_t held = 0;
    for (const PieceLines& piece : pass.out->piece_lines)
        held += piece.glyph_count;
    const auto number = [&] { return held + static_cast<std::uint32_t>(pass.out->glyphs.size()); };
    pass.piece_top = top;
    pass.glyphs_held = held;
    std::vector<BaselineRun> runs;
    // Where the pictures that the piece at work awaits are counted from.
    std::size_t unsettled = pass.unsettled;
    MeasuredPieces measured(pass, column);
    for (std::size_t index = 0; index < ids.size(); ++index) {
        bool estimated = false;
        if (index == first) {
            measured.begin_piece(ids[index], top);
            if (const std::optional<TakenOver> taken =
                    kept.take_over(pass, ids, index, top, number(), start, measured.measures_all())) {
                held += taken->glyphs;
                pass.glyphs_held = held;
                top = taken->end;
                pass.piece_top = top;
                index += taken->blocks - 1;
                first = index + 1;
                start = PieceStart(*pass.out);
                unsettled = pass.unsettled;
                // A column that only takes its pieces over lays out no block to ask at, as the pass after F8
                // does: what it takes weighs as the steps its work is.
                pass.caches.stop.give_up_if_asked(taken->steps());
                continue;
            }
            estimated = measured.estimates(pass, ids, index, top);
        }
        within = estimated ? measured.step_over(pass, ids[index], column)
                           : lay_out_in_flow(pass, ids, index, column, within);
        const bool last = index + 1 == ids.size();
        if (!estimated && !last && carries_across(pass, ids, index, within))
            continue;
        const PieceStart began = start;
        set_piece_at(*pass.out, start, top);
        pass.out->piece_lines.push_back(piece_lines_of(*pass.out, began, top));
        const std::uint32_t first_number = held + static_cast<std::uint32_t>(began.glyphs);
        share_own_glyphs(*pass.out, began.glyphs, static_cast<std::uint32_t>(began.links), runs);
        pass.caches.set_paragraphs.hand_to_piece(pass.out->piece_lines.back().glyphs, first_number,
                                                 static_cast<std::uint32_t>(began.links));
        pass.caches.work.pieces_laid_out += estimated ? 0 : 1;
        const double height = to_ticks(within);
        if (index == first && !estimated)
            measured.learn(pass, ids[index], column, height);
        // A piece that is kept holds its summary for the pages among its records, and any other one apart;
        // one stepped over on an estimate is not kept, for the next layout to measure.
        if (estimated || index != first ||
            !kept.keep(pass, ids, index, began, top, height, runs, pass.unsettled == unsettled))
            pass.out->piece_lines.back().summary = summary_of(*pass.out, pass.out->piece_lines.back(), runs);
        tally_piece(*pass.out, window_box_starts(began));
        hold_own_glyphs(*pass.out, first_number);
        held += pass.out->piece_lines.back().glyph_count;
        pass.glyphs_held = held;
        if (last) {
            end_last_piece(pass, top);
        } else {
            begin_next_piece(pass, within);
            within = 0;
        }
        top += height;
        pass.piece_top = top;
        first = index + 1;
        start = PieceStart(*pass.out);
        unsettled = pass.unsettled;
    }
    pass.piece_top.reset();
    pass.glyphs_held = 0;
    kept.end_pass(pass);
    measured.end_pass(pass);
    return top;
}

}  // namespace quorvel::flow
