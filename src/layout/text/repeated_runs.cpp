#include "layout/text/repeated_runs.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "layout/text/taken_lines.h"

namespace quorvel::flow {
namespace {

/// Follows lines one after another while each stands steadily after the one before it: on the grid of
/// depths, one step below it, the same for all, reaching as far above the font, and holding `period` runs or
/// more up to the next.
class SteadyWalk {
public:
    explicit SteadyWalk(std::size_t period) : period_(period) {}

    /// Whether `line` goes on steadily, and if so goes on to it.
    bool go_on(const LineTable::Entry& line)
    {
        const std::optional<double> rise = rise_to(line);
        if (!rise)
            return false;
        step_ = last_ ? rise : step_;
        go_to(line);
        return true;
    }
    /// The same of the lines of a run of the table, from `head`, moved by `shift`, on to its end, `count` in
    /// all, from what they sum to: they lie on the grid where its first and last do, moved, as they rise.
    bool go_on(const LineTable::LineRunSum& sum, const LineTable::Shift& shift, const LineTable::Entry& head,
               std::size_t count)
    {
        using Steady = LineTable::SteadyRun;
        const Steady& depths = sum.depths;
        const LineTable::Entry tail = LineTable::LineMoves::moved(sum.even.last, shift);
        if (!depths.steady || depths.fewest_runs < period_ || !Steady::on_grid(shift.depth) ||
            !Steady::on_grid(tail.top))
            return false;
        const std::optional<double> rise = rise_to(head);
        if (!rise)
            return false;
        std::optional<double> step = last_ ? rise : step_;
        if (count >= 2) {
            if (step ? depths.step != *step : !(depths.step > 0))
                return false;
            step = depths.step;
        }
        step_ = step;
        go_to(head);
        last_ = tail;
        return true;
    }

private:
    /// How far `line` stands below the last line, where it goes on steadily; 0 for the first.
    std::optional<double> rise_to(const LineTable::Entry& line) const
    {
        if (!LineTable::SteadyRun::on_grid(line.top))
            return std::nullopt;
        if (!last_)
            return 0.0;
        const double rise = line.top - last_->top;
        if ((step_ ? rise != *step_ : !(rise > 0)) || line.above != above_ ||
            LineTable::SteadyRun::runs_held(*last_, line) < period_)
            return std::nullopt;
        return rise;
    }
    void go_to(const LineTable::Entry& line)
    {
        if (!last_)
            above_ = line.above;
        last_ = line;
    }

