#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "document/document.h"

namespace quorvel {

/// What a picture block of a run asks of the rows it is broken into: its picture's size where that is
/// known, and the width it would take.
struct RowSeat {
    NodeId node = kNoNode;
    bool sized = false;    ///< The picture's size is known.
    bool awaited = false;  ///< The picture was still awaited when the seat was found.
    double w = 0;
    double h = 0;
    double preferred = 0;

    bool operator==(const RowSeat&) const = default;
};

/// A run of neighbouring picture blocks of one flow at one width, and where its rows begin.
struct PictureRun {
    NodeId parent = kNoNode;
    double width = 0;            ///< Of the column.
    std::string base_path;       ///< That relative sources were read from.
    std::uint64_t sizes = 0;     ///< The image cache's count of changed sizes when the seats were found.
    std::size_t begin = 0;       ///< The place of the first block among the parent's children.
    std::vector<RowSeat> seats;  ///< One for each block, in order.
    /// How many seats, from the first, have been found: those of the rows that a layout came to, and the
    /// first seat after them. A first screen measures only the pictures that it shows and those above.
    std::size_t seated = 0;
    /// The seat that begins each row of those seated, rising from 0; the last row is open while seats are
    /// still to be found.
    std::vector<std::uint32_t> row_starts{0};
    std::size_t cursor = 0;  ///< The seat last found, from which the next look-up begins.
    /// The lowest and highest ids of its blocks, which tell most blocks outside it without a look at its
    /// seats.
    NodeId lowest = kNoNode;
    NodeId highest = kNoNode;
    /// Its blocks' ids rise from seat to seat, as those of a document read from its file do, so that a block
    /// is found by halving.
    bool ascending = false;

    /// The seat of a block of the run; `npos` for any other. Quick for blocks asked for in order.
    std::size_t find(NodeId id);

    /// The row that holds a seat, by its number.
    std::size_t row_of(std::size_t seat) const;
    /// Where a row begins and ends, in seats.
    std::size_t row_begin(std::size_t row) const { return row_starts[row]; }
    std::size_t row_end(std::size_t row) const
    {
        return row + 1 < row_starts.size() ? row_starts[row + 1] : seated;
    }

    static constexpr std::size_t npos = static_cast<std::size_t>(-1);
};

/// The runs of pictures of the flows of one view, kept from one layout to the next so that a layout breaks
/// into rows again only the runs that an edit reached, and what an edit reached of them.
class PictureRuns {
public:
    /// The runs of one flow, with what changed in the flow since they were last brought up to date.
    struct Flow {
        std::vector<PictureRun> runs;
        std::vector<NodeId> touched;  ///< Children of the flow's parent that changed, or changed inside.
        bool all_touched = false;     ///< Too many changed to list: any of them may have.
        bool reshaped = false;        ///< The parent changed itself, as its list of children does.
        /// No run holds a block of a higher id, so that a picture laid out after them all, as each new one
        /// of a flow laid out whole is, finds no run without looking at every one.
        NodeId highest = kNoNode;

        /// Where a block sits: its run, null for none, its seat there, and how many runs were looked at.
        struct Found {
            PictureRun* run = nullptr;
            std::size_t seat = PictureRun::npos;
            std::size_t looked_at = 0;
        };
        /// The run that holds a block, the latest runs looked at first.
        Found find(NodeId id);
        /// Adds a run.
        PictureRun& add(PictureRun run);
        /// Lets go of the runs that `drops` tells.
        template <typename Drops>
        void drop_runs(Drops drops)
        {
            std::erase_if(runs, drops);
            highest = kNoNode;
            for (const PictureRun& run : runs)
                highest = std::max(highest, run.highest);
        }
    };

    bool empty() const { return flows_.empty(); }
    void clear() { flows_.clear(); }

    /// The runs of a parent's children; null where none is kept.
    Flow* of(NodeId parent)
    {
        const auto found = flows_.find(parent);
        return found == flows_.end() ? nullptr : &found->second;
    }
    Flow& make(NodeId parent) { return flows_[parent]; }
    void drop(NodeId parent) { flows_.erase(parent); }

    /// Notes a node that an edit changed, for the flows that hold it or that it holds.
    void note_change(const Document& doc, NodeId id);

private:
    std::unordered_map<NodeId, Flow> flows_;
};

}  // namespace quorvel
