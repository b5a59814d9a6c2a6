#pragma once

#include <cstddef>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "layout/text/line_table_cache.h"
#include "layout/text/run_repeats.h"

namespace quorvel::flow {

class TakenLines;

/// The lines of an earlier table of a paragraph whose runs past an edit repeat. A line's breaking reads only
/// the characters from its start to the first place after its end where a line may break, so a line that
/// begins past the edit at a run alike the one an earlier line at its depth began at, a whole number of
/// periods away and at the same place in it, breaks as that line did, and so do the lines after each, as
/// far as the runs they read repeat: they are the earlier lines from there on, moved on, whose depths stand
/// to the bit where breaking them again would put them, as they add up alike from the same depth, as far as
/// each line's formulas reach as far as those of the earlier line it is taken from.
///
/// A line that begins elsewhere in the period than the earlier line at its depth, as after words that put
/// the lines out of phase, breaks as an earlier line a few after that one which begins at its place, and so
/// do the lines after each; where none begins there, as where the earlier lines keep to other places, it
/// breaks as the line broken again a few before it that began there, and the lines since repeat. Where every
/// line of both holds a run of every place of the period, their formulas reach as far, so each line adds as
/// much depth as any other: the lines after are those of the earlier line at its place, moved on, at the
/// depths of those from the earlier line at its depth.
class RepeatedRuns {
public:
    /// Of the stretches after the edit that `after` holds, which outlives this.
    RepeatedRuns(const LineTable& earlier, const LineTable& after, const RunsEdit& edit)
        : earlier_(earlier), stretches_(after.run_repeats), unusual_(after.unusual_reaches), edit_(edit)
    {
    }

    /// Adds to `table` the earlier lines that follow a line that begins at character `next`, at `place` in
    /// the runs after the edit and at depth `depth`, moved, where they are known to break as they did;
    /// nothing where they are not.
    std::optional<LinesTaken> take(LineTable& table, std::size_t next, const TextPlace& place,
                                   double depth) const;

    /// How many of the lines taken so far were copied one by one, rather than shared with the earlier table.
    std::size_t lines_copied() const { return lines_copied_; }
    /// How many earlier lines were read one by one to tell how they break and stand, rather than told by the
    /// sums of the table's runs.
    std::size_t lines_read() const { return lines_read_; }

private:
    /// How many lines after the earlier one at a line's depth one that begins at its place in the period is
    /// looked for.
    static constexpr std::size_t kLinesAway = 16;
    /// Where formulas that reach otherwise than most are fewer than one in this many lines, only the lines
    /// that hold them are read for how far their formulas reach.
    static constexpr std::size_t kLinesBesideUnusual = 4;
    /// How many lines may be read one by one to tell the runs they hold, for each noted formula that would
    /// otherwise be looked for among the lines: a look-up costs about as much as reading this many.
    static constexpr std::size_t kLinesReadForEachNoted = 32;

