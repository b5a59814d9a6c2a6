#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "document/node.h"

// What a view's pass proved of the stretches of pieces it took over, kept for its next pass: a stretch that
// stood one after another then, in a flow whose list of blocks no edit has changed since, still does, so the
// next pass checks again only what an edit can change of it (which blocks it reached, the room of the notes'
// keys, the sizes the image cache answers) rather than sweeping over every piece of a long run again.

namespace quorvel::flow {

struct PlacedPiece;

/// What proving that pieces from a place on stood one after another reads: the pieces from that place, the
/// blocks of the flow from the first of theirs, the number of the first piece's lines, how many pieces the
/// stretch may hold at most, and what a piece must agree with to stand in it.
struct StandingAsked {
    std::span<const PlacedPiece> placed;
    std::span<const NodeId> blocks;
    std::size_t line = 0;
    std::size_t most = 0;
    /// The layout of the column before's block boxes, which each piece of the stretch took over.
    std::uint64_t boxes_layout = 0;
    /// The blocks edits reached since, in order, with a bit for each by its id modulo 64.
    std::span<const NodeId> reached;
    std::uint64_t reached_bits = 0;
    /// The room the keys of the flow's footnotes take in the pass, once one asked.
    std::optional<float> key_room;
    /// The image cache's count of changed sizes.
    std::uint64_t sizes = 0;
};

/// What a pass proved of one stretch it took over: its pieces stand at `place` on in the view's pieces after
/// that pass, hold the blocks of the flow from `index` on and number their lines from `line`, and each took
/// over the boxes of the layout `boxes_layout`, which their own records need not tell while this is held.
struct StoodStretch {
    std::size_t place = 0;
    std::size_t count = 0;
    std::size_t index = 0;
    std::size_t line = 0;
    std::uint64_t boxes_layout = 0;
    /// The least and the greatest id among its blocks.
    NodeId least = kNoNode;
    NodeId greatest = kNoNode;
    /// The room of the notes' keys its footnotes were taken over under, 0 where none is a footnote.
    float key_room = 0;
    /// One more than the image cache's count under which its pictures stood, 0 where none shows one.
    std::uint64_t sizes_shown = 0;
    std::size_t tables = 0;  ///< How many tables its pieces hold.
};

/// A view's pieces as the pass before left them: it wrote the first `written`, and left those of the pass
/// before it from `after` on, where it ended early.
struct PlacesLeft {
    std::span<PlacedPiece> placed;
    std::size_t written = 0;
    std::size_t after = 0;
};

/// How many pieces stood one after another, and how many of those a stretch proved before holds; where all
/// do, the stretches proved before that hold them, by their numbers among those.
struct Stood {
    std::size_t count = 0;
    std::size_t as_proved = 0;
    std::size_t proved_first = 0;
    std::size_t proved_end = 0;
};

/// The stretches proved by a view's latest pass, and those the pass at work proves.
class StoodStretches {
public:
    /// Begins a pass that takes up the pieces of the latest pass in their places, whose flow holds
    /// `flow_blocks` blocks; where `flow_kept` is false, as an edit wrote the list of the flow's blocks,
    /// nothing proved before holds.
    /// The pieces of `left` whose stretches it lets go of are first told the layout of the boxes they took
    /// over.
    void begin_pass(bool flow_kept, std::size_t flow_blocks, const PlacesLeft& left);
    /// Nothing proved before holds: the pieces from `after` on, which the pass at work has not come to, are
    /// to move in their list. Each is told the layout of the boxes it took over first.
    void forget(std::span<PlacedPiece> placed, std::size_t after);
    /// Ends the pass: what it proved is what the next pass takes up.
    void end_pass();

    /// How many pieces of `asked` from the first on stood one after another as the blocks of the flow from
    /// the flow's `index` on, the first of them at `place`: the stretches proved before are taken as they
    /// were proved, and only the pieces outside them are read one by one. `proof` is left what a stretch of
    /// that many pieces holds, for `note`.
    Stood stood_next(const StandingAsked& asked, std::size_t place, std::size_t index,
                     StoodStretch& proof) const;
    /// Notes that the pass at work took over the `count` pieces that `proof` tells of, at `place` on in the
    /// order it writes them; their blocks from the least on are those `stood_next` read.
    void note(StoodStretch proof, std::size_t place, std::size_t count);
    /// `note`, where `stood` is what `stood_next` found of the pieces of `placed` from `from` on: where the
    /// stretches proved before hold all of them, the pass at work notes those stretches again where the
    /// pieces now stand, rather than one stretch of them all.
    void note(const StoodStretch& proof, std::size_t place, std::size_t count, const Stood& stood,
              std::size_t from, std::span<const PlacedPiece> placed);
    /// Notes that the pass at work took over alone the piece that `proof` tells of, at `place` in the order
    /// it writes them: after one so taken just before, it joins that one's run.
    void note_alone(StoodStretch proof, std::size_t place);
    /// The layout of the boxes that the piece at `place` took over, where a stretch proved before holds it:
    /// that piece's own record may not tell it.
    std::optional<std::uint64_t> boxes_layout_at(std::size_t place) const;

private:
    /// The stretch proved before that holds the piece at `place`, as the piece of the block numbered
    /// `index` and numbered `line`, where the pass agrees with what it was proved under; `next`, where not
    /// null, is the one after the stretch taken up last, which is the one if it begins at `place`.
    /// Writes into each of `placed` from `from` on that `stretches` hold the layout of the boxes it took
    /// over.
    static void tell_layouts(std::span<const StoodStretch> stretches, std::span<PlacedPiece> placed,
                             std::size_t from);

    const StoodStretch* proved_at(const StandingAsked& asked, std::size_t place, std::size_t index,
                                  std::size_t line, const StoodStretch* next) const;

    std::vector<StoodStretch> proved_;  ///< By the latest pass, in the order of their places.
    std::vector<StoodStretch> proving_;
    /// The last of `proving_` is a run of pieces taken alone.
    bool alone_run_ = false;
    std::size_t flow_blocks_ = 0;
    /// A pass began and has not ended, as one that gave up: the places it left are not those proved.
    bool at_work_ = false;
};

}  // namespace quorvel::flow
