#include "layout/engine/flow_runs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "layout/engine/caches.h"
#include "layout/engine/flow_parts.h"
#include "layout/engine/run_steps.h"

namespace quorvel::flow {
namespace {

/// Whether the hints tell how far a block moved y.
bool measured(const HeightHints& hints, NodeId id)
{
    const std::optional<HeightHints::Hint> hint = hints.known(id);
    return hint && hint->measured();
}

/// Whether the hints tell how far a block moved y in a column as wide.
bool measured_at(const HeightHints& hints, NodeId id, float width)
{
    const std::optional<HeightHints::Hint> hint = hints.known(id);
    return hint && hint->measured() && hint->width == width;
}

/// The most blocks that a run holds.
constexpr std::size_t kLongestRun = 128;

/// Whether a run ends with a block: one in 32, picked by a hash of its id, so that a block put in or taken
/// out changes only the run that it falls in.
bool ends_run(NodeId id)
{
    return (id * 0x9E3779B97F4A7C15ull) >> 59 == 0;
}

/// Where the run that begins at `begin` ends, by the ids.
std::size_t run_end(std::span<const NodeId> ids, std::size_t begin)
{
    const std::size_t last = std::min(ids.size(), begin + kLongestRun);
    for (std::size_t index = begin; index < last; ++index)
        if (ends_run(ids[index]))
            return index + 1;
    return last;
}

/// Whether the run kept for the blocks from `begin` on still fits them there, as each of its hints would.
/// The blocks are children of `parent`.
bool run_fits(const Pass& pass, HeightHints::KeptRun& kept, NodeId parent, std::span<const NodeId> ids,
              std::size_t begin, Column column)
{
    const HeightHints::Run& run = *kept.run;
    const std::size_t end = begin + run.ids.size();
    if (end > ids.size() || run.width != kept_width(column) || run.plain_lines != pass.doc.plain_lines)
        return false;
    // Estimates give way once their blocks have been laid out, though no run could be kept of them, and
    // those that only a layout asking for them makes, to one that measures.
    if (run.settles_later && !pass.estimates_holders())
        return false;
    if (!run.estimated.empty() && measured_at(*pass.request.height_hints, ids[begin], run.width))
        return false;
    // In the state of the document in which the run last fitted here, its blocks and their neighbours are
    // those it was found to fit; a stamp of 0 names no state.
    const HeightHints::Fit here{.document = pass.doc.stamp(),
                                .begin = static_cast<std::uint32_t>(begin),
                                .flow_size = static_cast<std::uint32_t>(ids.size())};
    if (here.document != 0 && kept.fitted == here)
        return true;
    // A change to a block in the run drops it; only the blocks beside it can change its ends' spacing.
    // So after an edit that left the parent as it was, which keeps the blocks in their places, a run that
    // fitted here just before fits still where the blocks beside it are as they were, without a look at
    // any of them.
    const HeightHints& hints = *pass.request.height_hints;
    const Stamp before = kept.fitted.document;
    // The index before the first wraps around, and so lies outside like the one after the last.
    const auto unchanged = [&](std::size_t index) {
        return index >= ids.size() || hints.unchanged_since(before, ids[index]);
    };
    const bool placed_alike = kept.fitted.begin == here.begin && kept.fitted.flow_size == here.flow_size &&
                              hints.unchanged_since(before, parent);
    const bool fits = placed_alike
                          ? unchanged(begin - 1) && unchanged(end)
                          : run.ids == ids.subspan(begin, run.ids.size()) &&
                                as_bits(neighbours_of(pass.doc, ids, begin)) == run.first_neighbours &&
                                as_bits(neighbours_of(pass.doc, ids, end - 1)) == run.last_neighbours;
    if (fits)
        kept.fitted = here;
    return fits;
}

/// Makes room for `more` records at once, as a vector grows.
template <typename Records>
void grow_for(Records& records, std::size_t more)
{
    if (records.capacity() - records.size() < more)
        records.reserve(std::max(records.size() + more, 2 * records.capacity()));
}

/// Makes room for the boxes of a flow of `blocks`, and some of the blocks inside those in the band. Room made
/// anew has an eighth more, for the flows around and inside it that come to want more; room that holds the
/// flow already, as that of the view's layout before fitted at rest does, is taken as it is.
void make_room_for_flow(LayoutBoxes& boxes, std::size_t blocks)
{
    const std::size_t wanted = boxes.size() + blocks + LayoutBoxes::kRoomForInnerBoxes;
    if (boxes.capacity() < wanted)
        boxes.reserve(wanted + blocks / 8);
}

/// Notes the blocks of a run that hold others as stepped over, as `note_stepped_over` would one by one.
void note_holders(SteppedBlocks& noted, const HeightHints::Run& run)
{
    // Written in place, with no check of the room for each: a long document's runs hold many.
    const std::size_t holders = run.holder_count();
    SteppedBlock* next = noted.extend(holders).data();
    const auto note = [&](const auto& id_at) {
        for (std::size_t holder = 0; holder < holders; ++holder)
            *next++ = {.node = id_at(run.holder_place(holder)),
                       .measurement = run.holder_measurement(holder)};
    };
    // Most runs step alike, which the loop then reads with nothing to choose at each holder.
    const RunIds::Reader ids = run.ids.reader();
    if (!ids.listed && ids.step == ids.then_step)
        note([first = ids.first, step = ids.step](std::uint32_t place) { return first + step * place; });
    else
        note([&ids](std::uint32_t place) { return ids[place]; });
}

/// Whether the view's last layout, where the new one is not written in its room, recorded the boxes of a
/// run at the same number, from the same place, under the same stamp: those written now are the same, and
/// keep it.
bool recorded_alike(const Pass& pass, const BoxRun& placed)
{
    if (!pass.earlier)
        return false;
    const std::span<const BoxRun> runs = pass.earlier->boxes.runs();
    const auto found = std::ranges::lower_bound(runs, placed.first, {}, &BoxRun::first);
    return found != runs.end() && !found->spans && found->first == placed.first && found->end == placed.end &&
           found->stamp == placed.stamp && found->top == placed.top && found->across == placed.across;
}

/// Records the blocks of a run as stepped over, as `step_over` would one by one, if all of them are out of
/// the band, and answers where they end; else records nothing. `boxes` is the stamp of the boxes last
/// recorded for the run: where the layout is written in the room of those boxes and they lie where the run
/// is placed now, they are taken over unwritten; else the run's boxes are written, under a new stamp unless
/// the view's last layout holds the same.
std::optional<double> step_over_run(Pass& pass, const HeightHints::Run& run, Column column, double y,
                                    std::uint64_t& boxes)
{
    ++pass.caches.work.runs_stepped;
    LayoutResult& out = *pass.out;
    out.settles_later |= run.settles_later;
    pass.settling_steps += run.settles_later ? 1 : 0;
    const double top = y;
    if (!pass.first_inside)
        pass.first_inside = top;
    const double bottom = run_bottom(run, top);
    // Most runs lie far out of the band, and the few that reach into it are laid out block by block; so are
    // those of estimates of blocks that hold others above it, as the text in view stands on them.
    if (pass.in_band(top, bottom) || (run.settles_later && !pass.below_band(top)))
        return std::nullopt;
    note_holders(out.stepped_over, run);
    out.partial = true;
    // The boxes follow one another down the page, so that a look-up of a point passes over them at once.
    const auto first_box = static_cast<std::uint32_t>(out.boxes.size());
    BoxRun placed{.first = first_box,
                  .end = first_box + static_cast<std::uint32_t>(run.ids.size()),
                  .stamp = boxes,
                  .across = {.x = column.x, .w = column.width},
                  .top = top};
    if (boxes != 0 && out.boxes.take_over_run(placed))
        return bottom;
    // Where an edit above moved the run, as a line more in a block does every block below it, the boxes
    // kept for it from its top are placed from where it now begins rather than made anew.
    if (boxes != 0) {
        const std::uint64_t moved = new_stamp();
        if (out.boxes.take_over_moved_run(placed, moved)) {
            boxes = moved;
            ++pass.caches.work.runs_moved;
            return bottom;
        }
    }
    grow_for(out.boxes, run.ids.size());
    // The boxes are made a batch at a time and added together, which spares a check of the room for each;
    // they are kept from the run's top.
    RunBoxes placing(run, column, top);
    std::array<LayoutBox, kLongestRun> batch;
    for (std::size_t from = 0; from < run.ids.size(); from += batch.size()) {
        const std::size_t count = std::min(batch.size(), run.ids.size() - from);
        for (std::size_t made = 0; made < count; ++made)
            batch[made] = placing.next_from_top(from + made);
        out.boxes.append_from_top(std::span(batch).first(count), top);
    }
    if (boxes == 0 || !recorded_alike(pass, placed)) {
        boxes = new_stamp();
        placed.stamp = boxes;
    }
    // The boxes were written anew: nothing vouches that another run held them at the same places.
    placed.shape = new_stamp();
    out.boxes.add_run(placed);
    return bottom;
}

/// Whether a kept run holds the blocks from `begin` to `end`, and no others: laying them out again, which
/// wrote the hint of none of them anew, left it standing for them.
bool holds_just(const HeightHints::Run& run, std::span<const NodeId> ids, std::size_t begin, std::size_t end)
{
    if (run.ids.size() != end - begin)
        return false;
    for (std::size_t index = begin; index < end; ++index)
        if (run.ids[index - begin] != ids[index])
            return false;
    return true;
}

/// Keeps the hints of the blocks from `begin` to `end` as a run, if each of them stands for its block
/// where it was just laid out or stepped over, from `top` down to `bottom`, and stepping over them from
/// `top` ends where they did.
void keep_as_run(Pass& pass, std::span<const NodeId> ids, std::size_t begin, std::size_t end, Column column,
                 double top, double bottom)
{
    HeightHints& hints = *pass.request.height_hints;
    if (const HeightHints::KeptRun* kept = hints.kept_run(ids[begin]);
        kept && holds_just(*kept->run, ids, begin, end))
        return;
    // Added up from nothing, as stepping over the run adds them up.
    double span = 0;
    for (std::size_t index = begin; index < end; ++index) {
        const NodeId id = ids[index];
        if (!pass.doc.has(id))
            return;
        const std::optional<HeightHints::Hint> hint = hints.known(id);
        if (!hint || !fits(*hint, column, neighbours_of(pass.doc, ids, index)))
            return;
        span = static_cast<double>(span + hint->advance);
    }
    if (top + span == bottom)
        hints.keep_run(pass.doc, ids.subspan(begin, end - begin), column.width, pass.doc.plain_lines);
}

/// Adds the estimated advance of the block at `member` of a run, keeping one alone while every block so far
/// shares it: a long document's blocks of a kind and length, estimated alike, take no room each.
void add_estimate(CompactVector<float>& estimated, std::size_t member, float advance)
{
    if (estimated.size() == 1 && member > 0) {
        if (estimated[0] == advance)
            return;
        const float shared = estimated[0];
        for (std::size_t alike = 1; alike < member; ++alike)
            estimated.push_back(shared);
    }
    estimated.push_back(advance);
}

/// Steps over the blocks from `begin` to `end` on their estimates, if none of them was measured at the
/// column's width, the pass can estimate all of them, and they lie out of the band at those estimates, and
/// keeps them as a run; else records nothing.
std::optional<double> step_over_estimated(Pass& pass, std::span<const NodeId> ids, std::size_t begin,
                                          std::size_t end, Column column, double y)
{
    const HeightHints& hints = *pass.request.height_hints;
    HeightHints::Run run{.width = kept_width(column), .plain_lines = pass.doc.plain_lines};
    std::optional<Estimates::Estimate> first;
    // Where the next block begins at the estimates so far.
    double next = y;
    for (std::size_t index = begin; index < end; ++index) {
        const NodeId id = ids[index];
        if (!pass.doc.has(id))
            return std::nullopt;
        const std::optional<HeightHints::Hint> hint = hints.known(id);
        const bool measured_elsewhere = hint && hint->measured();
        if (measured_elsewhere && hint->width == run.width)
            return std::nullopt;
        // A block that holds others is estimated only where a layout asks for it, and only where it was
        // measured at another width: one never measured is laid out, as its insides may be what no estimate
        // stands for. One that holds none is estimated only where it was never measured.
        const NodeView node = pass.doc.get(id);
        if (node.children.empty() ? measured_elsewhere : !(measured_elsewhere && pass.estimates_holders()))
            return std::nullopt;
        const std::optional<Estimates::Estimate> estimate = pass.estimates.estimate(pass, node, column, next);
        if (!estimate)
            return std::nullopt;
        first = first ? first : estimate;
        add_estimate(run.estimated, index - begin, static_cast<float>(estimate->advance));
        // A block that holds others is noted stepped over as one stepped over on its hint is, with no
        // measurement behind it: the run's measurements all follow from 0 by nothing.
        if (!node.children.empty())
            run.holders.push_back(static_cast<std::uint32_t>(index - begin));
        run.settles_later |= !node.children.empty();
        run.ids.push_back(id);
        next += estimate->advance;
    }
    run.add_up_span();
    if (!first || pass.in_band(y, run_bottom(run, y)))
        return std::nullopt;
    run.fit_holders();
    run.first_neighbours = as_bits(neighbours_of(pass.doc, ids, begin));
    run.last_neighbours = as_bits(neighbours_of(pass.doc, ids, end - 1));
    // The blocks of a run share the spacing about their boxes, so the first block's estimate stands for all.
    run.forms.push_back(*first);
    std::uint64_t boxes = 0;
    const std::optional<double> stepped = step_over_run(pass, run, column, y, boxes);
    if (stepped)
        pass.request.height_hints->keep_estimated_run(std::move(run), boxes);
    return stepped;
}

/// Whether the layout is a first look that has passed below the band, where the rest of a flow from the
/// block `next` on may be guessed at once: the hints know nothing of it, so that no box is lost that they
/// would place.
bool may_guess_rest(const Pass& pass, NodeId next, double y)
{
    const LayoutViewport viewport = pass.band();
    const HeightHints& hints = *pass.request.height_hints;
    return pass.request.rough_tail && viewport.limited() && y > viewport.band_bottom() &&
           !pass.floats.any_below(y) && !hints.run(next) && !measured(hints, next);
}

/// Steps over the blocks of a flow from `begin` on at once, each as high as those before it were on the
/// whole, from `top` down to `y`, and answers where they end. They get no boxes: the layout is rough.
double guess_rest(Pass& pass, std::size_t begin, std::size_t size, double top, double y)
{
    pass.out->partial = true;
    pass.out->rough = true;
    const double each = (static_cast<double>(y) - top) / static_cast<double>(begin);
    return static_cast<double>(y + each * static_cast<double>(size - begin));
}

}  // namespace

double lay_out_in_runs(Pass& pass, std::span<const NodeId> ids, Column column, double y)
{
    HeightHints& hints = *pass.request.height_hints;
    const NodeId parent = pass.doc.has(ids.front()) ? pass.doc.get(ids.front()).parent : kNoNode;
    const double flow_top = y;
    SteppedParts parts(pass, parent, ids, column);
    // Each block records a box at least; room for all at once spares a long flow's boxes being copied as
    // they grow, which would hold them twice over for a while. A first look makes those of the band alone.
    if (!pass.request.rough_tail)
        make_room_for_flow(pass.out->boxes, ids.size());
    for (std::size_t begin = 0; begin < ids.size();) {
        // Each step counts as a block laid out toward the next ask whether to give up, a run stepped over
        // among them: the first layout of millions of short blocks steps over nearly all of them and lays out
        // few, and would not ask at all before its end.
        pass.caches.stop.give_up_if_asked();
        if (begin > 0 && may_guess_rest(pass, ids[begin], y)) {
            hints.keep_stepped_parts(parent, {});
            return guess_rest(pass, begin, ids.size(), flow_top, y);
        }
        // A part taken over joins the runs and parts stepped over beside it into one, as a run does: the
        // parts that a view measuring what its width step estimated left a share at a time become one again,
        // rather than many that the hints keep too few of, those measured apart from those still estimated.
        // One refused ends the part so far where it began.
        if (HeightHints::SteppedPart* part = hints.stepped_part(parent, begin, ids[begin])) {
            const PartSoFar from = part_from(pass, begin, y);
            if (take_over_part(pass, *part, ids, begin, column, y)) {
                parts.stepped(pass, from, part);
                y = part->bottom;
                begin = part->end;
                continue;
            }
            parts.ends(pass, begin, y);
        }
        HeightHints::KeptRun* kept = pass.floats.any_below(y) ? nullptr : hints.kept_run(ids[begin]);
        if (kept && run_fits(pass, *kept, parent, ids, begin, column)) {
            const HeightHints::Run& run = *kept->run;
            const std::size_t count = run.ids.size();
            const PartSoFar from = part_from(pass, begin, y);
            if (const std::optional<double> bottom = step_over_run(pass, run, column, y, kept->boxes)) {
                parts.stepped(pass, from);
                y = *bottom;
                begin += count;
                continue;
            }
        }
        const std::size_t end = run_end(ids, begin);
        const bool settled = !pass.floats.any_below(y);
        if (settled && pass.request.estimate_unmeasured) {
            const PartSoFar from = part_from(pass, begin, y);
            if (const std::optional<double> bottom = step_over_estimated(pass, ids, begin, end, column, y)) {
                parts.stepped(pass, from);
                y = *bottom;
                begin = end;
                continue;
            }
        }
        parts.ends(pass, begin, y);
        const double top = y;
        y = lay_out_each(pass, ids, begin, end, column, y);
        if (settled && !pass.floats.any_below(y))
            keep_as_run(pass, ids, begin, end, column, top, y);
        // Estimates kept for these blocks, which they now stand for no longer, give way.
        hints.forget_estimated_run(ids[begin]);
        begin = end;
    }
    parts.ends(pass, ids.size(), y);
    parts.keep(hints);
    return y;
}

}  // namespace quorvel::flow
