#include "layout/picture_rows.h"

#include <algorithm>

namespace quorvel {

std::size_t PictureRun::find(NodeId id)
{
    // A layout asks for the blocks of a run in their order, so the seat after the last one found is the
    // likeliest; the next layout begins where its band begins, a little before where the one before ended.
    // So the run is looked through from there both ways at once.
    const std::size_t count = seats.size();
    if (id < lowest || id > highest || count == 0)
        return npos;
    const auto found_at = [&](std::size_t seat) {
        if (seats[seat].node != id)
            return false;
        cursor = seat;
        return true;
    };
    if (ascending) {
        // The seat after the last one found is still the likeliest, and else a look-up far from it, as a run
        // of many pictures split by an edit far from where the layouts before had come, is not a walk.
        if (const std::size_t next = (cursor + 1) % count; found_at(cursor) || found_at(next))
            return cursor;
        const auto seat = std::ranges::lower_bound(seats, id, {}, &RowSeat::node);
        return seat != seats.end() && found_at(static_cast<std::size_t>(seat - seats.begin())) ? cursor
                                                                                               : npos;
    }
    for (std::size_t step = 0; 2 * step < count + 1; ++step) {
        if (const std::size_t ahead = (cursor + step) % count; found_at(ahead))
            return ahead;
        if (const std::size_t behind = (cursor + count - step - 1) % count; found_at(behind))
            return behind;
    }
    return npos;
}

PictureRuns::Flow::Found PictureRuns::Flow::find(NodeId id)
{
    Found found;
    if (id > highest)
        return found;
    // The blocks of a run are laid out one after another, most often those of the run made last.
    for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
        ++found.looked_at;
        if (const std::size_t seat = run->find(id); seat != PictureRun::npos) {
            found.run = &*run;
            found.seat = seat;
            return found;
        }
    }
    return found;
}

PictureRun& PictureRuns::Flow::add(PictureRun run)
{
    highest = std::max(highest, run.highest);
    return runs.emplace_back(std::move(run));
}

std::size_t PictureRun::row_of(std::size_t seat) const
{
    const auto after = std::ranges::upper_bound(row_starts, static_cast<std::uint32_t>(seat));
    return static_cast<std::size_t>(after - row_starts.begin()) - 1;
}

void PictureRuns::note_change(const Document& doc, NodeId id)
{
    if (flows_.empty())
        return;
    // Bounded as deeply as the layout goes.
    constexpr int kDeepest = 256;
    for (int depth = 0; depth < kDeepest && doc.has(id); ++depth) {
        if (Flow* own = of(id))
            own->reshaped = true;
        const NodeId parent = doc.get(id).parent;
        if (Flow* flow = of(parent);
            flow && !flow->all_touched && std::ranges::find(flow->touched, id) == flow->touched.end()) {
            // An edit touches a few blocks; beyond so many, looking at all of them costs no more.
            constexpr std::size_t kMostListed = 64;
            if (flow->touched.size() == kMostListed) {
                flow->touched.clear();
                flow->all_touched = true;
            } else {
                flow->touched.push_back(id);
            }
        }
        id = parent;
    }
}

}  // namespace quorvel
