/*
 * Defines how a piece's summary lies in raw memory: its counts first, then the runs, line starts,
 * pictures, formulas and the marks across. `starts` derives each place from the counts alone, so
 * sizing, building and reading agree without stored offsets. A caller asks `size_for`, provides a
 * block of that size and constructs the summary there, and `written_at` later takes up the same
 * block without touching it.
 */
#include <memory>
#include <new>
#include <type_traits>

#include "layout/layout_result.h"

namespace quorvel {
namespace {

// Lets a summary be copied byte by byte, with no constructor or destructor to run for its records.
static_assert(std::is_trivially_copyable_v<PieceSummary::Counts> &&
              std::is_trivially_copyable_v<BaselineRun> &&
              std::is_trivially_copyable_v<PieceSummary::Picture> &&
              std::is_trivially_copyable_v<PieceSummary::Formula> &&
              std::is_trivially_copyable_v<PieceSummary::Across>);

/// Every record of a summary is aligned as a double is, so that one written anew at any such byte reads as
/// the one it was copied from.
constexpr std::size_t kAlign = alignof(double);
static_assert(alignof(PieceSummary::Counts) <= kAlign && alignof(BaselineRun) <= kAlign &&
              alignof(PieceSummary::Picture) <= kAlign && alignof(PieceSummary::Formula) <= kAlign &&
              alignof(PieceSummary::Across) <= kAlign);

constexpr std::size_t aligned(std::size_t at)
{
    // Rounds up to the next multiple: with an alignment of 8, 20 becomes 24 and 24 stays.
    return (at + kAlign - 1) / kAlign * kAlign;
}

}  // namespace

std::array<std::size_t, PieceSummary::kEnd + 1> PieceSummary::starts(const Counts& counts)
{
    std::array<std::size_t, kEnd + 1> at{};
    at[kRunsAt] = aligned(sizeof(Counts));
    at[kLineStartsAt] = aligned(at[kRunsAt] + counts.runs * sizeof(BaselineRun));
    at[kPicturesAt] = aligned(at[kLineStartsAt] + counts.line_starts * sizeof(double));
    at[kFormulasAt] = aligned(at[kPicturesAt] + counts.pictures * sizeof(Picture));
    at[kRulesAt] = aligned(at[kFormulasAt] + counts.formulas * sizeof(Formula));
    // The kinds follow one another with no rounding between them, as they are records of one type.
    // Counts of 2, 0 and 1 put the second and third kinds at the same byte, two records on.
    for (std::size_t kind = 0; kind < counts.across.size(); ++kind)
        at[kRulesAt + kind + 1] = at[kRulesAt + kind] + counts.across[kind] * sizeof(Across);
    return at;
}

std::size_t PieceSummary::size_for(const Counts& counts)
{
    // The end is rounded too, so the size is a multiple of the alignment.
    return aligned(starts(counts)[kEnd]);
}

PieceSummary::PieceSummary(std::shared_ptr<std::byte> at, const Counts& counts) : bytes_(std::move(at))
{
    // The block must be aligned for the records and hold `size_for` bytes, neither of which is
    // checked here.
    new (bytes_.get()) Counts(counts);
    const auto lists = starts(counts);
    std::uninitialized_default_construct_n(reinterpret_cast<BaselineRun*>(bytes_.get() + lists[kRunsAt]),
                                           counts.runs);
    std::uninitialized_default_construct_n(reinterpret_cast<double*>(bytes_.get() + lists[kLineStartsAt]),
                                           counts.line_starts);
    std::uninitialized_default_construct_n(reinterpret_cast<Picture*>(bytes_.get() + lists[kPicturesAt]),
                                           counts.pictures);
    std::uninitialized_default_construct_n(reinterpret_cast<Formula*>(bytes_.get() + lists[kFormulasAt]),
                                           counts.formulas);
    for (std::size_t kind = 0; kind < counts.across.size(); ++kind)
        std::uninitialized_default_construct_n(
            reinterpret_cast<Across*>(bytes_.get() + lists[kRulesAt + kind]), counts.across[kind]);
}

PieceSummary PieceSummary::written_at(std::shared_ptr<std::byte> at)
{
    // The block must already hold a summary that was built there, since its counts are read as
    // they stand.
    PieceSummary summary;
    summary.bytes_ = std::move(at);
    return summary;
}

const PieceSummary::Counts& PieceSummary::counts() const
{
    // Static, so that the reference answered for a summary without a block outlives the call.
    static constexpr Counts kNone{};
    return bytes_ ? *std::launder(reinterpret_cast<const Counts*>(bytes_.get())) : kNone;
}

}  // namespace quorvel
