#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <span>
#include <vector>

#include "layout/layout_result.h"

// What a piece of the long column puts out is a stretch at the end of each list of the column's layout.

namespace quorvel::flow {

/// The lists of boxes that a layout holds besides its block boxes, each of which a piece adds to.
inline constexpr BoxList LayoutResult::*kBoxLists[] = {
    &LayoutResult::fold_markers, &LayoutResult::quote_bars, &LayoutResult::note_bars,
    &LayoutResult::message_bars, &LayoutResult::code_boxes, &LayoutResult::table_rules,
    &LayoutResult::cell_fills,   &LayoutResult::rules,      &LayoutResult::page_gaps,
};

inline constexpr std::vector<RoleBox> LayoutResult::*kRoleBoxLists[] = {
    &LayoutResult::message_bands, &LayoutResult::role_fills, &LayoutResult::role_rules,
    &LayoutResult::role_frames};

/// The number of a list in `kBoxLists`, or in `kRoleBoxLists`.
template <typename List, std::size_t Count>
constexpr std::size_t list_number(const List (&lists)[Count], List list)
{
    std::size_t number = 0;
    while (number < Count && lists[number] != list)
        ++number;
    return number;
}

inline constexpr std::size_t kRulesList = list_number(kBoxLists, &LayoutResult::rules);
inline constexpr std::size_t kTableRulesList = list_number(kBoxLists, &LayoutResult::table_rules);
inline constexpr std::size_t kRoleRulesList = list_number(kRoleBoxLists, &LayoutResult::role_rules);

/// How much of each list of a layout there was before a piece began: what the piece put out follows.
struct PieceStart {
    explicit PieceStart(const LayoutResult& out)
        : glyphs(out.glyphs.size()), links(out.links.size()), line_starts(out.line_starts.size()),
          kept_line_starts(out.kept_line_starts.size()), images(out.images.size()), math(out.math.size()),
          boxes(out.boxes.mark()), column_handles(out.column_handles.size()),
          node_styles(out.node_styles.size())
    {
        for (std::size_t list = 0; list < std::size(kBoxLists); ++list)
            box_lists[list] = (out.*kBoxLists[list]).size();
        for (std::size_t list = 0; list < std::size(kRoleBoxLists); ++list)
            role_box_lists[list] = (out.*kRoleBoxLists[list]).size();
    }

    std::size_t glyphs;
    std::size_t links;
    std::size_t line_starts;
    std::size_t kept_line_starts;
    std::size_t images;
    std::size_t math;
    LayoutBoxes::Mark boxes;
    std::size_t column_handles;
    std::size_t node_styles;
    std::array<std::size_t, std::size(kBoxLists)> box_lists{};
    std::array<std::size_t, std::size(kRoleBoxLists)> role_box_lists{};
};

/// How long each list of `PagedList` of a layout is.
inline std::array<std::size_t, kPagedLists> paged_list_sizes(const LayoutResult& out)
{
    return {out.line_starts.size(), out.images.size(),      out.math.size(),
            out.rules.size(),       out.table_rules.size(), out.role_rules.size()};
}

/// Where a piece that began at `start` begins in each list of boxes that a window of pages places, in the
/// order of `kWindowBoxLists`.
std::array<std::uint32_t, kWindowBoxLists> window_box_starts(const PieceStart& start);

/// A block of `size` bytes, aligned as any record is, which the pointers copied from the one answered keep.
std::shared_ptr<std::byte> shared_bytes(std::size_t size);

/// Where the glyphs and records that a piece which stands at `top` put out after `start` stand in the layout,
/// without its summary.
PieceLines piece_lines_of(const LayoutResult& out, const PieceStart& start, double top);

/// Whether a glyph after `previous` (none for the first) begins a line as the page breaks cut them: a run
/// on one baseline in one role.
inline bool begins_run(const PositionedGlyph* previous, const PositionedGlyph& glyph)
{
    return !previous || previous->y != glyph.y || previous->role != glyph.role;
}

/// How many lines and records of each kind the summary of a piece's records and `runs`, the lines of its
/// glyphs, holds.
PieceSummary::Counts summary_counts(const LayoutResult& out, const PieceLines& lines,
                                    std::span<const BaselineRun> runs);

/// Writes the summary of a piece's records and `runs`, each y from its top, into room for `summary_counts`.
void write_summary(PieceSummary& summary, const LayoutResult& out, const PieceLines& lines,
                   std::span<const BaselineRun> runs);

/// The summary of a piece's records and `runs` in a block of its own.
PieceSummary summary_of(const LayoutResult& out, const PieceLines& lines, std::span<const BaselineRun> runs);

/// Where the records that a piece added to each list of `PagedList` stand, from how long the lists were
/// before it.
std::array<ListStretch, kPagedLists> paged_stretches(const LayoutResult& out,
                                                     const std::array<std::size_t, kPagedLists>& before);

}  // namespace quorvel::flow
