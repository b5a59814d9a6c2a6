#include "layout/text/repeated_runs.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <limits>

#include "foundation/text.h"
#include "layout/text/inline_objects.h"

namespace quorvel::flow {
namespace {

/// A paragraph of fewer runs is broken again past an edit as it is: its runs are read quickly enough.
constexpr std::size_t kFewestRuns = 1024;
constexpr std::size_t kLongestPeriod = LineTable::kLongestRunPeriod;
/// A stretch of fewer runs that repeat is not kept past an edit: breaking its lines again is quick.
constexpr std::size_t kFewestRepeatedRuns = 64;
/// The most stretches kept past edits.
constexpr std::size_t kMostStretches = 32;
/// A stretch in which more than one formula in this many reaches otherwise than most at its place is cut
/// where any does.
constexpr std::size_t kUsualShare = 8;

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

/// Tells whether two runs break lines alike: equal runs do, and so do two formulas of one width that differ
/// in their sources alone, as each is read as one character of its box's width; and how far each formula
/// reaches above and below, which the depth of its line reads.
class RunsAlike {
public:
    /// A shape's or a reach's number among those told apart: a paragraph of millions of runs holds one each.
    using Number = std::uint8_t;

    RunsAlike(Pass& pass, InlineSpansView spans)
        : spans_(spans), shapes_(spans.size(), kNone), reaches_(spans.size(), kNoReach)
    {
        std::vector<Shape> known;
        for (std::size_t index = 0; index < spans.size(); ++index) {
            const std::optional<FormulaSize> size = size_of(pass, spans[index]);
            if (!size)
                continue;
            const InlineSpan& span = spans[index];
            // A paragraph holds formulas of a few shapes, and of a few reaches.
            shapes_[index] = number_of(
                known,
                Shape{.width = size->width, .role = span.role, .marks = span.marks, .display = span.display});
            reaches_[index] = number_of(reaches_known_, RunReach{size->height, size->depth, true});
        }
    }

    /// Whether the runs break lines alike.
    bool operator()(std::size_t left, std::size_t right) const
    {
        if (shapes_[left] != shapes_[right])
            return false;
        return shapes_[left] != kNone || spans_[left] == spans_[right];
    }
    /// Whether they do and their formulas reach as far.
    bool alike_in_reach(std::size_t left, std::size_t right) const
    {
        return (*this)(left, right) && reaches_[left] == reaches_[right] &&
               (reaches_[left] != kNoReach || !is_formula(left));
    }

    bool is_formula(std::size_t index) const { return shapes_[index] != kNone; }
    /// How far the formula reaches, by its number among those told apart; `kNoReach` for another run.
    Number reach_number(std::size_t index) const { return reaches_[index]; }
    RunReach reach(Number number) const { return reaches_known_[number]; }
    std::size_t reaches() const { return reaches_known_.size(); }

    static constexpr Number kNoReach = std::numeric_limits<Number>::max();

private:
    /// What the lines read of a formula that holds nothing but its source: its box's width, in its font.
    struct Shape {
        float width = 0;
        InlineRole role = InlineRole::Normal;
        Marks marks = 0;
        bool display = false;

        bool operator==(const Shape&) const = default;
    };

    /// The number of `value` among those `known`, which it joins if it is new and they are few.
    template <typename Value>
    static Number number_of(std::vector<Value>& known, const Value& value)
    {
        const auto same = std::ranges::find(known, value);
        if (same != known.end())
            return static_cast<Number>(same - known.begin());
        if (known.size() >= kMostShapes)
            return kNone;
        known.push_back(value);
        return static_cast<Number>(known.size() - 1);
    }

    /// The size of a formula with a box that holds nothing but its source; nothing for any other run.
    static std::optional<FormulaSize> size_of(Pass& pass, const InlineSpan& span)
    {
        if (span.kind != InlineKind::Math || span.width != 0 || span.height != 0 || !holds_its_mark(span) ||
            !span.href().empty() || !span.rel().empty() || !span.datetime().empty() || !span.alt().empty() ||
            span.target() != kNoNode)
            return std::nullopt;
        return formula_size(pass, span);
    }

    /// Whether a formula's text is the mark that stands for an object, as every reader gives it, or none.
    static bool holds_its_mark(const InlineSpan& span)
    {
        return span.text.empty() || span.text == kObjectReplacement;
    }

