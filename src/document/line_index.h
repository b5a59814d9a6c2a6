#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "document/document.h"

namespace quorvel {

/// The lines of a document's text blocks, as line selectors count them: each block in document order,
/// an empty line between two. Kept between the document's states as `AnchorIndex` keeps its places: an edit
/// that writes only the text of blocks, as typing does, counts again the line feeds of those blocks alone;
/// one that changes what blocks there are, or their order, finds them again in one walk.
class LineIndex {
public:
    /// Reads what changed in `doc` since the index last saw a document; any document may follow any other.
    void catch_up(const Document& doc);

    /// How many text blocks the document holds.
    std::size_t blocks() const { return blocks_.size(); }
    NodeId block(std::size_t index) const { return blocks_[index]; }

    /// The first and the last line of a block, by its place among the blocks.
    std::uint32_t first_line(std::size_t index) const { return 1 + lines_before(index); }
    std::uint32_t last_line(std::size_t index) const { return lines_before(index + 1) - 1; }

    /// The place of a node among the blocks, if it is one of them.
    std::optional<std::size_t> place_of(NodeId id) const;

    /// The first block whose last line is at or past `line`; `blocks()` if none is.
    std::size_t first_reaching(std::uint32_t line) const;

private:
    static constexpr std::uint32_t kNotABlock = UINT32_MAX;

    void find_blocks(const Document& doc);
    /// Whether every changed node is a block that stands where it stood and holds no other, whose count
    /// alone is made again; false if the blocks must be found again.
    bool recount_blocks(const Document& doc, const std::vector<std::size_t>& changed);
    void add(std::size_t index, std::uint32_t amount);
    /// The lines that the blocks before this place take, with the empty line after each.
    std::uint32_t lines_before(std::size_t index) const;

    SeenStamps seen_;
    NodeId root_ = kNoNode;
    bool found_ = false;
    /// A block reached twice, as a node that two hold would be, is counted at each place it stands.
    bool shared_blocks_ = false;
    std::vector<NodeId> blocks_;
    /// What each block takes: its line feeds and the stride to the next block's first line.
    std::vector<std::uint32_t> strides_;
    /// The same as a tree of sums over places, each entry the sum of a run ending at it.
    std::vector<std::uint32_t> sums_;
    /// The place of each node among the blocks, by node id - 1; `kNotABlock` for one that is not.
    std::vector<std::uint32_t> place_;
    /// Whether each block held others when it was found, so that an edit of it may have moved them.
    std::vector<bool> holds_others_;
    std::vector<std::size_t> changed_;
};

/// The line feeds in a block's own text.
std::uint32_t line_feeds(NodeView block);

}  // namespace quorvel
