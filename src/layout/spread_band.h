#pragma once

#include <cstddef>
#include <iterator>
#include <vector>

#include "layout/layout_result.h"

// What the pages and a window of them share of how a box stands on the pages' y.

namespace quorvel {

/// The lists of boxes that the pages cut where a page ends, and that a window of pages takes where they
/// reach its spreads.
inline constexpr BoxList LayoutResult::*kPagedBoxLists[] = {
    &LayoutResult::fold_markers, &LayoutResult::quote_bars, &LayoutResult::note_bars,
    &LayoutResult::message_bars, &LayoutResult::code_boxes, &LayoutResult::table_rules,
    &LayoutResult::cell_fills,   &LayoutResult::rules,
};

inline constexpr std::vector<RoleBox> LayoutResult::*kPagedRoleBoxLists[] = {
    &LayoutResult::message_bands, &LayoutResult::role_fills, &LayoutResult::role_rules,
    &LayoutResult::role_frames};

static_assert(std::size(kPagedBoxLists) + std::size(kPagedRoleBoxLists) + 1 == kWindowBoxLists);
static_assert(kPagedBoxLists[5] == &LayoutResult::table_rules && kPagedBoxLists[7] == &LayoutResult::rules &&
                  kPagedRoleBoxLists[2] == &LayoutResult::role_rules,
              "the lists whose starts `box_start` reads from a piece's stretches");

/// Calls `visit(records, number)` with each list of boxes that a window places and its number among them,
/// in the order of `kWindowBoxLists`.
template <typename Result, typename Visit>
void for_each_window_box_list(Result& column, Visit visit)
{
    std::size_t number = 0;
    for (const auto list : kPagedBoxLists)
        visit(column.*list, number++);
    for (const auto list : kPagedRoleBoxLists)
        visit(column.*list, number++);
    visit(column.column_handles, number);
}

/// A band of the pages' y, its top in it and its bottom not.
struct SpreadBand {
    double top = 0;
    double bottom = 0;

    bool holds(double y) const { return top <= y && y < bottom; }

    /// Whether a box reaches into the band; one of no height stands where it begins.
    template <typename Box>
    bool reached_by(const Box& box) const
    {
        return box.h > 0 ? box.y < bottom && box.y + box.h > top : holds(box.y);
    }
};

}  // namespace quorvel
