#include "layout/text/repeated_runs.h"

#include <algorithm>
#include <functional>
#include <iterator>

#include "foundation/text.h"

namespace quorvel::flow {
namespace {

/// A paragraph of fewer runs is broken again past an edit as it is: its runs are read quickly enough.
constexpr std::size_t kFewestRuns = 1024;
/// The longest period looked for, in runs.
constexpr std::size_t kLongestPeriod = 8;
/// A stretch of fewer runs that repeat is not kept past an edit: breaking its lines again is quick.
constexpr std::size_t kFewestRepeatedRuns = 64;
/// The most stretches kept past edits.
constexpr std::size_t kMostStretches = 32;

/// Whether a run may end a line within it: a run of running text that holds a space.
bool breaks_within(const InlineSpan& span)
{
    if (!is_running_text(span.kind))
        return false;
    const SpanText& text = span.text;
    for (std::size_t piece = 0; piece < text.piece_count(); ++piece)
        if (contains(text.piece(piece), ' '))
            return true;
    return false;
}

/// The first run from which the runs up to the end of `spans` are each alike the one `period` after.
std::size_t repeats_from(InlineSpansView spans, std::size_t period)
{
    std::size_t from = spans.size() - period;
    while (from > 0 && spans[from - 1] == spans[from - 1 + period])
        --from;
    return from;
}

}  // namespace

std::optional<RunRepeats> run_repeats_at_end(InlineSpansView spans)
{
    if (spans.size() < kFewestRuns)
        return std::nullopt;
    std::optional<RunRepeats> best;
    for (std::size_t period = 1; period <= kLongestPeriod; ++period) {
        // A multiple of a period found repeats about as far, and is not read through again.
        if (best && period % best->period == 0)
            continue;
        const std::size_t from = repeats_from(spans, period);
        if (spans.size() - from < kFewestRuns || (best && from >= best->from))
            continue;
        const InlineSpansView one_period = spans.subspan(from, period);
        if (std::ranges::none_of(one_period, breaks_within))
            continue;
        best = RunRepeats{.from = from, .end = spans.size(), .period = period};
    }
    return best;
}

std::vector<RunRepeats> run_repeats_after(std::span<const RunRepeats> before, const RunsEdit& edit)
{
    // The runs before the one the edit began in are those they were; so are those from the one it ended in,
    // which is alike the one before it only where the edit ended at its start, moved on among the runs.
    const std::size_t written = edit.start.span;
    const std::size_t unchanged = edit.end_before.span + (edit.end_before.byte > 0 ? 1 : 0);
    const std::ptrdiff_t moved =
        static_cast<std::ptrdiff_t>(edit.end.span) - static_cast<std::ptrdiff_t>(edit.end_before.span);
    std::vector<RunRepeats> after;
    const auto keep = [&after](RunRepeats runs) {
        if (runs.end >= runs.from + kFewestRepeatedRuns)
            after.push_back(runs);
    };
    for (const RunRepeats& runs : before) {
        keep({.from = runs.from, .end = std::min(runs.end, written), .period = runs.period});
        const std::size_t from = std::max(runs.from, unchanged);
        if (from < runs.end)
            keep({.from = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(from) + moved),
                  .end = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(runs.end) + moved),
                  .period = runs.period});
    }
    // Letters typed all over a paragraph leave many stretches; the longest are kept.
    if (after.size() > kMostStretches) {
        std::ranges::nth_element(after, after.begin() + kMostStretches, std::ranges::greater{},
                                 [](const RunRepeats& runs) { return runs.end - runs.from; });
        after.resize(kMostStretches);
        std::ranges::sort(after, {}, &RunRepeats::from);
    }
    return after;
}

std::optional<LinesTaken> RepeatedRuns::take(LineTable& table, std::size_t next, const TextPlace& place,
                                             double depth) const
{
    const LineTable::Lines& lines = earlier_.lines;
    const auto holder = std::ranges::upper_bound(stretches_, std::size_t{place.span}, {}, &RunRepeats::from);
    if (holder == stretches_.begin() || place.span >= std::prev(holder)->end)
        return std::nullopt;
    const RunRepeats& runs = *std::prev(holder);
    const std::optional<std::size_t> at_depth = earlier_line_at_depth(lines, depth);
    if (!at_depth || *at_depth + 1 >= lines.size())
        return std::nullopt;
    const std::size_t model = *at_depth;
    const LineTable::Entry head = lines[model];
    const std::ptrdiff_t runs_moved =
        static_cast<std::ptrdiff_t>(edit_.end.span) - static_cast<std::ptrdiff_t>(edit_.end_before.span);
    const std::ptrdiff_t head_run = static_cast<std::ptrdiff_t>(head.place.span) + runs_moved;
    const std::ptrdiff_t apart = static_cast<std::ptrdiff_t>(place.span) - head_run;
    const auto period = static_cast<std::ptrdiff_t>(runs.period);
    if (head_run < static_cast<std::ptrdiff_t>(runs.from) || apart % period != 0 ||
        head.place.offset != place.offset || head.place.byte != place.byte)
        return std::nullopt;
    const LineTable::Shift shift{
        .chars = static_cast<std::ptrdiff_t>(next) - static_cast<std::ptrdiff_t>(head.first),
        .spans = static_cast<std::ptrdiff_t>(place.span) - static_cast<std::ptrdiff_t>(head.place.span)};
    // The lines taken are those whose breaking, on both sides, reads only runs that repeat: up to a little
    // past the start of the line after each.
    const auto end = static_cast<std::ptrdiff_t>(runs.end);
    const auto read = static_cast<std::ptrdiff_t>(read_past(runs));
    const std::size_t past = lines.partition_point([&](const LineTable::Entry& entry) {
        const auto run = static_cast<std::ptrdiff_t>(entry.place.span);
        return std::max(run + runs_moved, run + shift.spans) + read > end;
    });
    if (past < model + 3)
        return std::nullopt;
    const std::size_t count = past - 1 - model;
    table.lines.append_moved(lines, model, model + count, shift);
    const LineTable::Entry after = LineTable::LineMoves::moved(lines[model + count], shift);
    return LinesTaken{.next = after.first, .place = after.place, .depth = after.top};
}

}  // namespace quorvel::flow