    std::size_t period_;
    std::optional<LineTable::Entry> last_;
    std::optional<double> step_;
    double above_ = 0;
};

}  // namespace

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
    // Where a line begins is told by the line before it too, as by the space at its start that that line
    // ended at, or had no room for where its words were cut to fit: so the earlier line begins a whole period
    // into the stretch, the runs before it alike those before the line, as lines taken out of phase do. One
    // that begins at the stretch's first run, after a word cut to fit a narrow line, was found to begin
    // otherwise than a fresh breaking puts the line.
    if (head_run < static_cast<std::ptrdiff_t>(runs->from + runs->period) ||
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
    std::size_t count = past - 1 - model;
    // Where a formula reaches otherwise than most at its place, on either side, the lines are taken up to
    // the first whose formulas reach otherwise than the earlier line's.
    const std::ptrdiff_t first_run =
        static_cast<std::ptrdiff_t>(lines[model].place.span) + std::min(moved, shift.spans);
    const std::ptrdiff_t end_run =
        static_cast<std::ptrdiff_t>(lines[past - 1].place.span) + std::max(moved, shift.spans) + 1;
    if (holds_unusual(static_cast<std::size_t>(first_run), static_cast<std::size_t>(end_run))) {
        count = lines_reaching_alike(runs, model, past, shift.spans);
        if (count < 2)
            return std::nullopt;
    }
    table.lines.append_moved(lines, model, model + count, shift);
    const LineTable::Entry after = LineTable::LineMoves::moved(lines[model + count], shift);
    return LinesTaken{.next = after.first, .place = after.place, .depth = after.top};
}

namespace {

std::ptrdiff_t span_of(const LineTable::Entry& line)
{
    return static_cast<std::ptrdiff_t>(line.place.span);
}

/// Whether a noted formula reaches no further than most at its place of the period do.
bool reaches_within(const RunRepeats& runs, const UnusualReach& formula)
{
    const RunReach& usual = runs.usual[(formula.span - runs.from) % runs.period];
    return usual.formula && formula.reach.height <= usual.height && formula.reach.depth <= usual.depth;
}

/// Whether the earlier line `line`, its runs moved on by `by`, holds a formula that reaches as most do at the
/// place of the period of run `run`: one of the runs at that place that is not among the noted `found`.
bool holds_usual_at(const LineTable::Lines& lines, const RunRepeats& runs,
                    std::span<const UnusualReach> found, std::size_t line, std::ptrdiff_t by, std::size_t run)
{
    const LineTable::Entry& next = lines[line + 1];
    const auto from = static_cast<std::size_t>(span_of(lines[line]) + by);
    const auto to = static_cast<std::size_t>(span_of(next) + by) + (next.place.offset > 0 ? 1 : 0);
    const std::size_t period = runs.period;
    const std::size_t first_there = from + (run % period + period - from % period) % period;
    const std::size_t there = first_there < to ? (to - first_there + period - 1) / period : 0;
    std::size_t otherwise = 0;
    for (auto formula = std::ranges::lower_bound(found, from, {}, &UnusualReach::span);
         formula != found.end() && formula->span < to; ++formula)
        otherwise += formula->span % period == run % period ? 1 : 0;
    return there > otherwise;
}

}  // namespace

std::span<const UnusualReach> RepeatedRuns::noted_between(std::size_t model, std::size_t past,
                                                          std::ptrdiff_t spans) const
{
    const LineTable::Lines& lines = earlier_.lines;
    const std::ptrdiff_t moved = runs_moved();
    const std::size_t first_run = static_cast<std::size_t>(span_of(lines[model]) + std::min(moved, spans));
    const std::size_t end_run =
        static_cast<std::size_t>(span_of(lines[past - 1]) + std::max(moved, spans) + 1);
    const auto first = std::ranges::lower_bound(unusual_, first_run, {}, &UnusualReach::span);
    const auto end = std::ranges::lower_bound(first, unusual_.end(), end_run, {}, &UnusualReach::span);
    return {first, end};
}

std::vector<std::size_t> RepeatedRuns::lines_holding_noted(const RunRepeats& runs,
                                                           std::span<const UnusualReach> found,
                                                           std::size_t model, std::size_t past,
                                                           std::ptrdiff_t spans) const
{
    const LineTable::Lines& lines = earlier_.lines;
    // Where the noted formulas of each place lie too far apart for any line to hold as many of them as it
    // holds runs there, one that reaches less far than most leaves every line reaching as most do, and
    // none of the lines is looked for. To tell, the lines are read where their runs keep no sum, as long as
    // that costs less than looking for the lines of each formula.
    const bool usual_in_every_line = every_line_holds_usual(
        runs.period, found, runs_held_between(model, past, kLinesReadForEachNoted * found.size()));
    // A line holds the runs from the one it begins in to the one the next begins in, that one too where the
    // next begins past its start: those that may hold a run are the lines that begin in it and the last that
    // begins before it.
    std::vector<std::size_t> holders;
    for (const UnusualReach& formula : found) {
        const bool within = reaches_within(runs, formula);
        if (within && usual_in_every_line)
            continue;
        for (const std::ptrdiff_t by : {spans, runs_moved()}) {
            const std::ptrdiff_t run = static_cast<std::ptrdiff_t>(formula.span) - by;
            const std::size_t after =
                lines.partition_point([&](const LineTable::Entry& line) { return span_of(line) > run; });
            for (std::size_t line = after; line-- > 0;) {
                if (line >= model && line + 1 < past &&
                    !(within && holds_usual_at(lines, runs, found, line, by, formula.span)))
                    holders.push_back(line);
                if (line <= model || span_of(lines[line]) < run)
                    break;
            }
        }
    }
    std::ranges::sort(holders);
    holders.erase(std::ranges::unique(holders).begin(), holders.end());
    return holders;
}

std::size_t RepeatedRuns::lines_reaching_alike(const RunRepeats& runs, std::size_t model, std::size_t past,
                                               std::ptrdiff_t spans) const
{
    const LineTable::Lines& lines = earlier_.lines;
    const auto line_reaches_alike = [&](std::size_t line) {
        ++lines_read_;
        const LineTable::Entry from = lines[line];
        const LineTable::Entry to = lines[line + 1];
        return reaches_alike(runs, from, to, spans, from, to);
    };
    // A line reaches otherwise only where its runs, moved one way or the other, hold a formula that reaches
    // otherwise than most at its place: where such formulas are few beside the lines, only the lines that
    // hold one are read. A formula that reaches no further than most at its place leaves a line reaching as
    // they do wherever the line holds one of those too: only the others are counted against the lines.
    const std::span<const UnusualReach> found = noted_between(model, past, spans);
    const auto beyond = static_cast<std::size_t>(std::ranges::count_if(
        found, [&](const UnusualReach& formula) { return !reaches_within(runs, formula); }));
    if (beyond * kLinesBesideUnusual > past - model || found.size() > kLinesBesideUnusual * (past - model)) {
        for (std::size_t line = model; line + 1 < past; ++line)
            if (!line_reaches_alike(line))
                return line - model;
        return past - 1 - model;
    }
    for (const std::size_t line : lines_holding_noted(runs, found, model, past, spans))
        if (!line_reaches_alike(line))
            return line - model;
    return past - 1 - model;
}

RepeatedRuns::RunsHeld RepeatedRuns::runs_held_between(std::size_t model, std::size_t past,
                                                       std::size_t lines_to_read) const
{
    // A run of the table keeps the fewest and the most runs any of its lines holds up to the next of its
    // own; the line after each run's last is read. A run still being filled keeps neither, so its lines are
    // read, but only a few, or as many as `lines_to_read`: past that nothing is told.
    const std::size_t most_to_read = std::max<std::size_t>(64, lines_to_read);
    const LineTable::Lines& lines = earlier_.lines;
    using Steady = LineTable::SteadyRun;
    RunsHeld held;
    const auto hold = [&](std::size_t runs) {
        held.fewest = std::min(held.fewest, runs);
        held.most = std::max(held.most, runs);
    };
    std::size_t read = 0;
    lines.runs_from(model, [&](std::size_t from, std::size_t to, const LineTable::LineRunSum* sum,
                               const LineTable::Shift&) {
        if (sum) {
            held.fewest = std::min(held.fewest, sum->depths.fewest_runs);
            held.most = std::max(held.most, sum->depths.most_runs);
            if (to < past)
                hold(Steady::runs_held(lines[to - 1], lines[to]));
            return to < past;
        }
        LineTable::Lines::Reader reader(lines, from);
        LineTable::Entry line = reader.next();
        for (std::size_t at = from + 1; at < std::min(to + 1, past); ++at) {
            if (++read > most_to_read) {
                held = RunsHeld{.fewest = 0};
                return false;
            }
            const LineTable::Entry next = reader.next();
            hold(Steady::runs_held(line, next));
            line = next;
        }
        return to < past;
    });
    return held;
}

bool RepeatedRuns::every_line_holds_usual(std::size_t period, std::span<const UnusualReach> found,
                                          const RunsHeld& held)
{
    // A line of `runs` runs holds at least `runs / period` of each place of the period; of the formulas
    // noted at a place, it holds no more than lie in any stretch of as many runs as the longest line holds.
    if (held.fewest < period || held.most < held.fewest)
        return false;
    const std::size_t runs_of_a_place = held.fewest / period;
    for (std::size_t place = 0; place < period; ++place) {
        std::size_t in_window = 0;
        auto first = found.begin();
        for (auto formula = found.begin(); formula != found.end(); ++formula) {
            if (formula->span % period != place)
                continue;
            ++in_window;
            for (; first->span + held.most <= formula->span; ++first)
                in_window -= first->span % period == place ? 1 : 0;
            if (in_window >= runs_of_a_place)
                return false;
        }
    }
    return true;
}

std::optional<LinesTaken> RepeatedRuns::take_out_of_phase(LineTable& table, const RunRepeats& runs,
                                                          std::size_t model, std::size_t next,
                                                          const TextPlace& place) const
{
    const LineTable::Lines& lines = earlier_.lines;
    if (lines[model].place.span <= edit_.end_before.span ||
        static_cast<std::ptrdiff_t>(lines[model].place.span) + runs_moved() <
            static_cast<std::ptrdiff_t>(runs.from))
        return std::nullopt;
    if (const std::optional<std::size_t> line = earlier_line_at_place(runs, model, place))
        return take_after_earlier_line(table, runs, model, *line, next, place);
    // Where none does, the lines just broken again may.
    if (const std::optional<std::size_t> back = broken_line_at_place(table, runs, place))
        return take_as_broken_lines_repeat(table, runs, model, *back, next, place);
    return std::nullopt;
}

bool RepeatedRuns::at_place_of(const RunRepeats& runs, const LineTable::Entry& head, std::ptrdiff_t head_run,
                               const TextPlace& place)
{
    const std::ptrdiff_t apart = static_cast<std::ptrdiff_t>(place.span) - head_run;
    return apart % static_cast<std::ptrdiff_t>(runs.period) == 0 && head.place.offset == place.offset &&
           head.place.byte == place.byte;
}

std::optional<std::size_t> RepeatedRuns::earlier_line_at_place(const RunRepeats& runs, std::size_t model,
                                                               const TextPlace& place) const
{
    const LineTable::Lines& lines = earlier_.lines;
    for (std::size_t line = model + 1; line < std::min(lines.size(), model + 1 + kLinesAway); ++line) {
        const LineTable::Entry head = lines[line];
        if (at_place_of(runs, head, static_cast<std::ptrdiff_t>(head.place.span) + runs_moved(), place))
            return line;
    }
    return std::nullopt;
}

std::optional<LinesTaken> RepeatedRuns::take_after_earlier_line(LineTable& table, const RunRepeats& runs,
                                                                std::size_t model, std::size_t line,
                                                                std::size_t next,
                                                                const TextPlace& place) const
{
    const LineTable::Lines& lines = earlier_.lines;
    const std::ptrdiff_t moved = runs_moved();
    const LineTable::Entry head = lines[line];
    const LineTable::Shift shift{
        .chars = static_cast<std::ptrdiff_t>(next) - static_cast<std::ptrdiff_t>(head.first),
        .spans = static_cast<std::ptrdiff_t>(place.span) - static_cast<std::ptrdiff_t>(head.place.span)};
    // Its breaking reads only runs that repeat, there as here.
    const auto end = static_cast<std::ptrdiff_t>(runs.end - read_past(runs));
    // The lines are asked for one after another, but where a run of them is taken at once.
    LineTable::Lines::Reader starts(lines, line);
    const auto start_of = [&](std::size_t number, StartLine& start) {
        if (starts.at() != line + number)
            starts = LineTable::Lines::Reader(lines, line + number);
        if (starts.done())
            return false;
        start.earlier = starts.at();
        start.was = starts.next();
        if (static_cast<std::ptrdiff_t>(start.was.place.span) + moved > end)
            return false;
        start.line = LineTable::LineMoves::moved(start.was, shift);
        return true;
    };
    return take_at_depths(table, runs, model, start_of, EarlierStarts{.first = line, .shift = shift});
}

std::optional<std::size_t> RepeatedRuns::broken_line_at_place(const LineTable& table, const RunRepeats& runs,
                                                              const TextPlace& place) const
{
    const std::size_t broken = table.lines.size();
    for (std::size_t back = 1; back <= std::min(kLinesAway, broken); ++back) {
        const LineTable::Entry head = table.lines[broken - back];
        // The line's first character may be set against the one before it, so that one is of the stretch
        // too.
        if (head.place.span > edit_.end.span && head.place.span >= runs.from + runs.period &&
            at_place_of(runs, head, static_cast<std::ptrdiff_t>(head.place.span), place))
            return back;
    }
    return std::nullopt;
}

std::optional<LinesTaken> RepeatedRuns::take_as_broken_lines_repeat(LineTable& table, const RunRepeats& runs,
                                                                    std::size_t model, std::size_t back,
                                                                    std::size_t next,
                                                                    const TextPlace& place) const
{
    const LineTable::Lines& lines = earlier_.lines;
    const std::size_t broken = table.lines.size();
    const LineTable::Entry head = table.lines[broken - back];
    // Each of them adds depth: none begins with a line's end.
    bool adds_depth = true;
    for (std::size_t line = broken - back; line < broken; ++line)
        adds_depth = adds_depth && (line + 1 < broken ? table.lines[line + 1].top : lines[model].top) >
                                       table.lines[line].top;
    if (!adds_depth)
        return std::nullopt;
    // From the one that began at the line's place in the period, the lines since repeat, each moved on by as
    // many runs and characters.
    const LineTable::Shift cycle{
        .chars = static_cast<std::ptrdiff_t>(next) - static_cast<std::ptrdiff_t>(head.first),
        .spans = static_cast<std::ptrdiff_t>(place.span) - static_cast<std::ptrdiff_t>(head.place.span)};
    const std::size_t first = broken - back;
    return take_at_depths(table, runs, model, [&, back](std::size_t taken, StartLine& start) {
        const auto cycles = static_cast<std::ptrdiff_t>(taken / back + 1);
        start.line =
            LineTable::LineMoves::moved(table.lines[first + taken % back],
                                        {.chars = cycle.chars * cycles, .spans = cycle.spans * cycles});
        return true;
    });
}

template <typename StartOf>
std::optional<LinesTaken>
RepeatedRuns::take_at_depths(LineTable& table, const RunRepeats& runs, std::size_t model, StartOf&& start_of,
                             const std::optional<EarlierStarts>& earlier_starts) const
{
    const LineTable::Lines& lines = earlier_.lines;
    const std::ptrdiff_t moved = runs_moved();
    // Each line and the one after it, on either side, one after another.
    LineTable::Lines::Reader depths(lines, model);
    std::array<LineTable::Entry, 2> depth_lines{depths.next()};
    std::array<StartLine, 2> start_lines{};
    if (!start_of(0, start_lines[0]))
        return std::nullopt;
    // The lines read lie in the stretch from the first of either side on: where none of its formulas reaches
    // otherwise than most at its place, every line's reach as far as any other's.
    const auto first_run = std::min(static_cast<std::ptrdiff_t>(start_lines[0].line.place.span),
                                    static_cast<std::ptrdiff_t>(depth_lines[0].place.span) + moved);
    const bool reaches_differ = first_run < 0 || holds_unusual(static_cast<std::size_t>(first_run), runs.end);
    // Each line taken begins where `start_of` says, moved to the text after the edit, and stands where the
    // earlier one at its depth did: both hold a run of every place of the period, where formulas reach as far
    // but for the few noted, neither begins with a line's end, which would add no depth, and its formulas
    // reach as far as those of the line at its depth. Their breaking reads only runs that repeat.
    TakenLines taken(lines);
    std::size_t count = 0;
    // A long run of lines that stand steadily is taken at once, from the sums of the table's runs; the lines
    // after it are read one by one, as they would have been after it.
    if (earlier_starts && !reaches_differ)
        count = take_steady_lines(taken, runs, model, *earlier_starts, start_lines[0], depth_lines[0]);
    if (count > 0) {
        depths = LineTable::Lines::Reader(lines, model + count);
        depth_lines[count % 2] = depths.next();
        start_of(count, start_lines[count % 2]);
    }
    for (; !depths.done(); ++count) {
        ++lines_read_;
        const LineTable::Entry& depth_line = depth_lines[count % 2];
        LineTable::Entry& depth_after = depth_lines[(count + 1) % 2];
        const StartLine& start = start_lines[count % 2];
        depth_after = depths.next();
        if (!start_of(count + 1, start_lines[(count + 1) % 2]))
            break;
        if (!stands_as_at_depth(runs, reaches_differ, {start.line, start_lines[(count + 1) % 2].line},
                                {depth_line, depth_after}))
            break;
        LineTable::Entry line = start.line;
        line.top = depth_line.top;
        line.above = depth_line.above;
        taken.add(line, start.earlier ? &start.was : nullptr, start.earlier.value_or(0), depth_line,
                  model + count);
    }
    if (taken.size() < 2)
        return std::nullopt;
    lines_copied_ += taken.write(table.lines);
    const LineTable::Entry& after = start_lines[count % 2].line;
    return LinesTaken{.next = after.first, .place = after.place, .depth = depth_lines[count % 2].top};
}

bool RepeatedRuns::stands_as_at_depth(const RunRepeats& runs, bool reaches_differ, LinePair start,
                                      LinePair depth) const
{
    const auto period = static_cast<std::ptrdiff_t>(runs.period);
    const auto end = static_cast<std::ptrdiff_t>(runs.end);
    const auto read = static_cast<std::ptrdiff_t>(read_past(runs));
    const auto runs_held = [](const LinePair& pair) {
        return static_cast<std::ptrdiff_t>(pair.after.place.span) -
               static_cast<std::ptrdiff_t>(pair.line.place.span) + (pair.after.place.offset > 0 ? 1 : 0);
    };
    return static_cast<std::ptrdiff_t>(start.after.place.span) + read <= end &&
           static_cast<std::ptrdiff_t>(depth.after.place.span) + runs_moved() + read <= end &&
           runs_held(depth) >= period && runs_held(start) >= period && depth.after.top > depth.line.top &&
           (!reaches_differ || reaches_alike(runs, start.line, start.after, 0, depth.line, depth.after));
}

std::size_t RepeatedRuns::take_steady_lines(TakenLines& taken, const RunRepeats& runs, std::size_t model,
                                            const EarlierStarts& starts, const StartLine& first_start,
                                            const LineTable::Entry& first_depth) const
{
    const LineTable::Lines& lines = earlier_.lines;
    const auto span_of = [](const LineTable::Entry& line) {
        return static_cast<std::ptrdiff_t>(line.place.span);
    };
    const std::ptrdiff_t moved = runs_moved();
    const auto end = static_cast<std::ptrdiff_t>(runs.end);
    const auto read = static_cast<std::ptrdiff_t>(read_past(runs));
    // The line after each that is taken, on either side, lies where its breaking reads only runs that
    // repeat, as the lines are taken one by one; that holds of every line before the first where it does not.
    const std::size_t starts_end = lines.partition_point([&](const LineTable::Entry& line) {
        return span_of(line) + moved > end - read || span_of(line) + starts.shift.spans + read > end;
    });
    const std::size_t depths_end = lines.partition_point(
        [&](const LineTable::Entry& line) { return span_of(line) + moved + read > end; });
    if (starts_end <= starts.first + 1 || depths_end <= model + 1)
        return 0;
    const std::size_t most = std::min(starts_end - starts.first - 1, depths_end - model - 1);
    // Every line of both, and the one after the last of each, stands steadily: each holds a run of every
    // place of the period, one step below the line before it, and its formulas reach as far above as the
    // others', so that each line taken stands as the earlier one it is, moved by as much as the first.
    const std::size_t steady_end = steady_lines(model, starts.first + most + 1, runs.period);
    if (steady_end < starts.first + 3)
        return 0;
    const std::size_t count = std::min(most, steady_end - starts.first - 1);
    LineTable::Entry line = first_start.line;
    line.top = first_depth.top;
    line.above = first_depth.above;
    return taken.add_moved(line, first_start.was, starts.first, count) ? count : 0;
}

std::size_t RepeatedRuns::steady_lines(std::size_t first, std::size_t end, std::size_t period) const
{
    const LineTable::Lines& lines = earlier_.lines;
    SteadyWalk walk(period);
    std::size_t reached = first;
    lines.runs_from(first, [&](std::size_t from, std::size_t to, const LineTable::LineRunSum* sum,
                               const LineTable::Shift& shift) {
        if (sum && to <= end && walk.go_on(*sum, shift, lines[from], to - from)) {
            reached = to;
            return to < end;
        }
        LineTable::Lines::Reader reader(lines, from);
        for (std::size_t line = from; line < std::min(to, end); ++line) {
            ++lines_read_;
            if (!walk.go_on(reader.next()))
                return false;
            ++reached;
        }
        return reached < end;
    });
    return reached;
}

bool RepeatedRuns::holds_unusual(std::size_t first, std::size_t end) const
{
    const auto found = std::ranges::lower_bound(unusual_, first, {}, &UnusualReach::span);
    return found != unusual_.end() && found->span < end;
}

RepeatedRuns::LineReach RepeatedRuns::reach_of(const RunRepeats& runs, std::size_t first,
                                               std::size_t end) const
{
    const std::size_t period = runs.period;
    LineReach reach(period);
    std::vector<std::size_t> otherwise(period);
    const auto widen = [](RunReach& to, const RunReach& by) {
        to = to.formula ? RunReach{std::max(to.height, by.height), std::max(to.depth, by.depth), true} : by;
    };
    for (auto formula = std::ranges::lower_bound(unusual_, first, {}, &UnusualReach::span);
         formula != unusual_.end() && formula->span < end; ++formula) {
        const std::size_t place = (formula->span - runs.from) % period;
        ++otherwise[place];
        widen(reach[place], formula->reach);
    }
    // The runs at a place of the period from `first` to `end`, of which the few noted reach otherwise.
    for (std::size_t place = 0; place < period; ++place) {
        if (!runs.usual[place].formula)
            continue;
        const std::size_t first_there = first + (place + period - (first - runs.from) % period) % period;
        const std::size_t there = first_there < end ? (end - first_there + period - 1) / period : 0;
        if (there > otherwise[place])
            widen(reach[place], runs.usual[place]);
    }
    return reach;
}

bool RepeatedRuns::reaches_alike(const RunRepeats& runs, const LineTable::Entry& line,
                                 const LineTable::Entry& after, std::ptrdiff_t spans,
                                 const LineTable::Entry& model, const LineTable::Entry& model_after) const
{
    const auto runs_of = [](const LineTable::Entry& from, const LineTable::Entry& to, std::ptrdiff_t moved) {
        return std::pair{static_cast<std::size_t>(static_cast<std::ptrdiff_t>(from.place.span) + moved),
                         static_cast<std::size_t>(static_cast<std::ptrdiff_t>(to.place.span) + moved) +
                             (to.place.offset > 0 ? 1 : 0)};
    };
    const auto [first, end] = runs_of(line, after, spans);
    const auto [model_first, model_end] = runs_of(model, model_after, runs_moved());
    if (!holds_unusual(first, end) && !holds_unusual(model_first, model_end))
        return true;
    return reach_of(runs, first, end) == reach_of(runs, model_first, model_end);
}

}  // namespace quorvel::flow
