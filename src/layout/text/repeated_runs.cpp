#include "layout/text/repeated_runs.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "layout/text/taken_lines.h"

namespace quorvel::flow {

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
        std::optional<LineTable::Entry> line;
        std::size_t alike = 0;
        bool parted = false;
        lines.each(model, past, [&](const LineTable::Entry& after) {
            if (line && !parted) {
                if (reaches_alike(runs, *line, after, shift.spans, *line, after))
                    ++alike;
                else
                    parted = true;
            }
            line = after;
        });
        count = alike;
        if (count < 2)
            return std::nullopt;
    }
    table.lines.append_moved(lines, model, model + count, shift);
    const LineTable::Entry after = LineTable::LineMoves::moved(lines[model + count], shift);
    return LinesTaken{.next = after.first, .place = after.place, .depth = after.top};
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
    // The lines are asked for one after another.
    LineTable::Lines::Reader starts(lines, line);
    return take_at_depths(table, runs, model, [&](std::size_t, StartLine& start) {
        if (starts.done())
            return false;
        start.earlier = starts.at();
        start.was = starts.next();
        if (static_cast<std::ptrdiff_t>(start.was.place.span) + moved > end)
            return false;
        start.line = LineTable::LineMoves::moved(start.was, shift);
        return true;
    });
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
std::optional<LinesTaken> RepeatedRuns::take_at_depths(LineTable& table, const RunRepeats& runs,
                                                       std::size_t model, StartOf&& start_of) const
{
    const LineTable::Lines& lines = earlier_.lines;
    const auto period = static_cast<std::ptrdiff_t>(runs.period);
    const std::ptrdiff_t moved = runs_moved();
    const auto end = static_cast<std::ptrdiff_t>(runs.end);
    const auto read = static_cast<std::ptrdiff_t>(read_past(runs));
    const auto runs_held = [](const LineTable::Entry& line, const LineTable::Entry& after) {
        return static_cast<std::ptrdiff_t>(after.place.span) - static_cast<std::ptrdiff_t>(line.place.span) +
               (after.place.offset > 0 ? 1 : 0);
    };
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
    for (; !depths.done(); ++count) {
        const LineTable::Entry& depth_line = depth_lines[count % 2];
        LineTable::Entry& depth_after = depth_lines[(count + 1) % 2];
        const StartLine& start = start_lines[count % 2];
        depth_after = depths.next();
        if (!start_of(count + 1, start_lines[(count + 1) % 2]))
            break;
        const LineTable::Entry& start_line = start.line;
        const LineTable::Entry& start_after = start_lines[(count + 1) % 2].line;
        if (static_cast<std::ptrdiff_t>(start_after.place.span) + read > end ||
            static_cast<std::ptrdiff_t>(depth_after.place.span) + moved + read > end ||
            runs_held(depth_line, depth_after) < period || runs_held(start_line, start_after) < period ||
            !(depth_after.top > depth_line.top) ||
            (reaches_differ && !reaches_alike(runs, start_line, start_after, 0, depth_line, depth_after)))
            break;
        LineTable::Entry line = start_line;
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

bool RepeatedRuns::holds_unusual(std::size_t first, std::size_t end) const
{
    const auto found = std::ranges::lower_bound(unusual_, first, {}, &UnusualReach::span);
    return found != unusual_.end() && found->span < end;
}

RepeatedRuns::LineReach RepeatedRuns::reach_of(const RunRepeats& runs, std::size_t first,
                                               std::size_t end) const
{
    const std::size_t period = runs.period;
    LineReach reach{};
    std::array<std::size_t, LineTable::kLongestRunPeriod> otherwise{};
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
