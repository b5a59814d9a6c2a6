#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "document/document.h"
#include "layout/height_hints.h"
#include "layout/layout_result.h"

namespace quorvel {

/// Where a section, or a heading outside any section, begins.
struct SectionMark {
    float y = 0;
    int level = 1;  ///< From 1, the outermost, to 8.

    bool operator==(const SectionMark&) const = default;
};

using NodePositions = std::unordered_map<NodeId, float>;

/// What earlier builds found inside blocks that were stepped over, so that a build after an edit reads
/// only the blocks that the edit, or the layout since, has changed.
struct SectionMarkMemo {
    struct Block {
        std::uint64_t measurement = 0;  ///< Of the block's height hint.
        float line_height = 0;
        int sections = 0;
        int nesting = 0;
        bool with_positions = false;
        std::vector<SectionMark> marks;  ///< From the block's top, as are the positions.
        std::vector<std::pair<NodeId, float>> positions;
    };
    std::unordered_map<NodeId, Block> blocks;
};

/// What places the nodes that a layout has no box for. The pointers may be null.
struct SectionMarkInputs {
    const HeightHints* heights = nullptr;
    const std::unordered_set<NodeId>* folded_sections = nullptr;
    float line_height = 0;  ///< For a node of which nothing is known.
    /// Kept from build to build of one view; its answers are the same as without it.
    SectionMarkMemo* memo = nullptr;
};

/// What a build of the marks reads that an edit or a new layout can change: each box with the kind, level
/// and parent of its node, the measurement of each block stepped over (which, in a vouched basis, stands
/// for the kind, level and parent of the block), the folds and the line height.
/// Builds on equal bases find the same marks and positions, when `vouched`: with height hints that
/// follow the document, which stand for all that the blocks stepped over hold.
struct SectionMarkBasis {
    struct Box {
        NodeId node = kNoNode;
        NodeId parent = kNoNode;
        NodeKind kind = NodeKind::Paragraph;
        int level = 0;
        float y = 0;
        float h = 0;

        bool operator==(const Box&) const = default;
    };
    /// Where blocks stepped over together were placed, each run standing for its boxes and measurements.
    struct Run {
        const void* source = nullptr;
        float x = 0;
        float y = 0;

        bool operator==(const Run&) const = default;
    };
    std::vector<Box> boxes;
    std::vector<std::pair<NodeId, std::uint64_t>> stepped_over;
    std::vector<Run> runs;
    /// Keeps the sources of `runs` alive, so that one of another basis is never at the same address.
    std::vector<std::shared_ptr<const void>> run_sources;
    std::vector<NodeId> folded;  ///< In order.
    float line_height = 0;
    bool vouched = false;

    bool operator==(const SectionMarkBasis& other) const
    {
        return boxes == other.boxes && stepped_over == other.stepped_over && runs == other.runs &&
               folded == other.folded && line_height == other.line_height && vouched == other.vouched;
    }
};

SectionMarkBasis section_mark_basis(const Document& doc, const LayoutResult& layout,
                                    const SectionMarkInputs& inputs);

/// The marks in document order. `positions`, unless null, gets the y of every node that could be placed.
std::vector<SectionMark> build_section_marks(const Document& doc, const LayoutResult& layout,
                                             const SectionMarkInputs& inputs,
                                             NodePositions* positions = nullptr);

}  // namespace quorvel
