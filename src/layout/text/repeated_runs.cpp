#include "layout/text/repeated_runs.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <limits>

#include "foundation/text.h"
#include "layout/text/inline_objects.h"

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

/// Tells whether two runs break lines alike: equal runs do, and so do two formulas of one shape that differ
/// in their sources alone, as each is read as one character of its box's width and room above and below.
class RunsAlike {
public:
    RunsAlike(Pass& pass, InlineSpansView spans) : spans_(spans), shapes_(spans.size(), kNoShape)
    {
        std::vector<Shape> known;
        for (std::size_t index = 0; index < spans.size(); ++index) {
            const std::optional<Shape> shape = shape_of(pass, spans[index]);
            if (!shape)
                continue;
            // A paragraph holds formulas of a few shapes.
            const auto same = std::ranges::find(known, *shape);
            if (same != known.end()) {
                shapes_[index] = static_cast<std::uint32_t>(same - known.begin());
            } else if (known.size() < kMostShapes) {
                shapes_[index] = static_cast<std::uint32_t>(known.size());
                known.push_back(*shape);
            }
        }
    }

    bool operator()(std::size_t left, std::size_t right) const
    {
        if (shapes_[left] != shapes_[right])
            return false;
        return shapes_[left] != kNoShape || spans_[left] == spans_[right];
    }

private:
    /// What the lines read of a formula that holds nothing but its source: its box's size, in its font.
    struct Shape {
        FormulaSize size;
        InlineRole role = InlineRole::Normal;
        Marks marks = 0;
        bool display = false;

        bool operator==(const Shape& other) const
        {
            return size.width == other.size.width && size.height == other.size.height &&
                   size.depth == other.size.depth && role == other.role && marks == other.marks &&
                   display == other.display;
        }
    };

    /// The shape of a formula with a box that holds nothing but its source; nothing for any other run.
    static std::optional<Shape> shape_of(Pass& pass, const InlineSpan& span)
    {
        if (span.kind != InlineKind::Math || span.width != 0 || span.height != 0 || !holds_its_mark(span) ||
            !span.href().empty() || !span.rel().empty() || !span.datetime().empty() || !span.alt().empty() ||
            span.target() != kNoNode)
            return std::nullopt;
        const std::optional<FormulaSize> size = formula_size(pass, span);
        if (!size)
            return std::nullopt;
        return Shape{.size = *size, .role = span.role, .marks = span.marks, .display = span.display};
    }

    /// Whether a formula's text is the mark that stands for an object, as every reader gives it, or none.
    static bool holds_its_mark(const InlineSpan& span)
    {
        return span.text.empty() || span.text == kObjectReplacement;
    }

    /// The shape of a run that has none, or of a formula of one of too many to tell apart.
    static constexpr std::uint32_t kNoShape = std::numeric_limits<std::uint32_t>::max();
    /// The most shapes told apart; formulas of others are alike only where they are equal.
    static constexpr std::size_t kMostShapes = 64;

    InlineSpansView spans_;
    std::vector<std::uint32_t> shapes_;  ///< Of each run, by its number among the shapes found.
};

/// The stretches, rising, in which each run is alike the one `period` after it, with the period's runs after
/// the last such, of at least as many runs as are worth keeping, and each of whose periods may end a line.
std::vector<RunRepeats> stretches_of_period(InlineSpansView spans, const RunsAlike& alike, std::size_t period)
{
    std::vector<RunRepeats> found;
    const auto keep = [&](std::size_t from, std::size_t end) {
        if (end < from + kFewestRepeatedRuns)
            return;
        if (std::ranges::none_of(spans.subspan(from, period), breaks_within))
            return;
        found.push_back({.from = from, .end = end, .period = period});
    };
    std::size_t from = 0;
    for (std::size_t index = 0; index + period < spans.size(); ++index) {
        if (alike(index, index + period))
            continue;
        keep(from, index + period);
        from = index + 1;
    }
    keep(from, spans.size());
    return found;
}

