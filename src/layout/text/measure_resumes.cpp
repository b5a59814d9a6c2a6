/*
 * Adds up what successive stretches of a long text's measure found, and keeps a few such measures
 * ordered by use, the latest at the end. Finds must be added in text order, as the first baseline
 * and the first line's reach come from the earlier stretch. `find` and `store` move an entry to
 * the end, while `finished_of` and `latest_of` leave the order alone.
 */
#include "layout/text/measure_resumes.h"

#include <algorithm>
#include <ranges>
#include <utility>

namespace quorvel::flow {
namespace {

// First baselines 12 and 25 with bottoms 40 and 30 give 12 and 40.
TextSize joined(const TextSize& earlier, const TextSize& later)
{
    if (!earlier.any)
        return later;
    if (!later.any)
        return earlier;
    return {.any = true,
            .first_baseline = earlier.first_baseline,
            .bottom = std::max(earlier.bottom, later.bottom)};
}

}  // namespace

EvenCuts EvenCuts::of(const CutLine& line)
{
    if (!line.even)
        return uneven();
    return {.lines = Lines::Even, .chars = line.chars, .bytes = line.bytes, .width = line.width};
}

void EvenCuts::add(const EvenCuts& later)
{
    if (lines == Lines::None || later.lines == Lines::Uneven) {
        *this = later;
        return;
    }
    // Unevenness sticks: lines of 10 characters, then of 9, make the sum uneven, and 10 again
    // leaves it so. A later stretch without lines changes nothing.
    if (later.lines == Lines::Even &&
        (lines == Lines::Uneven || later.chars != chars || later.bytes != bytes || later.width != width))
        *this = uneven();
}

void MeasureFinds::add(const MeasureFinds& later)
{
    if (!later.any)
        return;
    // What the first stretch found of the first line is kept whole.
    if (!any) {
        *this = later;
        return;
    }
    rooms.hold_from(later.rooms.least);
    rooms.hold_below(later.rooms.beyond);
    // Past the first line, a measure reads only how far its lines reach.
    reach.size = joined(reach.size, later.reach.size);
    reach.right = std::max(reach.right, later.reach.right);
    size = joined(size, later.size);
    even.add(later.even);
}

void ScanFinds::add(const ScanFinds& later)
{
    whole.add(later.whole);
    cut.add(later.cut);
}

void PlaceShift::add(const PlaceShift& later)
{
    chars += later.chars;
    bytes += later.bytes;
    lines += later.lines;
    word += later.word;
    // Kept apart from the sum, as moves of 3 and -3 add up to 0 though the word moved.
    word_moved = word_moved || later.word_moved;
}

const MeasureResumes::Kept* MeasureResumes::finished_of(const LineTable::Key& lines,
                                                        const LayoutSettings& settings,
                                                        const SpanText& text) const
{
    LineTable::Key unstamped = lines;
    unstamped.stamp = 0;
    // Position, style and finds asked for are not compared, so several entries may match; the one
    // used last wins. The texts are compared last, once all else agrees.
    for (const Kept& kept : kept_ | std::views::reverse)
        if (kept.key.lines == unstamped && kept.key.settings == settings && kept.key.uncut == 0 &&
            !kept.unfinished && !kept.marks_addresses && kept.text == text)
            return &kept;
    return nullptr;
}

const MeasureResumes::Kept* MeasureResumes::latest_of(const LineTable::Key& lines,
                                                      const LayoutSettings& settings) const
{
    LineTable::Key unstamped = lines;
    unstamped.stamp = 0;
    for (const Kept& kept : kept_ | std::views::reverse)
        if (kept.key.lines == unstamped && kept.key.settings == settings && kept.key.uncut == 0 &&
            !kept.marks_addresses)
            return &kept;
    return nullptr;
}

const MeasureResumes::Kept* MeasureResumes::find(const Key& key)
{
    const auto found = std::ranges::find(kept_, key, &Kept::key);
    if (found == kept_.end())
        return nullptr;
    // With A found, A, B, C becomes B, C, A, so a pointer returned earlier may now show another
    // measure.
    std::rotate(found, found + 1, kept_.end());
    return &kept_.back();
}

void MeasureResumes::store(Kept kept)
{
    auto found = std::ranges::find(kept_, kept.key, &Kept::key);
    if (found == kept_.end()) {
        // Dropping the front first keeps the count within the limit.
        if (kept_.size() == kTextsKept)
            kept_.erase(kept_.begin());
        kept_.push_back(std::move(kept));
        return;
    }
    *found = std::move(kept);
    std::rotate(found, found + 1, kept_.end());
}

}  // namespace quorvel::flow
