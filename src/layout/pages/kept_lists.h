#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>

#include "layout/engine/pass.h"
#include "layout/pages/kept_pieces.h"
#include "layout/pages/piece_output.h"
#include "typeset/images/image_cache.h"

// How a kept piece's records are added to a column and counted list by list: shared by the pieces taken over
// alone and the stretches taken over as one, inline where every piece passes.

namespace quorvel::flow {

/// Adds records kept from a piece's top to the end of `records`, moved down to `top`.
template <typename Records, typename Record>
void add_moved(Records& records, std::span<const Record> kept, double top)
{
    // Each moved as it is copied: a piece adds a few records to a list, in room made for them.
    for (Record record : kept) {
        record.y += top;
        records.push_back(record);
    }
}

/// The image cache's count of changed sizes, by which a picture is known to stand as it stood.
inline std::uint64_t sizes_answered(const Pass& pass)
{
    return pass.images ? pass.images->sizes_changed() : 0;
}

/// Adds the pictures and formulas that a piece holds to the column, moved down to `top`.
inline void add_objects_moved(LayoutResult& out, const PieceObjects& objects, double top)
{
    add_moved(out.images, std::span(objects.images), top);
    add_moved(out.math, std::span(objects.math), top);
}

/// Adds the records of each list but the block boxes that a piece put out to the column, moved down to `top`:
/// a piece taken over alone does so for each, inline.
[[gnu::always_inline]] inline void add_lists_moved(LayoutResult& out, const KeptPiece& piece,
                                                   std::span<const LayoutBox> boxes, double top)
{
    const PieceRecords& records = piece.records;
    const PieceRecords::Counts& counts = records.counts();
    for (std::uint32_t lists = piece.lists_added; lists != 0; lists &= lists - 1) {
        const auto list = static_cast<std::size_t>(std::countr_zero(lists));
        if (list < std::size(kBoxLists)) {
            add_moved(out.*kBoxLists[list],
                      boxes.subspan(counts.box_ends[list], counts.box_ends[list + 1] - counts.box_ends[list]),
                      top);
            continue;
        }
        const std::size_t role_list = list - std::size(kBoxLists);
        const std::uint32_t role_from = role_list == 0 ? 0 : counts.role_box_ends[role_list - 1];
        add_moved(out.*kRoleBoxLists[role_list],
                  records.role_boxes().subspan(role_from, counts.role_box_ends[role_list] - role_from), top);
    }
    if (counts.line_starts > 0)
        add_moved(out.line_starts, records.line_starts(), top);
    if (counts.column_handles > 0)
        add_moved(out.column_handles, records.column_handles(), top);
}

/// Calls `visit` with the column's member of each list of `kListsKept`, and its number among them.
template <typename Visit>
[[gnu::always_inline]] inline void for_each_kept_list(Visit visit)
{
    std::size_t number = 0;
    for (const auto list : kBoxLists)
        visit(list, number++);
    for (const auto list : kRoleBoxLists)
        visit(list, number++);
    visit(&LayoutResult::line_starts, number++);
    visit(&LayoutResult::column_handles, number++);
    visit(&LayoutResult::images, number++);
    visit(&LayoutResult::math, number);
}

/// Where the lists of `kListsKept` after those of boxes stand among them.
constexpr std::size_t kLineStartsKept = std::size(kBoxLists) + std::size(kRoleBoxLists);
constexpr std::size_t kColumnHandlesKept = kLineStartsKept + 1;
constexpr std::size_t kImagesKept = kLineStartsKept + 2;
constexpr std::size_t kMathKept = kLineStartsKept + 3;

/// How long each list of `kListsKept` of a column was where a piece began.
inline void write_list_starts(std::array<std::uint32_t, kListsKept>& starts, const PieceStart& start)
{
    for (std::size_t list = 0; list < std::size(kBoxLists); ++list)
        starts[list] = static_cast<std::uint32_t>(start.box_lists[list]);
    for (std::size_t list = 0; list < std::size(kRoleBoxLists); ++list)
        starts[std::size(kBoxLists) + list] = static_cast<std::uint32_t>(start.role_box_lists[list]);
    starts[kLineStartsKept] = static_cast<std::uint32_t>(start.line_starts);
    starts[kColumnHandlesKept] = static_cast<std::uint32_t>(start.column_handles);
    starts[kImagesKept] = static_cast<std::uint32_t>(start.images);
    starts[kMathKept] = static_cast<std::uint32_t>(start.math);
}

}  // namespace quorvel::flow