/// Keeps the longest stretches, at most `kMostStretches`, rising.
void keep_longest(std::vector<RunRepeats>& stretches)
{
    if (stretches.size() <= kMostStretches)
        return;
    std::ranges::nth_element(stretches, stretches.begin() + kMostStretches, std::ranges::greater{},
                             [](const RunRepeats& runs) { return runs.end - runs.from; });
    stretches.resize(kMostStretches);
    std::ranges::sort(stretches, {}, &RunRepeats::from);
}

}  // namespace

std::vector<RunRepeats> run_repeats_of(Pass& pass, InlineSpansView spans)
{
    if (spans.size() < kFewestRuns)
        return {};
    const RunsAlike alike(pass, spans);
    // Each run is taken by the shortest period that repeats across it; a multiple of a period found repeats
    // where it does, and is not read through again.
    std::vector<RunRepeats> kept;
    std::vector<std::size_t> periods;
    for (std::size_t period = 1; period <= kLongestPeriod; ++period) {
        if (std::ranges::any_of(periods, [&](std::size_t shorter) { return period % shorter == 0; }))
            continue;
        const std::vector<RunRepeats> found = stretches_of_period(spans, alike, period);
        if (found.empty())
            continue;
        periods.push_back(period);
        for (const RunRepeats& runs : found) {
            const bool overlaps = std::ranges::any_of(kept, [&](const RunRepeats& other) {
                return runs.from < other.end && other.from < runs.end;
            });
            if (!overlaps)
                kept.push_back(runs);
        }
    }
    std::ranges::sort(kept, {}, &RunRepeats::from);
    keep_longest(kept);
    return kept;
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
    keep_longest(after);
    return after;
}

const RunRepeats* RepeatedRuns::stretch_holding(std::size_t span) const
{
    const auto holder = std::ranges::upper_bound(stretches_, span, {}, &RunRepeats::from);
    if (holder == stretches_.begin() || span >= std::prev(holder)->end)
        return nullptr;
    return &*std::prev(holder);
}

std::optional<LinesTaken> RepeatedRuns::take(LineTable& table, std::size_t next, const TextPlace& place,
                                             double depth) const
{
    const RunRepeats* runs = stretch_holding(place.span);
    if (!runs)
        return std::nullopt;
    const LineTable::Lines& lines = earlier_.lines;
    const std::optional<std::size_t> at_depth = earlier_line_at_depth(lines, depth);
    if (!at_depth || *at_depth + 1 >= lines.size())
        return std::nullopt;
    const std::size_t model = *at_depth;
    const LineTable::Entry head = lines[model];
    const std::ptrdiff_t head_run = static_cast<std::ptrdiff_t>(head.place.span) + runs_moved();
    const std::ptrdiff_t apart = static_cast<std::ptrdiff_t>(place.span) - head_run;
    if (head_run < static_cast<std::ptrdiff_t>(runs->from) ||
        apart % static_cast<std::ptrdiff_t>(runs->period) != 0 || head.place.offset != place.offset ||
        head.place.byte != place.byte)
        return take_out_of_phase(table, *runs, model, next, place);
    const LineTable::Shift shift{
        .chars = static_cast<std::ptrdiff_t>(next) - static_cast<std::ptrdiff_t>(head.first),
        .spans = static_cast<std::ptrdiff_t>(place.span) - static_cast<std::ptrdiff_t>(head.place.span)};
    return take_from(table, *runs, model, shift);
}

std::optional<LinesTaken> RepeatedRuns::take_from(LineTable& table, const RunRepeats& runs, std::size_t model,
                                                  const LineTable::Shift& shift) const
{
    const LineTable::Lines& lines = earlier_.lines;
    // The lines taken are those whose breaking, on both sides, reads only runs that repeat: up to a little
    // past the start of the line after each.
    const std::ptrdiff_t moved = runs_moved();
    const auto end = static_cast<std::ptrdiff_t>(runs.end);
    const auto read = static_cast<std::ptrdiff_t>(read_past(runs));
    const std::size_t past = lines.partition_point([&](const LineTable::Entry& entry) {
        const auto run = static_cast<std::ptrdiff_t>(entry.place.span);
        return std::max(run + moved, run + shift.spans) + read > end;
    });
    if (past < model + 3)
        return std::nullopt;
    const std::size_t count = past - 1 - model;
    table.lines.append_moved(lines, model, model + count, shift);
    const LineTable::Entry after = LineTable::LineMoves::moved(lines[model + count], shift);
    return LinesTaken{.next = after.first, .place = after.place, .depth = after.top};
}