    /// The stretch of the runs after the edit that holds run `span`; nothing where none does.
    const RunRepeats* stretch_holding(std::size_t span) const;
    /// Adds the earlier lines from `model` on, moved by `shift`, as far as the runs their breaking reads
    /// repeat on both sides; nothing where too few are left.
    std::optional<LinesTaken> take_from(LineTable& table, const RunRepeats& runs, std::size_t model,
                                        const LineTable::Shift& shift) const;
    /// How many lines from the earlier line `model` on, before `past`, reach as far moved on among the runs
    /// by `spans` as moved by the edit: those before the first that reaches otherwise.
    std::size_t lines_reaching_alike(const RunRepeats& runs, std::size_t model, std::size_t past,
                                     std::ptrdiff_t spans) const;
    /// The formulas noted as reaching otherwise than most that the earlier lines from `model` to `past` may
    /// hold, their runs moved on by the edit or by `spans`.
    std::span<const UnusualReach> noted_between(std::size_t model, std::size_t past,
                                                std::ptrdiff_t spans) const;
    /// The lines from `model` to `past`, in order, whose reach one of the noted formulas `found` may change:
    /// those that may hold one that reaches further than most, or less far where the line holds none that
    /// reaches as most do at its place.
    std::vector<std::size_t> lines_holding_noted(const RunRepeats& runs, std::span<const UnusualReach> found,
                                                 std::size_t model, std::size_t past,
                                                 std::ptrdiff_t spans) const;
    /// The fewest and the most runs that the earlier lines from `model` to `past` hold up to the next.
    struct RunsHeld {
        std::size_t fewest = std::numeric_limits<std::size_t>::max();
        std::size_t most = 0;
    };
    /// Those of the lines from `model` to `past`, or fewer and more; none where more of them than a few, or
    /// than `lines_to_read`, would have to be read one by one to tell.
    RunsHeld runs_held_between(std::size_t model, std::size_t past, std::size_t lines_to_read) const;
    /// Whether every line that holds as many runs as `held` tells, among which the formulas noted as reaching
    /// otherwise are those of `found`, holds a run at each place of the period that is not noted: so that a
    /// formula there that reaches less far than most leaves the line reaching as most do.
    static bool every_line_holds_usual(std::size_t period, std::span<const UnusualReach> found,
                                       const RunsHeld& held);
    /// The lines after a line that begins elsewhere in the period than the earlier line `model` at its depth:
    /// those of an earlier line a few after it that begins at its place, or else those broken again since one
    /// that began there, again and again, at the depths of those from `model`.
    std::optional<LinesTaken> take_out_of_phase(LineTable& table, const RunRepeats& runs, std::size_t model,
                                                std::size_t next, const TextPlace& place) const;
    /// Whether a line that begins at `head`, in run `head_run` after the edit, stands at `place` in the
    /// period.
    static bool at_place_of(const RunRepeats& runs, const LineTable::Entry& head, std::ptrdiff_t head_run,
                            const TextPlace& place);
    /// The earlier line a few after `model` that begins at `place` in the period; nothing where none does.
    std::optional<std::size_t> earlier_line_at_place(const RunRepeats& runs, std::size_t model,
                                                     const TextPlace& place) const;
    /// The lines after those of the earlier line `line`, which begins at the line's place, moved on to begin
    /// at `next`, at the depths of those from `model`.
    std::optional<LinesTaken> take_after_earlier_line(LineTable& table, const RunRepeats& runs,
                                                      std::size_t model, std::size_t line, std::size_t next,
                                                      const TextPlace& place) const;
    /// How many lines back among those just broken again one began at `place` in the period, a whole period
    /// or more into the stretch and past the edit; nothing where none of the last few did.
    std::optional<std::size_t> broken_line_at_place(const LineTable& table, const RunRepeats& runs,
                                                    const TextPlace& place) const;
    /// The lines broken again since the one `back` lines back, again and again, each time moved on by as many
    /// runs and characters as from it to `next`, at the depths of those from `model`; nothing where one of
    /// them adds no depth.
    std::optional<LinesTaken> take_as_broken_lines_repeat(LineTable& table, const RunRepeats& runs,
                                                          std::size_t model, std::size_t back,
                                                          std::size_t next, const TextPlace& place) const;
    /// A line to take: where it begins and how it breaks, and the earlier line that it is, moved, where it is
    /// one, as the table reads it.
    struct StartLine {
        LineTable::Entry line{};
        std::optional<std::size_t> earlier{};
        LineTable::Entry was{};
    };
    /// Lines that begin where the earlier lines from `first` on began, moved by `shift`.
    struct EarlierStarts {
        std::size_t first = 0;
        LineTable::Shift shift{};
    };
    /// Adds, from the depth of the earlier line `model` on, the lines that begin where `start_of` says the
    /// lines taken do, by their number among them, asked one after another but where a run of them is taken
    /// at once, as far as they are known to break and stand so: `start_of(number, line)` sets `line` and
    /// tells whether there is one. Where they are earlier lines moved, `earlier_starts` says which.
    template <typename StartOf>
    std::optional<LinesTaken> take_at_depths(LineTable& table, const RunRepeats& runs, std::size_t model,
                                             StartOf&& start_of,
                                             const std::optional<EarlierStarts>& earlier_starts = {}) const;
    /// A line and the one after it.
    struct LinePair {
        const LineTable::Entry& line;
        const LineTable::Entry& after;
    };
    /// Whether the line taken from `start` stands as the earlier line `depth` at its depth does: both hold a
    /// run of every place of the period, their breaking reads only runs that repeat, the earlier line adds
    /// depth, and, where the formulas of the stretch may reach otherwise, the two reach alike.
    bool stands_as_at_depth(const RunRepeats& runs, bool reaches_differ, LinePair start,
                            LinePair depth) const;
    /// Adds the first lines that `take_at_depths` would, from the starts `starts` and the depths from the
    /// earlier line `model` on, where the earlier lines they read stand steadily, without reading them one by
    /// one; tells how many, none where too few do.
    std::size_t take_steady_lines(TakenLines& taken, const RunRepeats& runs, std::size_t model,
                                  const EarlierStarts& starts, const StartLine& first_start,
                                  const LineTable::Entry& first_depth) const;
    /// The end of the earlier lines from `first` on, up to `end`, that stand steadily: each line on the
    /// grid of depths, one step, the same for all, below the line before it, and reaching as far above as
    /// the others, each holding `period` runs or more up to the next.
    std::size_t steady_lines(std::size_t first, std::size_t end, std::size_t period) const;
    /// How far the formulas of the runs from `first` to `end`, after the edit, within `runs`, reach at each
    /// place of the period.
    using LineReach = std::vector<RunReach>;
    LineReach reach_of(const RunRepeats& runs, std::size_t first, std::size_t end) const;
    /// Whether a formula among those runs reaches otherwise than most at its place.
    bool holds_unusual(std::size_t first, std::size_t end) const;
    /// Whether the line from `line` to `after` in the earlier table, moved on among the runs by `spans`,
    /// reaches as far as the earlier line from `model` to `model_after`, of two lines that hold runs of the
    /// same places of the period, or of every place.
    bool reaches_alike(const RunRepeats& runs, const LineTable::Entry& line, const LineTable::Entry& after,
                       std::ptrdiff_t spans, const LineTable::Entry& model,
                       const LineTable::Entry& model_after) const;
    std::ptrdiff_t runs_moved() const
    {
        return static_cast<std::ptrdiff_t>(edit_.end.span) -
               static_cast<std::ptrdiff_t>(edit_.end_before.span);
    }

    /// How many runs past the start of the line after it a line's breaking may read: to the end of the word
    /// there, which the space of the period after ends.
    static std::size_t read_past(const RunRepeats& runs) { return 2 * runs.period + 2; }

    const LineTable& earlier_;
    std::span<const RunRepeats> stretches_;
    std::span<const UnusualReach> unusual_;
    const RunsEdit& edit_;
    mutable std::size_t lines_copied_ = 0;
    mutable std::size_t lines_read_ = 0;
};

}  // namespace quorvel::flow