    /// The shape of a run that has none, or of a formula of one of too many to tell apart.
    static constexpr Number kNone = std::numeric_limits<Number>::max();
    /// The most shapes and reaches told apart; formulas of others are alike only where they are equal.
    static constexpr std::size_t kMostShapes = 64;

    InlineSpansView spans_;
    std::vector<Number> shapes_;   ///< Of each run, by its number among the shapes found.
    std::vector<Number> reaches_;  ///< Of each formula, by its number among the reaches found.
    std::vector<RunReach> reaches_known_;
};

/// The stretches from `first` to `end`, rising, in which each run is alike the one `period` after it, with
/// the period's runs after the last such, of at least as many runs as are worth keeping, and each of whose
/// periods may end a line.
template <typename Alike>
std::vector<RunRepeats> stretches_of_period(InlineSpansView spans, const Alike& alike, std::size_t period,
                                            std::size_t first, std::size_t end)
{
    std::vector<RunRepeats> found;
    const auto keep = [&](std::size_t from, std::size_t to) {
        if (to < from + kFewestRepeatedRuns)
            return;
        if (std::ranges::none_of(spans.subspan(from, period), breaks_within))
            return;
        found.push_back({.from = from, .end = to, .period = period});
    };
    std::size_t from = first;
    for (std::size_t index = first; index + period < end; ++index) {
        if (alike(index, index + period))
            continue;
        keep(from, index + period);
        from = index + 1;
    }
    keep(from, end);
    return found;
}

/// Keeps the longest stretches, at most `kMostStretches`, rising.
void keep_longest(std::vector<RunRepeats>& stretches)
{
    if (stretches.size() > kMostStretches) {
        std::ranges::nth_element(stretches, stretches.begin() + kMostStretches, std::ranges::greater{},
                                 [](const RunRepeats& runs) { return runs.end - runs.from; });
        stretches.resize(kMostStretches);
    }
    std::ranges::sort(stretches, {}, &RunRepeats::from);
}

/// Keeps those formulas that reach otherwise which lie in the stretches kept.
void keep_within(std::span<const RunRepeats> stretches, std::vector<UnusualReach>& unusual)
{
    std::erase_if(unusual, [&](const UnusualReach& formula) {
        const auto holder = std::ranges::upper_bound(stretches, formula.span, {}, &RunRepeats::from);
        return holder == stretches.begin() || formula.span >= std::prev(holder)->end;
    });
}

/// Notes in `runs` how far most formulas at each place of its period reach, and adds to `unusual` those
/// that reach otherwise; false, noting none, where too many do.
bool note_reaches(const RunsAlike& alike, RunRepeats& runs, std::vector<UnusualReach>& unusual)
{
    const std::size_t period = runs.period;
    std::vector<std::size_t> counts(period * alike.reaches());
    std::size_t formulas = 0;
    for (std::size_t index = runs.from; index < runs.end; ++index) {
        const RunsAlike::Number reach = alike.reach_number(index);
        if (!alike.is_formula(index))
            continue;
        if (reach == RunsAlike::kNoReach)
            return false;
        ++formulas;
        ++counts[(index - runs.from) % period * alike.reaches() + reach];
    }
    std::array<RunsAlike::Number, kLongestPeriod> usual{};
    std::size_t otherwise = formulas;
    for (std::size_t place = 0; place < period; ++place) {
        const auto first = counts.begin() + static_cast<std::ptrdiff_t>(place * alike.reaches());
        const auto most = std::max_element(first, first + static_cast<std::ptrdiff_t>(alike.reaches()));
        usual[place] = static_cast<RunsAlike::Number>(most - first);
        otherwise -= most == first + static_cast<std::ptrdiff_t>(alike.reaches()) ? 0 : *most;
    }
    if (otherwise * kUsualShare > formulas)
        return false;
    for (std::size_t place = 0; place < period; ++place)
        if (alike.is_formula(runs.from + place))
            runs.usual[place] = alike.reach(usual[place]);
    for (std::size_t index = runs.from; index < runs.end; ++index) {
        const std::size_t place = (index - runs.from) % period;
        if (alike.is_formula(index) && alike.reach_number(index) != usual[place])
            unusual.push_back({.span = index, .reach = alike.reach(alike.reach_number(index))});
    }
    return true;
}

/// The lines a rule takes at the depths of earlier lines, as each earlier line moved where it breaks alike:
/// a long run of them moved as one is shared with the earlier table's stretches, and the others copied.
class TakenLines {
public:
    explicit TakenLines(const LineTable::Lines& earlier) : earlier_(earlier) {}

