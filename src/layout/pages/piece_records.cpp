/*
 * Lays out the single block that holds a piece's records and its summary, and hands the summary
 * out as a view that shares ownership of it. The constructor sizes the block and begins the
 * lifetime of each record, leaving the values for the caller to fill.
 */
#include "layout/pages/piece_records.h"

#include <memory>
#include <new>

namespace quorvel::flow {

PieceRecords::PieceRecords(Counts counts, const PieceSummary::Counts& summary)
{
    // Whatever the caller set here is replaced, and before `starts` is called, since the block's
    // end depends on it.
    counts.summary_bytes = static_cast<std::uint32_t>(PieceSummary::size_for(summary));
    const auto at = starts(counts);
    bytes_ = shared_bytes(at[kEnd]);
    new (bytes_.get()) Counts(counts);
    // The summary's counts, before its records, which `summary()` hands out to be written.
    PieceSummary(std::shared_ptr<std::byte>(bytes_, bytes_.get() + at[kSummaryAt]), summary);
    std::uninitialized_default_construct_n(reinterpret_cast<LayoutBox*>(bytes_.get() + at[kBoxesAt]),
                                           counts.box_ends.back());
    std::uninitialized_default_construct_n(reinterpret_cast<RoleBox*>(bytes_.get() + at[kRoleBoxesAt]),
                                           counts.role_box_ends.back());
    std::uninitialized_default_construct_n(reinterpret_cast<LineStart*>(bytes_.get() + at[kLineStartsAt]),
                                           counts.line_starts);
    std::uninitialized_default_construct_n(
        reinterpret_cast<ColumnHandle*>(bytes_.get() + at[kColumnHandlesAt]), counts.column_handles);
}

PieceSummary PieceRecords::summary() const
{
    const Counts& sizes = counts();
    // A summary's size includes its counts, so zero here means there is no block.
    if (sizes.summary_bytes == 0)
        return {};
    return PieceSummary::written_at({bytes_, bytes_.get() + starts(sizes)[kSummaryAt]});
}

}  // namespace quorvel::flow
