#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "layout/text/paragraph_text.h"
#include "layout/text/replayed_band.h"

/// What a replay of a paragraph's lines knows of its runs without reading them: which of them lie in the very
/// chunks that the replay before read them from, and which stretches of them are known to read as runs a
/// distance on do, as the replays before found them.
namespace quorvel::flow {

/// The runs of the paragraph that lie in the very chunks that the replay before read them from, or beside
/// them in a chunk an edit wrote anew as copies of the very runs read there, word for word, which are those
/// runs unchanged: the first `head`, and those from `tail_from` on, which stood `moved` fewer places on.
struct SharedRuns {
    std::size_t head = 0;
    std::size_t tail_from = std::numeric_limits<std::size_t>::max();
    std::ptrdiff_t moved = 0;

    /// Whether the `count` runs from `from` on are those that a kept line read from `kept_from` on.
    bool hold(std::size_t kept_from, std::size_t from, std::size_t count) const
    {
        if (kept_from == from && from + count <= head)
            return true;
        return from >= tail_from &&
               static_cast<std::ptrdiff_t>(kept_from) == static_cast<std::ptrdiff_t>(from) - moved;
    }

    /// Whether the `count` runs from `from` on all lie in chunks that the replay before read.
    bool hold_now(std::size_t from, std::size_t count) const
    {
        return from + count <= head || from >= tail_from;
    }

    /// Where the `count` runs that the replay before read from `kept_from` on stand now, where they all lie
    /// in the very chunks they were read from.
    std::optional<std::size_t> now_at(std::size_t kept_from, std::size_t count) const
    {
        if (kept_from + count <= head)
            return kept_from;
        const std::ptrdiff_t now = static_cast<std::ptrdiff_t>(kept_from) + moved;
        if (tail_from != std::numeric_limits<std::size_t>::max() &&
            now >= static_cast<std::ptrdiff_t>(tail_from))
            return static_cast<std::size_t>(now);
        return std::nullopt;
    }
};

using AlikeRuns = ReplayedBand::AlikeRuns;

/// Those of the runs of `paragraph`, where they are its node's own and `kept` was read from them too; the
/// runs beside the shared chunks that hold the words of those read there are read to find those copies.
SharedRuns shared_runs(const ReplayedBand& kept, const Paragraph& paragraph);

/// The order in which a band keeps its stretches of runs alike: by distance, then by first run.
inline std::pair<std::int64_t, std::int64_t> alike_order(const AlikeRuns& stretch)
{
    return {stretch.distance, stretch.first};
}

/// The stretches of runs alike that the replay before knew, in the numbers the runs have now: the parts of
/// them whose runs, and those they read alike, all still lie in the chunks they were read from.
std::vector<AlikeRuns> alike_now(const ReplayedBand& kept, const SharedRuns& shared);

/// Of a line's runs, those known to read as the runs of a kept line `distance` on do, told from the line's
/// first run; none, and no distance, where the two lines' runs do not all lie where the replay before read
/// them.
struct KnownStretch {
    std::ptrdiff_t distance = 0;
    std::size_t first = 0;
    std::size_t end = 0;

    bool holds(std::size_t run) const { return run >= first && run < end; }
    std::size_t size() const { return end - first; }
};

/// What is known of the paragraph's runs without reading them: those that lie in the very chunks that the
/// replay before read them from, and the stretches of those known to read alike, as the replays before
/// found them and as this one finds more for the next.
struct KnownRuns {
    SharedRuns shared;
    std::vector<AlikeRuns> alike;
    std::vector<AlikeRuns> found;

    /// Which of the `count` runs from `from` on, told from `from`, are known to read as those `distance` on
    /// from them do: the first stretch of that distance that reaches them, where one does.
    std::pair<std::size_t, std::size_t> alike_among(std::size_t from, std::size_t count,
                                                    std::ptrdiff_t distance) const
    {
        auto stretch = std::ranges::upper_bound(
            alike, std::pair<std::int64_t, std::int64_t>(distance, static_cast<std::int64_t>(from)), {},
            alike_order);
        // The one before begins at `from` or before it, and reaches it unless it ends first.
        if (stretch != alike.begin() && std::prev(stretch)->distance == distance &&
            std::prev(stretch)->end > from)
            --stretch;
        if (stretch == alike.end() || stretch->distance != distance || stretch->first >= from + count)
            return {};
        const std::size_t first = std::max<std::size_t>(stretch->first, from) - from;
        return {first, std::min<std::size_t>(count, stretch->end - from)};
    }

    /// Which of the `count` runs from `from` on are known to read as those of the kept line that read from
    /// `kept_from` on: where the runs of both lines all lie where the replay before read them, whether they
    /// read alike is a matter of the paragraph's runs alone, which a replay before may have found out.
    KnownStretch stretch_of(std::size_t from, std::size_t count, std::size_t kept_from) const
    {
        const std::optional<std::size_t> kept_now =
            shared.hold_now(from, count) ? shared.now_at(kept_from, count) : std::nullopt;
        if (!kept_now || *kept_now == from)
            return {};
        const std::ptrdiff_t distance =
            static_cast<std::ptrdiff_t>(*kept_now) - static_cast<std::ptrdiff_t>(from);
        const auto [first, end] = alike_among(from, count, distance);
        return {.distance = distance, .first = first, .end = end};
    }

    /// Notes, for the next replay, that the runs from `first` to `end` read as those `distance` on do.
    void note_found(std::size_t first, std::size_t end, std::ptrdiff_t distance)
    {
        found.push_back({.first = static_cast<std::uint32_t>(first),
                         .end = static_cast<std::uint32_t>(end),
                         .distance = static_cast<std::int32_t>(distance)});
    }
};

/// The stretches of runs alike that a band keeps for the next replay: those known, and those found now,
/// where the band keeps the runs they are told of; none where they grow past a few.
std::vector<AlikeRuns> alike_kept(const ReplayedBand& band, KnownRuns& known);

}  // namespace quorvel::flow