    /// Adds `line`, which may be the earlier line `start`, number `start_number`, moved, where `start` is
    /// given, or the earlier line `at_depth`, number `depth_number`: the one that goes on from the lines
    /// before it taken first.
    void add(const LineTable::Entry& line, const LineTable::Entry* start, std::size_t start_number,
             const LineTable::Entry& at_depth, std::size_t depth_number)
    {
        ++size_;
        if (!pieces_.empty()) {
            const Piece& last = pieces_.back();
            const std::size_t number = last.from + last.count;
            if (!last.copied && ((start && number == start_number && is_moved(*start, last.shift, line)) ||
                                 (number == depth_number && is_moved(at_depth, last.shift, line)))) {
                ++pieces_.back().count;
                return;
            }
        }
        for (const auto& [from, number] :
             {std::pair{start, start_number}, std::pair{&at_depth, depth_number}}) {
            if (!from)
                continue;
            if (const std::optional<LineTable::Shift> shift = shift_between(*from, line)) {
                pieces_.push_back({.from = number, .count = 1, .shift = *shift});
                return;
            }
        }
        copies_.push_back(line);
        pieces_.push_back({.from = copies_.size() - 1, .count = 1, .copied = true});
    }

    std::size_t size() const { return size_; }

    /// Adds the lines to `into`, and tells how many of them it copied one by one.
    std::size_t write(LineTable::Lines& into) const
    {
        std::size_t copied = 0;
        for (const Piece& piece : pieces_) {
            if (piece.copied) {
                for (std::size_t at = piece.from; at < piece.from + piece.count; ++at)
                    into.push_back(copies_[at]);
            } else if (piece.count >= kSharedAtLeast) {
                into.append_moved(earlier_, piece.from, piece.from + piece.count, piece.shift);
                continue;
            } else {
                earlier_.each(piece.from, piece.from + piece.count,
                              [&into, &piece](const LineTable::Entry& line) {
                                  into.push_back(LineTable::LineMoves::moved(line, piece.shift));
                              });
            }
            copied += piece.count;
        }
        return copied;
    }

private:
    /// Fewer lines moved alike are copied rather than shared, as a stretch apart for them would cost more.
    static constexpr std::size_t kSharedAtLeast = 16;

    /// Earlier lines moved from `from` on, by `shift`; or those of `copies_` from `from` on.
    struct Piece {
        std::size_t from = 0;
        std::size_t count = 0;
        LineTable::Shift shift{};
        bool copied = false;
    };

    /// How far `line` lies from the earlier line `from`, in the text and in depth, where it is that line
    /// moved, to the bit; nothing where they differ otherwise.
    static std::optional<LineTable::Shift> shift_between(const LineTable::Entry& from,
                                                         const LineTable::Entry& line)
    {
        const auto apart = [](auto to, auto from) {
            return static_cast<std::ptrdiff_t>(to) - static_cast<std::ptrdiff_t>(from);
        };
        const LineTable::Shift shift{.chars = apart(line.first, from.first),
                                     .spans = apart(line.place.span, from.place.span),
                                     .offset = apart(line.place.offset, from.place.offset),
                                     .bytes = apart(line.place.byte, from.place.byte),
                                     .depth = line.top - from.top};
        if (!is_moved(from, shift, line))
            return std::nullopt;
        return shift;
    }

    /// Whether `line` is the earlier line `from` moved by `shift`, to the bit.
    static bool is_moved(const LineTable::Entry& from, const LineTable::Shift& shift,
                         const LineTable::Entry& line)
    {
        const LineTable::Entry moved = LineTable::LineMoves::moved(from, shift);
        return moved.first == line.first && moved.place.span == line.place.span &&
               moved.place.offset == line.place.offset && moved.place.byte == line.place.byte &&
               moved.extent.length == line.extent.length && moved.extent.ending == line.extent.ending &&
               moved.extent.even == line.extent.even && moved.top == line.top && moved.above == line.above;
    }

