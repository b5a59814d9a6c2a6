#include "layout/pages/stood_stretches.h"

#include <algorithm>
#include <bit>

#include "layout/pages/kept_pieces.h"

namespace quorvel::flow {
namespace {

/// How far from `count` to `end` the pieces of `asked` stand one after another, read one by one, widening
/// the ids that `proof` notes by theirs and counting their tables in; `own_layouts` where each piece's record
/// tells the layout of the boxes it took over, not a stretch proved before that held it.
std::size_t swept(const StandingAsked& asked, std::size_t count, std::size_t end, bool own_layouts,
                  StoodStretch& proof)
{
    // Every piece of a long run passes through here once after an edit of the flow's list: all that the
    // loop reads is held in registers.
    const PlacedPiece* const placed = asked.placed.data();
    const NodeId* const blocks = asked.blocks.data();
    const std::size_t line = asked.line;
    const std::uint64_t boxes_layout = asked.boxes_layout;
    const std::uint64_t reached_bits = asked.reached_bits;
    const std::uint64_t sized = asked.sizes + 1;
    const float key_room = asked.key_room.value_or(0);
    NodeId least = proof.least;
    NodeId greatest = proof.greatest;
    std::size_t tables = proof.tables;
    for (; count < end; ++count) {
        const PlacedPiece& piece = placed[count];
        const NodeId block = blocks[count];
        if (piece.block != block || piece.line != line + count ||
            (own_layouts && piece.boxes_layout != boxes_layout))
            break;
        if ((reached_bits >> (block % 64) & 1) != 0 && std::ranges::binary_search(asked.reached, block))
            break;
        // Most pieces are neither a footnote nor show a picture: one test tells.
        if ((std::bit_cast<std::uint32_t>(piece.key_room) | piece.sizes_shown) != 0) {
            // A footnote whose keys' room may have changed is asked about alone.
            if (piece.key_room != 0 && (key_room == 0 || piece.key_room != key_room))
                break;
            if (piece.sizes_shown != 0 && piece.sizes_shown != sized)
                break;
        }
        least = std::min(least, block);
        greatest = std::max(greatest, block);
        tables += piece.tables;
    }
    proof.least = least;
    proof.greatest = greatest;
    proof.tables = tables;
    return count;
}

}  // namespace

void StoodStretches::tell_layouts(std::span<const StoodStretch> stretches, std::span<PlacedPiece> placed,
                                  std::size_t from)
{
    for (const StoodStretch& stood : stretches) {
        const std::size_t end = std::min(stood.place + stood.count, placed.size());
        for (std::size_t place = std::max(stood.place, from); place < end; ++place)
            placed[place].boxes_layout = stood.boxes_layout;
    }
}

void StoodStretches::begin_pass(bool flow_kept, std::size_t flow_blocks, const PlacesLeft& left)
{
    // A pass that gave up left its own pieces first, as it proved them, and the latest pass's that it had not
    // come to where they were; one that ended left its own alone.
    if (at_work_) {
        tell_layouts(proving_, left.placed.first(std::min(left.written, left.placed.size())), 0);
        tell_layouts(proved_, left.placed, left.after);
        proved_.clear();
    } else if (!flow_kept || flow_blocks != flow_blocks_) {
        tell_layouts(proved_, left.placed, 0);
        proved_.clear();
    }
    proving_.clear();
    alone_run_ = false;
    flow_blocks_ = flow_blocks;
    at_work_ = true;
}

void StoodStretches::forget(std::span<PlacedPiece> placed, std::size_t after)
{
    tell_layouts(proved_, placed, after);
    proved_.clear();
}

std::optional<std::uint64_t> StoodStretches::boxes_layout_at(std::size_t place) const
{
    const auto after = std::ranges::upper_bound(proved_, place, {}, &StoodStretch::place);
    if (after == proved_.begin())
        return std::nullopt;
    const StoodStretch& stood = *std::prev(after);
    if (place >= stood.place + stood.count)
        return std::nullopt;
    return stood.boxes_layout;
}

void StoodStretches::end_pass()
{
    proved_.swap(proving_);
    proving_.clear();
    alone_run_ = false;
    at_work_ = false;
}

const StoodStretch* StoodStretches::proved_at(const StandingAsked& asked, std::size_t place,
                                              std::size_t index, std::size_t line,
                                              const StoodStretch* next) const
{
    // The stretch after one just taken up begins where that one ends, as the runs of pieces taken alone do,
    // and is not looked for again.
    const StoodStretch* found = next;
    if (found == nullptr || found == proved_.data() + proved_.size() || found->place != place) {
        const auto after = std::ranges::upper_bound(proved_, place, {}, &StoodStretch::place);
        if (after == proved_.begin())
            return nullptr;
        found = &*std::prev(after);
    }
    const StoodStretch& stood = *found;
    const std::size_t into = place - stood.place;
    if (into >= stood.count || stood.index + into != index || stood.line + into != line ||
        stood.boxes_layout != asked.boxes_layout)
        return nullptr;
    if (stood.key_room != 0 && (!asked.key_room || *asked.key_room != stood.key_room))
        return nullptr;
    if (stood.sizes_shown != 0 && stood.sizes_shown != asked.sizes + 1)
        return nullptr;
    // No block among its ids that an edit reached since.
    const auto reached = std::ranges::lower_bound(asked.reached, stood.least);
    if (reached != asked.reached.end() && *reached <= stood.greatest)
        return nullptr;
    return &stood;
}

Stood StoodStretches::stood_next(const StandingAsked& asked, std::size_t place, std::size_t index,
                                 StoodStretch& proof) const
{
    proof = {.index = index,
             .line = asked.line,
             .least = ~NodeId{0},
             .greatest = kNoNode,
             .key_room = asked.key_room.value_or(0),
             .sizes_shown = asked.sizes + 1};
    std::size_t count = 0;
    std::size_t as_proved = 0;
    std::size_t proved_first = 0;
    std::size_t proved_end = 0;
    const StoodStretch* following = nullptr;
    while (count < asked.most) {
        if (const StoodStretch* stood =
                proved_at(asked, place + count, index + count, asked.line + count, following)) {
            following = stood + 1;
            proved_end = static_cast<std::size_t>(following - proved_.data());
            if (count == 0)
                proved_first = proved_end - 1;
            const std::size_t taken =
                std::min(stood->place + stood->count - (place + count), asked.most - count);
            if (stood->place == place + count && taken == stood->count) {
                proof.tables += stood->tables;
            } else {
                for (const PlacedPiece& piece : asked.placed.subspan(count, taken))
                    proof.tables += piece.tables;
            }
            count += taken;
            as_proved += taken;
            proof.least = std::min(proof.least, stood->least);
            proof.greatest = std::max(proof.greatest, stood->greatest);
            continue;
        }
        // One by one up to the next stretch proved before, if this one stands so far.
        const auto next = std::ranges::upper_bound(proved_, place + count, {}, &StoodStretch::place);
        const std::size_t end =
            next == proved_.end() ? asked.most : std::min(asked.most, next->place - place);
        following = next == proved_.end() ? nullptr : &*next;
        // The pieces of a stretch proved before that no longer stands whole took over the boxes of its
        // layout, which their own records need not tell.
        if (next != proved_.begin()) {
            const StoodStretch& holding = *std::prev(next);
            if (place + count < holding.place + holding.count) {
                if (holding.boxes_layout != asked.boxes_layout)
                    break;
                const std::size_t within = std::min(end, holding.place + holding.count - place);
                count = swept(asked, count, within, false, proof);
                if (count < within)
                    break;
            }
        }
        count = swept(asked, count, end, true, proof);
        if (count < end)
            break;
    }
    return {count, as_proved, proved_first, as_proved == count ? proved_end : proved_first};
}

void StoodStretches::note(StoodStretch proof, std::size_t place, std::size_t count)
{
    if (count == 0)
        return;
    proof.place = place;
    proof.count = count;
    proving_.push_back(proof);
    alone_run_ = false;
}

void StoodStretches::note(const StoodStretch& proof, std::size_t place, std::size_t count, const Stood& stood,
                          std::size_t from, std::span<const PlacedPiece> placed)
{
    if (count == 0 || stood.as_proved < count || stood.proved_end <= stood.proved_first) {
        note(proof, place, count);
        return;
    }
    // A stretch taken wholly as stretches proved before stands as those did, each where it now stands: an
    // edit in one of them later sweeps only that one again.
    for (const StoodStretch& proved :
         std::span(proved_).subspan(stood.proved_first, stood.proved_end - stood.proved_first)) {
        const std::size_t begin = std::max(proved.place, from);
        const std::size_t end = std::min(proved.place + proved.count, from + count);
        if (begin >= end)
            continue;
        StoodStretch part = proved;
        if (begin != proved.place || end != proved.place + proved.count) {
            part.tables = 0;
            for (const PlacedPiece& piece : placed.subspan(begin, end - begin))
                part.tables += piece.tables;
        }
        part.place = place + (begin - from);
        part.count = end - begin;
        part.index = proof.index + (begin - from);
        part.line = proof.line + (begin - from);
        part.boxes_layout = proof.boxes_layout;
        proving_.push_back(part);
    }
    alone_run_ = false;
}

void StoodStretches::note_alone(StoodStretch proof, std::size_t place)
{
    // Pieces taken alone one after another, as every piece of the pass after one that laid them all out,
    // stand for the next pass in runs of a few rather than one by one. A run is no longer than an edit in
    // it may leave to be swept again.
    constexpr std::size_t kMostInRun = 32;
    if (alone_run_) {
        StoodStretch& last = proving_.back();
        if (last.count < kMostInRun && last.place + last.count == place &&
            last.index + last.count == proof.index && last.line + last.count == proof.line &&
            last.boxes_layout == proof.boxes_layout && last.key_room == proof.key_room &&
            last.sizes_shown == proof.sizes_shown) {
            ++last.count;
            last.tables += proof.tables;
            last.least = std::min(last.least, proof.least);
            last.greatest = std::max(last.greatest, proof.greatest);
            return;
        }
    }
    note(proof, place, 1);
    alone_run_ = true;
}

}  // namespace quorvel::flow
