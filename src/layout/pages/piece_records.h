#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>

#include "layout/layout_result.h"
#include "layout/pages/piece_output.h"
#include "layout/pages/raw_records.h"

// The store of what a kept piece of the pages' column put out besides its glyphs: every list in one block of
// memory, the counts first, then the records of each list, then the piece's summary for the pages.

namespace quorvel::flow {

/// The records a piece put out but its glyphs, each y from the piece's top, and its summary for the pages, in
/// one block of memory sized to them: a view keeps one for every piece of its column, most of them a few
/// boxes.
class PieceRecords {
public:
    /// Where each list ends: the block boxes, then those of each list of `kBoxLists` in turn, the role boxes
    /// of each list of `kRoleBoxLists`, and then the others' sizes.
    struct Counts {
        std::array<std::uint32_t, std::size(kBoxLists) + 1> box_ends{};
        std::array<std::uint32_t, std::size(kRoleBoxLists)> role_box_ends{};
        std::uint32_t line_starts = 0;
        std::uint32_t column_handles = 0;
        std::uint32_t tables = 0;  ///< Within the piece: a count alone, as nothing asks which.
        std::uint32_t summary_bytes = 0;
    };

    PieceRecords() = default;
    /// Room for as many records as `counts` says, and for a summary of as many as `summary` says, each to be
    /// written before it is read.
    PieceRecords(Counts counts, const PieceSummary::Counts& summary);

    const Counts& counts() const;
    std::span<LayoutBox> boxes() { return list<LayoutBox>(kBoxesAt); }
    std::span<RoleBox> role_boxes() { return list<RoleBox>(kRoleBoxesAt); }
    std::span<LineStart> line_starts() { return list<LineStart>(kLineStartsAt); }
    std::span<ColumnHandle> column_handles() { return list<ColumnHandle>(kColumnHandlesAt); }
    std::span<const LayoutBox> boxes() const { return const_cast<PieceRecords&>(*this).boxes(); }
    std::span<const RoleBox> role_boxes() const { return const_cast<PieceRecords&>(*this).role_boxes(); }
    std::span<const LineStart> line_starts() const { return const_cast<PieceRecords&>(*this).line_starts(); }
    std::span<const ColumnHandle> column_handles() const
    {
        return const_cast<PieceRecords&>(*this).column_handles();
    }
    /// Which shares the block of the records.
    PieceSummary summary() const;

    /// Reads the counts, and the count of owners that each copy of the summary adds to, ahead of their use,
    /// so that the memory that holds them comes in.
    void read_counts_ahead() const;
    /// Reads the records of the lists that `lists` names ahead of their use, as `read_counts_ahead`: those of
    /// `kBoxLists` and of `kRoleBoxLists` in a bit each, as `KeptPiece::lists_added` has them, and the line
    /// starts and column handles wherever there are some.
    void read_lists_ahead(std::uint32_t lists) const;

private:
    enum List : std::size_t { kBoxesAt, kRoleBoxesAt, kLineStartsAt, kColumnHandlesAt, kSummaryAt, kEnd };

    template <typename Record>
    std::span<Record> list(List which)
    {
        if (!bytes_)
            return {};
        const Counts& sizes = counts();
        const std::array<std::size_t, kSummaryAt> lengths{sizes.box_ends.back(), sizes.role_box_ends.back(),
                                                          sizes.line_starts, sizes.column_handles};
        return {std::launder(reinterpret_cast<Record*>(bytes_.get() + starts(sizes)[which])), lengths[which]};
    }

    /// The byte at which each list begins, after the counts; the last is the end.
    static std::array<std::size_t, kEnd + 1> starts(const Counts& counts);

    std::shared_ptr<std::byte> bytes_;
};

// What a pass reads of every piece it takes over, here to be inlined where it is read.

inline const PieceRecords::Counts& PieceRecords::counts() const
{
    static constexpr Counts kNone{};
    return bytes_ ? *std::launder(reinterpret_cast<const Counts*>(bytes_.get())) : kNone;
}

inline std::array<std::size_t, PieceRecords::kEnd + 1> PieceRecords::starts(const Counts& counts)
{
    std::array<std::size_t, kEnd + 1> at{};
    at[kBoxesAt] = aligned<LayoutBox>(sizeof(Counts));
    at[kRoleBoxesAt] = aligned<RoleBox>(at[kBoxesAt] + counts.box_ends.back() * sizeof(LayoutBox));
    at[kLineStartsAt] = aligned<LineStart>(at[kRoleBoxesAt] + counts.role_box_ends.back() * sizeof(RoleBox));
    at[kColumnHandlesAt] = aligned<ColumnHandle>(at[kLineStartsAt] + counts.line_starts * sizeof(LineStart));
    at[kSummaryAt] = aligned<double>(at[kColumnHandlesAt] + counts.column_handles * sizeof(ColumnHandle));
    at[kEnd] = at[kSummaryAt] + counts.summary_bytes;
    return at;
}

inline void PieceRecords::read_counts_ahead() const
{
    if (!bytes_)
        return;
    read_in(bytes_.use_count());
    read_in(counts().box_ends.front());
    read_in(counts().summary_bytes);
}

inline void PieceRecords::read_lists_ahead(std::uint32_t lists) const
{
    if (!bytes_)
        return;
    const Counts& sizes = counts();
    const auto at = starts(sizes);
    const auto read_ahead = [&](std::size_t first, std::size_t end) {
        // A byte of each line of memory that they lie in: most lists of a piece hold a record or a few.
        constexpr std::size_t kLine = 64;
        if (end == first)
            return;
        for (std::size_t at = first; at < end; at += kLine)
            read_in(bytes_.get()[at]);
        read_in(bytes_.get()[end - 1]);
    };
    for (; lists != 0; lists &= lists - 1) {
        const auto list = static_cast<std::size_t>(std::countr_zero(lists));
        if (list < std::size(kBoxLists)) {
            read_ahead(at[kBoxesAt] + sizes.box_ends[list] * sizeof(LayoutBox),
                       at[kBoxesAt] + sizes.box_ends[list + 1] * sizeof(LayoutBox));
            continue;
        }
        const std::size_t role_list = list - std::size(kBoxLists);
        const std::uint32_t from = role_list == 0 ? 0 : sizes.role_box_ends[role_list - 1];
        read_ahead(at[kRoleBoxesAt] + from * sizeof(RoleBox),
                   at[kRoleBoxesAt] + sizes.role_box_ends[role_list] * sizeof(RoleBox));
    }
    read_ahead(at[kLineStartsAt], at[kLineStartsAt] + sizes.line_starts * sizeof(LineStart));
    read_ahead(at[kColumnHandlesAt], at[kColumnHandlesAt] + sizes.column_handles * sizeof(ColumnHandle));
}

}  // namespace quorvel::flow
