#include "layout/text/measure_resumes.h"

#include <algorithm>
#include <utility>

namespace quorvel::flow {
namespace {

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
    word_moved = word_moved || later.word_moved;
}

template <class Place>
std::size_t Places<Place>::Run::size() const
{
    return end - first;
}

template <class Place>
std::pair<std::size_t, std::size_t> Places<Place>::locate(std::size_t index) const
{
    const auto run = std::ranges::upper_bound(runs_, index, {}, &Run::start) - runs_.begin() - 1;
    return {static_cast<std::size_t>(run), index - runs_[static_cast<std::size_t>(run)].start};
}

template <class Place>
const Place& Places<Place>::found(std::size_t index) const
{
    if (index >= sealed_)
        return open_[index - sealed_];
    const auto [run, within] = locate(index);
    return runs_[run].stretch->places[runs_[run].first + within];
}

template <class Place>
PlaceShift Places<Place>::shift(std::size_t index) const
{
    return index >= sealed_ ? PlaceShift{} : runs_[locate(index).first].shift;
}

template <class Place>
TextPlace Places<Place>::at(std::size_t index) const
{
    const PlaceShift moved = shift(index);
    TextPlace place = found(index).at;
    place.offset = static_cast<std::uint32_t>(static_cast<std::ptrdiff_t>(place.offset) + moved.chars);
    place.byte = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(place.byte) + moved.bytes);
    return place;
}

template <class Place>
std::size_t Places<Place>::read_to(std::size_t index) const requires requires(const Place& place)
{
    place.read_to;
}
{
    return static_cast<std::size_t>(static_cast<std::ptrdiff_t>(found(index).read_to) + shift(index).bytes);
}

template <class Place>
std::size_t Places<Place>::lines(std::size_t index) const requires requires(const Place& place)
{
    place.lines;
}
{
    return static_cast<std::size_t>(static_cast<std::ptrdiff_t>(found(index).lines) + shift(index).lines);
}

template <class Place>
bool Places<Place>::lines_moved_from(std::size_t first) const
{
    return std::ranges::any_of(
        runs_, [first](const Run& run) { return run.shift.lines != 0 && run.start + run.size() > first; });
}

template <class Place>
bool Places<Place>::lines_moved_to(std::size_t end) const
{
    return std::ranges::any_of(runs_,
                               [end](const Run& run) { return run.shift.lines != 0 && run.start < end; });
}

template <class Place>
auto Places<Place>::finds_to(std::size_t index) const -> Finds
{
    Finds finds;
    for (const Run& run : runs_) {
        if (run.start + run.size() <= index + 1) {
            finds.add(run.finds);
            continue;
        }
        for (std::size_t at = run.start; at <= index; ++at)
            finds.add(found(at).before);
        return finds;
    }
    for (std::size_t at = sealed_; at <= index && at < size(); ++at)
        finds.add(found(at).before);
    return finds;
}

template <class Place>
auto Places<Place>::finds_after(std::size_t index) const -> Finds
{
    Finds finds;
    for (const Run& run : runs_) {
        const std::size_t run_end = run.start + run.size();
        if (run_end <= index + 1)
            continue;
        if (run.start > index) {
            finds.add(run.finds);
            continue;
        }
        for (std::size_t at = index + 1; at < run_end; ++at)
            finds.add(found(at).before);
    }
    for (std::size_t at = std::max(sealed_, index + 1); at < size(); ++at)
        finds.add(found(at).before);
    return finds;
}

template <class Place>
bool Places<Place>::word_moved_from(std::size_t first) const
{
    return std::ranges::any_of(
        runs_, [first](const Run& run) { return run.shift.word_moved && run.start + run.size() > first; });
}

template <class Place>
bool Places<Place>::word_moved_to(std::size_t end) const
{
    return std::ranges::any_of(runs_,
                               [end](const Run& run) { return run.shift.word_moved && run.start < end; });
}

template <class Place>
void Places<Place>::add_run(std::shared_ptr<const Stretch> stretch, std::size_t first, std::size_t end,
                            PlaceShift shift)
{
    if (first == end)
        return;
    Run run{.stretch = std::move(stretch), .first = first, .end = end, .start = sealed_, .shift = shift};
    for (std::size_t at = first; at < end; ++at)
        run.finds.add(run.stretch->places[at].before);
    sealed_ += run.size();
    runs_.push_back(std::move(run));
}

template <class Place>
void Places<Place>::add_whole_run(const Run& run, PlaceShift shift)
{
    // Its finds are those its places added up to, added in the same order when it was made.
    Run copy = run;
    copy.start = sealed_;
    copy.shift = shift;
    sealed_ += copy.size();
    runs_.push_back(std::move(copy));
}

template <class Place>
void Places<Place>::seal_open()
{
    if (open_.empty())
        return;
    auto stretch = std::make_shared<Stretch>();
    stretch->places = std::move(open_);
    open_.clear();
    const std::size_t count = stretch->places.size();
    add_run(std::move(stretch), 0, count, {});
}

template <class Place>
void Places<Place>::keep_first(std::size_t end)
{
    if (end >= size())
        return;
    if (end >= sealed_) {
        open_.erase(open_.begin() + static_cast<std::ptrdiff_t>(end - sealed_), open_.end());
        return;
    }
    open_.clear();
    const auto [run, within] = locate(end);
    runs_.resize(run + 1);
    Run& last = runs_.back();
    if (within == 0) {
        runs_.pop_back();
    } else {
        last.end = last.first + within;
        last.finds = {};
        for (std::size_t at = last.first; at < last.end; ++at)
            last.finds.add(last.stretch->places[at].before);
    }
    sealed_ = end;
}

template <class Place>
void Places<Place>::push_back(Place place)
{
    open_.push_back(std::move(place));
    if (open_.size() == kStretch)
        seal_open();
}

template <class Place>
void Places<Place>::append(const Places& other, std::size_t first, const PlaceShift& shift)
{
    seal_open();
    for (const Run& run : other.runs_) {
        const std::size_t run_end = run.start + run.size();
        if (run_end <= first)
            continue;
        const std::size_t skip = first > run.start ? first - run.start : 0;
        PlaceShift moved = run.shift;
        moved.add(shift);
        if (skip == 0)
            add_whole_run(run, moved);
        else
            add_run(run.stretch, run.first + skip, run.end, moved);
    }
    if (other.open_.empty())
        return;
    // The places the other had not sealed yet are copied into a stretch of their own.
    auto stretch = std::make_shared<Stretch>();
    for (std::size_t at = std::max(first, other.sealed_); at < other.size(); ++at)
        stretch->places.push_back(other.open_[at - other.sealed_]);
    const std::size_t count = stretch->places.size();
    add_run(std::move(stretch), 0, count, shift);
}

template class Places<MeasurePlace>;
template class Places<ScanPlace>;

const MeasureResumes::Kept* MeasureResumes::find(const Key& key)
{
    const auto found = std::ranges::find(kept_, key, &Kept::key);
    if (found == kept_.end())
        return nullptr;
    std::rotate(found, found + 1, kept_.end());
    return &kept_.back();
}

void MeasureResumes::store(Kept kept)
{
    auto found = std::ranges::find(kept_, kept.key, &Kept::key);
    if (found == kept_.end()) {
        if (kept_.size() == kTextsKept)
            kept_.erase(kept_.begin());
        kept_.push_back(std::move(kept));
        return;
    }
    *found = std::move(kept);
    std::rotate(found, found + 1, kept_.end());
}

}  // namespace quorvel::flow
