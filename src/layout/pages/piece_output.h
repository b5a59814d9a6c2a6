#pragma once

#include <array>
#include <cstddef>
#include <iterator>
#include <vector>

#include "layout/layout_result.h"

// What a piece of the long column puts out is a stretch at the end of each list of the column's layout.

namespace quorvel::flow {

/// The lists of boxes that a layout holds besides its block boxes, each of which a piece adds to.
inline constexpr std::vector<LayoutBox> LayoutResult::*kBoxLists[] = {
    &LayoutResult::fold_markers, &LayoutResult::quote_bars, &LayoutResult::note_bars,
    &LayoutResult::message_bars, &LayoutResult::code_boxes, &LayoutResult::table_rules,
    &LayoutResult::cell_fills,   &LayoutResult::rules,      &LayoutResult::page_gaps,
};

inline constexpr std::vector<RoleBox> LayoutResult::*kRoleBoxLists[] = {
    &LayoutResult::message_bands, &LayoutResult::role_fills, &LayoutResult::role_rules,
    &LayoutResult::role_frames};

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

}  // namespace quorvel::flow
