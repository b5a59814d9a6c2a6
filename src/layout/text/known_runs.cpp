#include "layout/text/known_runs.h"

#include <algorithm>

namespace quorvel::flow {
namespace {

/// Makes stretches of one distance that meet or overlap one, in the order the band keeps them.
void join_alike(std::vector<AlikeRuns>& stretches)
{
    std::ranges::sort(stretches, {}, alike_order);
    std::size_t joined = 0;
    for (const AlikeRuns& stretch : stretches) {
        AlikeRuns* const last = joined > 0 ? &stretches[joined - 1] : nullptr;
        if (last && last->distance == stretch.distance && stretch.first <= last->end)
            last->end = std::max(last->end, stretch.end);
        else
            stretches[joined++] = stretch;
    }
    stretches.resize(joined);
}

}  // namespace

/// Those of the runs of `paragraph`, where they are its node's own and `kept` was read from them too.
SharedRuns shared_runs(const ReplayedBand& kept, const Paragraph& paragraph)
{
    const InlineSpans* const runs = paragraph.own_runs;
    if (!runs || kept.source.empty() || runs->size() != paragraph.spans.size())
        return {};
    return {.head = runs->shared_at_start(kept.source),
            .tail_from = runs->size() - runs->shared_at_end(kept.source),
            .moved =
                static_cast<std::ptrdiff_t>(runs->size()) - static_cast<std::ptrdiff_t>(kept.source.size())};
}

/// The stretches of runs alike that the replay before knew, in the numbers the runs have now: the parts of
/// them whose runs, and those they read alike, all still lie in the chunks they were read from.
std::vector<AlikeRuns> alike_now(const ReplayedBand& kept, const SharedRuns& shared)
{
    std::vector<AlikeRuns> now;
    const auto head = static_cast<std::int64_t>(shared.head);
    const bool tail = shared.tail_from != std::numeric_limits<std::size_t>::max();
    for (const AlikeRuns& stretch : kept.alike) {
        const std::int64_t distance = stretch.distance;
        const std::int64_t head_end =
            std::min<std::int64_t>(stretch.end, head - std::max<std::int64_t>(distance, 0));
        if (stretch.first < head_end)
            now.push_back({stretch.first, static_cast<std::uint32_t>(head_end), stretch.distance});
        if (!tail)
            continue;
        const std::int64_t tail_first =
            std::max<std::int64_t>(stretch.first, static_cast<std::int64_t>(shared.tail_from) - shared.moved -
                                                      std::min<std::int64_t>(distance, 0));
        if (tail_first < stretch.end)
            now.push_back({static_cast<std::uint32_t>(tail_first + shared.moved),
                           static_cast<std::uint32_t>(stretch.end + shared.moved), stretch.distance});
    }
    join_alike(now);
    return now;
}

/// The stretches of runs alike that a band keeps for the next replay: those known, and those found now,
/// where the band keeps the runs they are told of; none where they grow past a few.
std::vector<AlikeRuns> alike_kept(const ReplayedBand& band, KnownRuns& known)
{
    constexpr std::size_t kMostKept = 64;
    if (band.source.empty())
        return {};
    std::vector<AlikeRuns> kept = std::move(known.alike);
    kept.insert(kept.end(), known.found.begin(), known.found.end());
    join_alike(kept);
    if (kept.size() > kMostKept)
        kept.clear();
    return kept;
}

}  // namespace quorvel::flow
