#include "layout/tables/cells_widest_first.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace quorvel::flow {

std::size_t CellsWidestFirst::first_run_within(double width) const
{
    std::size_t first = 0;
    std::size_t end = run_count();
    while (first < end) {
        const std::size_t middle = first + (end - first) / 2;
        if (run_of(middle).width > width)
            first = middle + 1;
        else
            end = middle;
    }
    return first;
}

std::size_t CellsWidestFirst::run_at(std::size_t place) const
{
    std::size_t first = 0;
    std::size_t end = run_count();
    while (first < end) {
        const std::size_t middle = first + (end - first) / 2;
        if (run_end(middle) <= place)
            first = middle + 1;
        else
            end = middle;
    }
    return first;
}

CellsWidestFirst::Range CellsWidestFirst::alike(float width) const
{
    const std::size_t run = first_run_within(width);
    const std::size_t first = first_of(run);
    return {first, run < run_count() && run_of(run).width == width ? run_end(run) : first};
}

std::size_t CellsWidestFirst::wider_than(double width) const
{
    return first_of(first_run_within(width));
}

float CellsWidestFirst::width_at(std::size_t place) const
{
    return run_of(run_at(place)).width;
}

void CellsWidestFirst::make_room()
{
    if (slots_.size() == slots_.capacity())
        slots_.reserve(slots_.size() + room_for_more_runs(run_count()));
}

void CellsWidestFirst::open_run(std::size_t run, float width)
{
    make_room();
    const WidthOfCell made{std::bit_cast<std::uint32_t>(width),
                           std::bit_cast<KeptRooms>(static_cast<std::uint32_t>(first_of(run)))};
    slots_.insert(slots_.begin() + static_cast<std::ptrdiff_t>(count_ + run), made);
}

void CellsWidestFirst::close_if_empty(std::size_t run)
{
    if (first_of(run) == run_end(run))
        slots_.erase(slots_.begin() + static_cast<std::ptrdiff_t>(count_ + run));
}

std::size_t CellsWidestFirst::move(std::size_t place, float width)
{
    const std::size_t from = run_at(place);
    const float was = run_of(from).width;
    if (was == width)
        return place;
    if (was < width) {
        // Towards the wider: it changes places with the first entry of each run on its way, which it passes
        // to stand after the last run at least as wide as it becomes, and each of those runs moves on by one.
        const std::size_t to = first_run_within(width);
        const bool joins = run_of(to).width == width;
        for (std::size_t run = from + 1; run-- > (joins ? to + 1 : to);) {
            std::swap(slots_[place], slots_[first_of(run)]);
            place = first_of(run);
        }
        for (std::size_t run = to; run < from; ++run)
            set_end(run, run_end(run) + 1);
        std::size_t left = from;
        if (!joins) {
            open_run(to, width);
            set_end(to, run_end(to) + 1);
            ++left;
        }
        close_if_empty(left);
        return place;
    }
    // Towards the narrower, the same the other way, with the last entry of each run it passes, to stand
    // before the first run at most as wide as it becomes.
    const std::size_t within = first_run_within(width);
    const bool joins = within < run_count() && run_of(within).width == width;
    // The last run that it passes.
    const std::size_t last = within - 1;
    for (std::size_t run = from; run <= last; ++run) {
        std::swap(slots_[place], slots_[run_end(run) - 1]);
        place = run_end(run) - 1;
    }
    for (std::size_t run = from; run <= last; ++run)
        set_end(run, run_end(run) - 1);
    if (!joins) {
        open_run(last + 1, width);
        set_end(last + 1, run_end(last) + 1);
    }
    close_if_empty(from);
    return place;
}

std::size_t CellsWidestFirst::insert(WidthOfCell entry, float width)
{
    std::size_t run = first_run_within(width);
    if (run == run_count() || run_of(run).width != width)
        open_run(run, width);
    const std::size_t place = run_end(run);
    make_room();
    slots_.insert(slots_.begin() + static_cast<std::ptrdiff_t>(place), entry);
    ++count_;
    for (; run < run_count(); ++run)
        set_end(run, run_end(run) + 1);
    return place;
}

bool CellsWidestFirst::runs_sound() const
{
    for (std::size_t run = 0; run < run_count(); ++run) {
        if (run_end(run) <= first_of(run) || (run > 0 && !(run_of(run - 1).width > run_of(run).width)))
            return false;
    }
    return run_count() == 0 ? count_ == 0 : run_end(run_count() - 1) == count_;
}

KeptRooms KeptRooms::within(const BreakRooms& rooms)
{
    // Each end moves inwards to the step at or within it; an end past the widest step holds no room beyond
    // it.
    const double least = std::ceil(std::max(rooms.least, 0.0) * kSteps);
    const double beyond = std::floor(rooms.beyond * kSteps);
    return {.least = least > kWidest ? kNone : static_cast<std::uint16_t>(least),
            .beyond = rooms.beyond == std::numeric_limits<double>::infinity() ? kNone
                      : !(beyond > 0)                                         ? std::uint16_t{0}
                                      : static_cast<std::uint16_t>(std::min<double>(beyond, kWidest))};
}

}  // namespace quorvel::flow