std::optional<LinesTaken> RepeatedRuns::take_out_of_phase(LineTable& table, const RunRepeats& runs,
                                                          std::size_t model, std::size_t next,
                                                          const TextPlace& place) const
{
    const LineTable::Lines& lines = earlier_.lines;
    const auto period = static_cast<std::ptrdiff_t>(runs.period);
    const std::ptrdiff_t moved = runs_moved();
    // The earlier line a few after the one at the depth that begins at the line's place in the period.
    std::optional<std::size_t> found;
    for (std::size_t line = model + 1; line < std::min(lines.size(), model + 1 + kLinesAway); ++line) {
        const LineTable::Entry head = lines[line];
        const std::ptrdiff_t apart =
            static_cast<std::ptrdiff_t>(place.span) - (static_cast<std::ptrdiff_t>(head.place.span) + moved);
        if (apart % period == 0 && head.place.offset == place.offset && head.place.byte == place.byte) {
            found = line;
            break;
        }
    }
    if (!found || lines[model].place.span <= edit_.end_before.span ||
        static_cast<std::ptrdiff_t>(lines[model].place.span) + moved < static_cast<std::ptrdiff_t>(runs.from))
        return std::nullopt;
    const std::size_t donor = *found;
    const LineTable::Entry head = lines[donor];
    const LineTable::Shift shift{
        .chars = static_cast<std::ptrdiff_t>(next) - static_cast<std::ptrdiff_t>(head.first),
        .spans = static_cast<std::ptrdiff_t>(place.span) - static_cast<std::ptrdiff_t>(head.place.span)};
    const auto end = static_cast<std::ptrdiff_t>(runs.end);
    const auto read = static_cast<std::ptrdiff_t>(read_past(runs));
    const std::size_t past = lines.partition_point([&](const LineTable::Entry& entry) {
        const auto run = static_cast<std::ptrdiff_t>(entry.place.span);
        return std::max(run + moved, run + shift.spans) + read > end;
    });
    const auto runs_held = [](const LineTable::Entry& line, const LineTable::Entry& after) {
        return static_cast<std::ptrdiff_t>(after.place.span) - static_cast<std::ptrdiff_t>(line.place.span) +
               (after.place.offset > 0 ? 1 : 0);
    };
    // Each line taken begins where the one `donor - model` after it did and stands where the one at its depth
    // did: both hold a run of every place of the period, so their formulas reach as far, and neither begins
    // with a line's end, which would add no depth.
    const std::size_t before = table.lines.size();
    LineTable::Entry depth_line = lines[model];
    LineTable::Entry start_line = head;
    std::size_t count = 0;
    for (; donor + count + 1 < past; ++count) {
        const LineTable::Entry depth_after = lines[model + count + 1];
        const LineTable::Entry start_after = lines[donor + count + 1];
        if (runs_held(depth_line, depth_after) < period || runs_held(start_line, start_after) < period ||
            !(depth_after.top > depth_line.top) || !(start_after.top > start_line.top) ||
            depth_line.above != start_line.above)
            break;
        LineTable::Entry taken = LineTable::LineMoves::moved(start_line, shift);
        taken.top = depth_line.top;
        table.lines.push_back(taken);
        depth_line = depth_after;
        start_line = start_after;
    }
    if (count < 2) {
        table.lines.keep_first(before);
        return std::nullopt;
    }
    const LineTable::Entry after = LineTable::LineMoves::moved(start_line, shift);
    return LinesTaken{.next = after.first, .place = after.place, .depth = depth_line.top};
}

}  // namespace quorvel::flow