    const LineTable::Lines& earlier_;
    std::vector<Piece> pieces_;
    std::vector<LineTable::Entry> copies_;
    std::size_t size_ = 0;
};

}  // namespace

void find_run_repeats(Pass& pass, InlineSpansView spans, LineTable& table)
{
    table.run_repeats.clear();
    table.unusual_reaches.clear();
    if (spans.size() < kFewestRuns)
        return;
    const RunsAlike alike(pass, spans);
    // Each run is taken by the shortest period that repeats across it; a multiple of a period found repeats
    // where it does, and is not read through again.
    std::vector<RunRepeats> found;
    std::vector<std::size_t> periods;
    for (std::size_t period = 1; period <= kLongestPeriod; ++period) {
        if (std::ranges::any_of(periods, [&](std::size_t shorter) { return period % shorter == 0; }))
            continue;
        const std::vector<RunRepeats> of_period = stretches_of_period(spans, alike, period, 0, spans.size());
        if (of_period.empty())
            continue;
        periods.push_back(period);
        // The stretches of one period meet where one gives way to the next, sharing a run or a few.
        const std::size_t of_shorter = found.size();
        for (const RunRepeats& runs : of_period) {
            const bool overlaps =
                std::ranges::any_of(std::span(found).first(of_shorter), [&](const RunRepeats& other) {
                    return runs.from < other.end && other.from < runs.end;
                });
            if (!overlaps)
                found.push_back(runs);
        }
    }
    keep_longest(found);
    // A stretch in which many formulas reach otherwise is kept where they reach alike too.
    std::vector<RunRepeats>& kept = table.run_repeats;
    for (RunRepeats& runs : found) {
        if (note_reaches(alike, runs, table.unusual_reaches)) {
            kept.push_back(runs);
            continue;
        }
        const auto alike_in_reach = [&](std::size_t left, std::size_t right) {
            return alike.alike_in_reach(left, right);
        };
        for (RunRepeats part : stretches_of_period(spans, alike_in_reach, runs.period, runs.from, runs.end))
            if (note_reaches(alike, part, table.unusual_reaches))
                kept.push_back(part);
    }
    keep_longest(kept);
    // Stretches that meet share a run or a few, whose formulas both may note.
    std::vector<UnusualReach>& unusual = table.unusual_reaches;
    std::ranges::sort(unusual, {}, &UnusualReach::span);
    unusual.erase(std::ranges::unique(unusual, {}, &UnusualReach::span).begin(), unusual.end());
    keep_within(kept, unusual);
}

void carry_run_repeats(const LineTable& before, const RunsEdit& edit, LineTable& after)
{
    // The runs before the one the edit began in are those they were; so are those from the one it ended in,
    // which is alike the one before it only where the edit ended at its start, moved on among the runs.
    const std::size_t written = edit.start.span;
    const std::size_t unchanged = edit.end_before.span + (edit.end_before.byte > 0 ? 1 : 0);
    const std::ptrdiff_t moved =
        static_cast<std::ptrdiff_t>(edit.end.span) - static_cast<std::ptrdiff_t>(edit.end_before.span);
    const auto moved_on = [moved](std::size_t run) {
        return static_cast<std::size_t>(static_cast<std::ptrdiff_t>(run) + moved);
    };
    std::vector<RunRepeats>& stretches = after.run_repeats;
    stretches.clear();
    const auto keep = [&stretches](const RunRepeats& runs) {
        if (runs.end >= runs.from + kFewestRepeatedRuns)
            stretches.push_back(runs);
    };
    for (const RunRepeats& runs : before.run_repeats) {
        RunRepeats head = runs;
        head.end = std::min(runs.end, written);
        keep(head);
        const std::size_t from = std::max(runs.from, unchanged);
        if (from >= runs.end)
            continue;
        // The places of the period are counted from the stretch's first run, which is now `from`.
        RunRepeats tail = runs;
        std::ranges::rotate(tail.usual.begin(),
                            tail.usual.begin() +
                                static_cast<std::ptrdiff_t>((from - runs.from) % runs.period),
                            tail.usual.begin() + static_cast<std::ptrdiff_t>(runs.period));
        tail.from = moved_on(from);
        tail.end = moved_on(runs.end);
        keep(tail);
    }
    // Letters typed all over a paragraph leave many stretches; the longest are kept.
    keep_longest(stretches);
    std::vector<UnusualReach>& unusual = after.unusual_reaches;
    unusual.clear();
    for (const UnusualReach& formula : before.unusual_reaches) {
        if (formula.span < written)
            unusual.push_back(formula);
        else if (formula.span >= unchanged)
            unusual.push_back({.span = moved_on(formula.span), .reach = formula.reach});
    }
    keep_within(stretches, unusual);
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
