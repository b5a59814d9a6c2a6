#include "layout/engine/flow_parts.h"

#include <cstring>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "layout/engine/block_dispatch.h"
#include "layout/engine/caches.h"
#include "layout/engine/run_steps.h"

namespace quorvel::flow {
namespace {

/// Whether the notes of the blocks of a part that hold others are at hand, in the layout before this one,
/// which last stepped over the part and made them; they are not where that layout is another, though some
/// were noted.
bool holders_noted(const Pass& pass, const HeightHints::SteppedHolders& holders)
{
    if (holders.end == holders.first)
        return true;
    const LayoutResult* earlier = pass.earlier;
    return earlier && earlier->generation == holders.layout && holders.end <= earlier->stepped_over.size();
}

/// The boxes of the first blocks of a part from the block `begin` on that this layout wrote over, where more
/// boxes now come before the part than when it was kept, as stepping over its runs from where each was
/// placed writes them, each from its run's top, read from the runs the hints keep for them: none where this
/// layout wrote over none, and nothing where one of those runs is not kept as its boxes were written.
std::optional<std::vector<LayoutBox>> boxes_written_over(Pass& pass, const HeightHints::SteppedPart& part,
                                                         std::span<const NodeId> ids, std::size_t begin,
                                                         Column column)
{
    const LayoutBoxes& boxes = pass.out->boxes;
    const std::size_t count = boxes.written_over(part.boxes);
    std::vector<LayoutBox> written;
    if (count == 0)
        return written;
    written.reserve(count);
    HeightHints& hints = *pass.request.height_hints;
    std::size_t index = begin;
    for (const BoxRun& run : boxes.stepped_runs(part.boxes)) {
        const HeightHints::KeptRun* each = index < part.end ? hints.kept_run(ids[index]) : nullptr;
        const std::size_t blocks = run.end - run.first;
        if (!each || each->boxes != run.stamp || each->run->ids.size() != blocks)
            return std::nullopt;
        RunBoxes placing(*each->run, column, run.top);
        for (std::size_t member = 0; member < blocks && written.size() < count; ++member)
            written.push_back(placing.next_from_top(member));
        if (written.size() == count)
            return written;
        index += blocks;
    }
    return std::nullopt;
}

using KeptRuns = std::vector<HeightHints::KeptRun*>;

/// Reads into `kept` each run of a part from the block `begin` on as the hints keep it, from what they keep
/// beside its record, not from the record; answers whether every run its boxes name is kept, as long as
/// they are and with the stamp of its boxes there, and the runs end where the part does. Those of a long
/// thread's thousands of runs are each asked for before any is read, so that the waits for them overlap.
bool kept_runs_of(Pass& pass, const HeightHints::SteppedPart& part, std::span<const NodeId> ids,
                  std::size_t begin, KeptRuns& kept)
{
    HeightHints& hints = *pass.request.height_hints;
    const std::span<const BoxRun> runs = pass.out->boxes.stepped_runs(part.boxes);
    if (runs.empty())
        return false;
    kept.clear();
    kept.reserve(runs.size());
    std::size_t index = begin;
    for (const BoxRun& run : runs) {
        HeightHints::KeptRun* each = index < part.end ? hints.kept_run(ids[index]) : nullptr;
        if (!each)
            return false;
        __builtin_prefetch(each);
        kept.push_back(each);
        index += run.end - run.first;
    }
    for (std::size_t number = 0; number < runs.size(); ++number)
        if (kept[number]->boxes != runs[number].stamp ||
            kept[number]->blocks != runs[number].end - runs[number].first)
            return false;
    return index == part.end;
}

/// Takes over at once the boxes of a part of a flow from the block `begin` on that an edit above moved to
/// `y`, as a line more in a block moves every block below it, if all of its runs are kept and would be
/// stepped over there: each run is placed from where it now begins, as stepping over it there places it,
/// its boxes kept from its top unwritten, and held under a new stamp, as `step_over_run` would move them one
/// by one. Answers where the part now ends, if it did, and leaves in `tops` where each of its runs now
/// begins.
std::optional<double> take_over_moved_part(Pass& pass, HeightHints::SteppedPart& part,
                                           std::span<const NodeId> ids, std::size_t begin, Column column,
                                           double y, std::vector<double>& tops, KeptRuns& kept)
{
    LayoutBoxes& boxes = pass.out->boxes;
    const std::span<const BoxRun> runs = boxes.stepped_runs(part.boxes);
    if (!kept_runs_of(pass, part, ids, begin, kept))
        return std::nullopt;
    // Where each run now begins.
    tops.clear();
    tops.reserve(runs.size());
    double bottom = y;
    for (const HeightHints::KeptRun* each : kept) {
        tops.push_back(bottom);
        bottom = run_bottom(*each, bottom);
    }
    // Each run lies out of the band where all of them together do.
    if (pass.in_band(y, bottom))
        return std::nullopt;
    const std::optional<std::vector<LayoutBox>> written_over =
        boxes_written_over(pass, part, ids, begin, column);
    if (!written_over)
        return std::nullopt;
    const std::uint64_t first_stamp = new_stamps(runs.size());
    const auto stamp_of = [&](std::size_t number) {
        const std::uint64_t stamp = first_stamp + number;
        kept[number]->boxes = stamp;
        return std::pair{tops[number], stamp};
    };
    if (!boxes.take_over_moved_stepped(part.boxes, stamp_of, *written_over))
        return std::nullopt;
    pass.caches.work.runs_moved += runs.size();
    ++pass.caches.work.parts_moved;
    return bottom;
}

/// Moves the seams of a part just taken over to where its boxes, runs, notes and top now are, from where they
/// were `before`; where it holds other numbers of them than before, its seams no longer say where its
/// stretches lie, and it keeps none. A part that moved down the flow has its runs' tops in `tops`, one a
/// run, as the layout placed them: a seam's top is read from there, not shifted by the distance moved, so
/// that a stretch cut at the seam begins and ends to the bit where a layout afresh steps over it.
void carry_seams(HeightHints::SteppedPart& part, const HeightHints::SteppedPart& before,
                 std::span<const double> tops)
{
    const bool alike = part.boxes.end - part.boxes.first == before.boxes.end - before.boxes.first &&
                       part.boxes.runs == before.boxes.runs &&
                       part.holders.end - part.holders.first == before.holders.end - before.holders.first;
    if (!alike) {
        part.seams.clear();
        return;
    }
    for (HeightHints::SteppedPart::Seam& seam : part.seams) {
        const std::uint32_t run = seam.run - before.boxes.first_run;
        if (part.top != before.top) {
            if (run >= tops.size()) {
                part.seams.clear();
                return;
            }
            seam.top = tops[run];
        }
        seam.box = seam.box - before.boxes.first + part.boxes.first;
        seam.run = run + part.boxes.first_run;
        seam.holder = seam.holder - before.holders.first + part.holders.first;
    }
}

/// Whether the blocks beside a part kept in the state `before` lay out its ends as they did: unchanged since,
/// or of the kinds that its first and last runs were kept beside, as `run_fits` finds of a run, so that a
/// letter typed into the block just after the part, which drops that block's run and cuts a part there,
/// leaves the stretch above it to be taken over at once.
bool ends_as_they_were(const Pass& pass, const HeightHints::SteppedPart& part, std::span<const NodeId> ids,
                       std::size_t begin, Stamp before)
{
    const HeightHints& hints = *pass.request.height_hints;
    const auto unchanged = [&](std::size_t index) {
        return index >= ids.size() || hints.unchanged_since(before, ids[index]);
    };
    if (unchanged(begin - 1) && unchanged(part.end))
        return true;
    const HeightHints::Run* first = hints.run(ids[begin]);
    const std::optional<HeightHints::Hint> last_hint = hints.known(ids[part.end - 1]);
    const HeightHints::Run* last = last_hint ? hints.run(last_hint->run) : nullptr;
    if (!first || !last || last->ids.size() > part.end - begin ||
        ids[part.end - last->ids.size()] != last_hint->run)
        return false;
    return (unchanged(begin - 1) ||
            as_bits(neighbours_of(pass.doc, ids, begin)) == first->first_neighbours) &&
           (unchanged(part.end) ||
            as_bits(neighbours_of(pass.doc, ids, part.end - 1)) == last->last_neighbours);
}

/// Fewer runs than this are as quickly stepped over one by one.
constexpr std::uint32_t kFewestRunsInPart = 8;

/// Whether the blocks of a part stand in the flow `ids` from `begin` on as they stood in the flow it was kept
/// in: the same blocks in the same order, whatever came or went before them or after them.
bool blocks_stand_as_kept(const HeightHints::SteppedPart& part, std::span<const NodeId> ids,
                          std::size_t begin)
{
    const std::size_t count = part.end - part.fitted.begin;
    if (part.first == kNoNode || part.end > part.flow.size() || begin + count > ids.size())
        return false;
    const NodeId* was = part.flow.data() + part.fitted.begin;
    const NodeId* now = ids.data() + begin;
    return was == now || std::memcmp(was, now, count * sizeof(NodeId)) == 0;
}

/// A part found again from the block `begin` on in a flow of `flow_size` blocks, its blocks and seams
/// numbered as they now stand.
HeightHints::SteppedPart followed_to(const HeightHints::SteppedPart& part, std::size_t begin,
                                     std::size_t flow_size)
{
    HeightHints::SteppedPart moved = part;
    const auto shift = static_cast<std::uint32_t>(begin) - part.fitted.begin;
    moved.fitted.begin = static_cast<std::uint32_t>(begin);
    moved.fitted.flow_size = static_cast<std::uint32_t>(flow_size);
    moved.end += shift;
    for (HeightHints::SteppedPart::Seam& seam : moved.seams)
        seam.begin += shift;
    return moved;
}

/// Where the blocks of a part were found again at other numbers, or between other blocks, its runs now fit
/// there, as `run_fits` would find one by one, so that a run dropped later still cuts the part at it.
void refit(std::span<HeightHints::KeptRun* const> kept, const HeightHints::Fit& here)
{
    std::uint32_t begin = here.begin;
    for (HeightHints::KeptRun* each : kept) {
        each->fitted = {.document = here.document, .begin = begin, .flow_size = here.flow_size};
        begin += each->blocks;
    }
}

/// Takes over the part as `take_over_part` does, where its blocks are known to stand as they did:
/// `followed` where they were found again among the flow's blocks, as the parent changed since; else where
/// the parent is as it was.
bool take_over_known_part(Pass& pass, HeightHints::SteppedPart& part, std::span<const NodeId> ids,
                          std::size_t begin, Column column, double y, bool followed)
{
    const HeightHints& hints = *pass.request.height_hints;
    const HeightHints::Fit here{.document = pass.doc.stamp(),
                                .begin = static_cast<std::uint32_t>(begin),
                                .flow_size = static_cast<std::uint32_t>(ids.size())};
    // Each of its runs, unless it has been dropped since, fits again where it did in a flow whose parent
    // is as it was, or among the same blocks, between the blocks it fitted between, as `run_fits` finds,
    // and lies out of the band from the same place.
    const Stamp before = part.fitted.document;
    const bool same_flow =
        part.fitted.flow_size == here.flow_size && part.fitted.begin == here.begin &&
        part.end <= ids.size() &&
        (before == here.document || ((followed || hints.unchanged_since(before, part.parent)) &&
                                     ends_as_they_were(pass, part, ids, begin, before)));
    // One that holds estimates which only a layout asking for them makes gives way to one that measures, and
    // above the band to the blocks laid out, as the text in view stands on them.
    if (part.settles_later &&
        (!pass.estimates_holders() || !pass.band().limited() || y <= pass.band().band_bottom()))
        return false;
    if (!same_flow || here.document == 0 || part.end > ids.size() || part.x != static_cast<float>(column.x) ||
        part.width != kept_width(column) || part.plain_lines != pass.doc.plain_lines ||
        pass.floats.any_below(y) || !holders_noted(pass, part.holders))
        return false;
    if (part.top == y && pass.in_band(part.top, part.bottom))
        return false;
    // Blocks laid out whole before it when it was kept may now be stepped over in runs, as a layout between
    // the shares of a view that measures steps over what the share before it measured.
    if (!pass.out->boxes.bring_stepped_runs(part.boxes))
        return false;
    const HeightHints::SteppedPart before_taken = {
        .top = part.top, .boxes = part.boxes, .holders = part.holders};
    std::vector<double> tops;
    KeptRuns kept;
    if (part.top != y) {
        const std::optional<double> bottom =
            take_over_moved_part(pass, part, ids, begin, column, y, tops, kept);
        if (!bottom)
            return false;
        part.top = y;
        part.bottom = *bottom;
    } else if (const std::optional<std::vector<LayoutBox>> written_over =
                   boxes_written_over(pass, part, ids, begin, column);
               !written_over || (followed && !kept_runs_of(pass, part, ids, begin, kept)) ||
               !pass.out->boxes.take_over_stepped(part.boxes, *written_over)) {
        return false;
    }
    if (followed)
        refit(kept, here);
    if (!pass.first_inside)
        pass.first_inside = y;
    LayoutResult& out = *pass.out;
    out.partial = true;
    const auto first_holder = static_cast<std::uint32_t>(out.stepped_over.size());
    if (part.holders.end != part.holders.first)
        out.stepped_over.append(pass.earlier->stepped_over, part.holders.first, part.holders.end);
    part.holders = {.first = first_holder,
                    .end = static_cast<std::uint32_t>(out.stepped_over.size()),
                    .layout = out.generation};
    part.fitted = here;
    carry_seams(part, before_taken, tops);
    pass.out->settles_later |= part.settles_later;
    pass.settling_steps += part.settles_later ? 1 : 0;
    return true;
}

}  // namespace

/// Takes over at once the boxes of a part of a flow from the block `begin` on, as the part kept for it has
/// them, if its blocks would all be stepped over in the runs it names as they were, where they were or
/// moved to `y`; answers whether it did.
bool take_over_part(Pass& pass, HeightHints::SteppedPart& part, std::span<const NodeId> ids,
                    std::size_t begin, Column column, double y)
{
    const HeightHints& hints = *pass.request.height_hints;
    const bool as_kept = part.fitted.begin == begin && part.fitted.flow_size == ids.size() &&
                         (part.fitted.document == pass.doc.stamp() ||
                          hints.unchanged_since(part.fitted.document, part.parent));
    // Where blocks came or went in the flow since, as an item made or joined in a long list, the part is
    // found again by its blocks, and is kept as it is unless all of it is taken over.
    if (as_kept || part.fitted.document == 0 || !blocks_stand_as_kept(part, ids, begin))
        return take_over_known_part(pass, part, ids, begin, column, y, false);
    HeightHints::SteppedPart followed = followed_to(part, begin, ids.size());
    if (!take_over_known_part(pass, followed, ids, begin, column, y, true))
        return false;
    part = std::move(followed);
    return true;
}

SteppedParts::SteppedParts(const Pass& pass, NodeId parent, std::span<const NodeId> ids, Column column)
    : parent_(parent), ids_(ids), column_(column), plain_lines_(pass.doc.plain_lines)
{
    const NodeView holder = pass.doc.get(parent);
    if (holder.id == parent && holder.children.data() == ids.data() && holder.children.size() == ids.size())
        flow_ = &holder.children_kept();
}

void SteppedParts::stepped(const Pass& pass, const PartSoFar& from, const HeightHints::SteppedPart* taken)
{
    const bool settles = pass.settling_steps != from.settling_steps;
    if (so_far_.found && so_far_settles_ != settles)
        ends_at(pass, from);
    if (!so_far_.found) {
        so_far_ = from;
        so_far_settles_ = settles;
        seams_.clear();
    } else if (taken || after_taken_) {
        seams_.push_back({.begin = static_cast<std::uint32_t>(from.begin),
                          .box = from.boxes.first,
                          .run = from.boxes.first_run,
                          .holder = from.first_holder,
                          .top = from.top});
    }
    if (taken)
        seams_.insert(seams_.end(), taken->seams.begin(), taken->seams.end());
    after_taken_ = taken != nullptr;
}

void SteppedParts::ends_at(const Pass& pass, const PartSoFar& at)
{
    if (!so_far_.found)
        return;
    SteppedBoxes boxes = so_far_.boxes;
    boxes.end = at.boxes.first;
    boxes.runs = at.boxes.first_run - boxes.first_run;
    boxes.layout = pass.out->boxes.layout();
    if (boxes.runs >= kFewestRunsInPart && pass.doc.stamp() != 0)
        parts_.push_back({.parent = parent_,
                          .fitted = {.document = pass.doc.stamp(),
                                     .begin = static_cast<std::uint32_t>(so_far_.begin),
                                     .flow_size = static_cast<std::uint32_t>(ids_.size())},
                          .end = static_cast<std::uint32_t>(at.begin),
                          .first = ids_[so_far_.begin],
                          .flow = flow_ ? *flow_ : NodeIds{},
                          .top = so_far_.top,
                          .bottom = at.top,
                          .x = static_cast<float>(column_.x),
                          .width = kept_width(column_),
                          .plain_lines = plain_lines_,
                          .settles_later = so_far_settles_,
                          .boxes = boxes,
                          .holders = {.first = so_far_.first_holder,
                                      .end = at.first_holder,
                                      .layout = pass.out->generation},
                          .seams = std::move(seams_)});
    so_far_ = {};
    seams_.clear();
    after_taken_ = false;
}

}  // namespace quorvel::flow
