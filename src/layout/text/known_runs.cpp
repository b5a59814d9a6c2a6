#include "layout/text/known_runs.h"

#include <algorithm>
#include <cstring>
#include <span>

namespace quorvel::flow {
namespace {

/// Whether a run holds the very words of another: a copy of a run shares its attributes' record and the
/// block of a text held in pieces, and holds a short text in itself, byte for byte, so that a chunk an edit
/// wrote anew holds such a copy of every run it had but those the edit changed. Runs of the same words are
/// equal, as what they point to is neither let go nor written while the band before still holds it.
bool same_words(const InlineSpan& one, const InlineSpan& other)
{
    return std::memcmp(static_cast<const void*>(&one), static_cast<const void*>(&other),
                       sizeof(InlineSpan)) == 0;
}

/// Which end of two stretches of runs copies are looked for from.
enum class FromEnd { Start, End };

/// How many of the `most` runs at one end of `now` hold the words of those at that end of `was`, read row by
/// row.
std::size_t copies_at(FromEnd end, InlineSpansView now, InlineSpansView was, std::size_t most)
{
    const auto row_of = [&](InlineSpansView runs, std::size_t read) {
        return end == FromEnd::Start ? runs.row_from(read) : runs.row_before(runs.size() - read);
    };
    const auto nth = [&](std::span<const InlineSpan> row, std::size_t at) -> const InlineSpan& {
        return end == FromEnd::Start ? row[at] : row[row.size() - 1 - at];
    };
    std::size_t same = 0;
    while (same < most) {
        const std::span<const InlineSpan> mine = row_of(now, same);
        const std::span<const InlineSpan> theirs = row_of(was, same);
        const std::size_t together = std::min({mine.size(), theirs.size(), most - same});
        std::size_t at = 0;
        while (at < together && same_words(nth(mine, at), nth(theirs, at)))
            ++at;
        same += at;
        if (at < together)
            break;
    }
    return same;
}

/// Takes into `shared` the runs beside those it holds that are copies of the runs they were, as the chunk or
/// two that an edit wrote anew hold of all but the runs it changed: the runs after the head, and before the
/// tail, that hold the words of those the band before read there. No more than a few chunks are read.
void take_copies(SharedRuns& shared, InlineSpansView now, InlineSpansView was)
{
    constexpr std::size_t kMostRead = 2 * kRunsChunk;
    const std::size_t kept_tail =
        static_cast<std::size_t>(static_cast<std::ptrdiff_t>(shared.tail_from) - shared.moved);
    // Where the head and the tail meet, as when the runs are those read, every run is held already.
    if (shared.tail_from <= shared.head || kept_tail <= shared.head)
        return;
    const std::size_t tail_copies =
        copies_at(FromEnd::End, now.first(shared.tail_from), was.first(kept_tail),
                  std::min({shared.tail_from - shared.head, kept_tail - shared.head, kMostRead}));
    shared.tail_from -= tail_copies;
    const std::size_t between = std::min(shared.tail_from, kept_tail - tail_copies) - shared.head;
    shared.head += copies_at(FromEnd::Start, now.subspan(shared.head), was.subspan(shared.head),
                             std::min(between, kMostRead));
}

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
    SharedRuns shared{.head = runs->shared_at_start(kept.source),
                      .tail_from = runs->size() - runs->shared_at_end(kept.source),
                      .moved = static_cast<std::ptrdiff_t>(runs->size()) -
                               static_cast<std::ptrdiff_t>(kept.source.size())};
    take_copies(shared, *runs, kept.source);
    return shared;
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
