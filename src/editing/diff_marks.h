#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "document/document.h"

namespace quorvel {

/// A word that differs, in code points of its block's plain text; `end` is exclusive.
struct DiffWordMark {
    NodeId node = kNoNode;
    std::uint32_t start = 0;
    std::uint32_t end = 0;

    bool operator==(const DiffWordMark&) const = default;
};

/// What one of two compared documents has that the other lacks.
struct DiffSide {
    std::vector<NodeId> changed{};      ///< The text blocks without an identical counterpart, in order.
    std::vector<DiffWordMark> words{};  ///< Within those of them that have a similar one.

    bool operator==(const DiffSide&) const = default;
};

struct DiffMarks {
    DiffSide old_side{};
    DiffSide new_side{};
};

enum class DiffDetail : std::uint8_t { Blocks, Words };

/// Compares the text of two documents, whatever its style. Their blocks are aligned along a longest common
/// subsequence of their texts, found in time that grows with the blocks and the differences between them
/// (`align_sequences`), and each changed block of the old side is paired with the most similar changed
/// block of the new side that is left, scoring only those that share one of its rarer words.
DiffMarks compute_diff_marks(const Document& old_doc, const Document& new_doc,
                             DiffDetail detail = DiffDetail::Words);

/// Compares states of two documents one after another, as compare mode does at each edit, with the marks
/// that `compute_diff_marks` gives for each state.
///
/// What it keeps is only what stands for the text of each block, named by the block's stamp, which is new
/// whenever the block changes: as that is a function of the text alone, the marks are those of the whole
/// comparison by construction, and a comparison after an edit reads the text of the blocks it changed and
/// no other.
class KeptComparison {
public:
    KeptComparison();
    KeptComparison(KeptComparison&&) noexcept;
    KeptComparison& operator=(KeptComparison&&) noexcept;
    ~KeptComparison();

    DiffMarks compare(const Document& old_doc, const Document& new_doc,
                      DiffDetail detail = DiffDetail::Words);

    /// Whether each document's tree had, at the last comparison, the shape it had at the one before, as
    /// after typing: the same nodes with the same children, each holding runs or none as it did. What depends
    /// on the shape alone, such as where blocks lie on the overview, then stands. Never so at the first.
    struct ShapesKept {
        bool old_doc = false;
        bool new_doc = false;
    };
    ShapesKept shapes_kept() const { return shapes_kept_; }

    /// What the last comparison did again rather than keep: after a letter typed, as much as the letter
    /// changed, whatever the length of the documents.
    struct Redone {
        bool whole_alignment = true;  ///< The blocks were aligned whole, not between the anchors alone.
        std::size_t choices = 0;      ///< Changed blocks of the old side that chose a partner again.
        /// The words of every pair were marked, rather than those of the one pair whose block an edit that
        /// kept the changed blocks as they were wrote, with the rest as they were.
        bool marked_whole = true;
    };
    Redone redone() const { return redone_; }

private:
    struct Kept;
    std::unique_ptr<Kept> kept_;
    ShapesKept shapes_kept_;
    Redone redone_;
};

/// Where the changed blocks lie on an overview strip, from 0 at the top to 1 at the bottom.
std::vector<float> diff_overview_positions(const Document& doc, std::span<const NodeId> changed);

/// `diff_overview_positions` of the states of one document, whose lines it keeps while the tree keeps its
/// shape, as typing leaves it, so that a change of which blocks differ looks them up rather than walking
/// the tree.
class KeptOverview {
public:
    /// `shape_kept` tells that the tree has the shape it had at the last call.
    std::vector<float> positions(const Document& doc, std::span<const NodeId> changed, bool shape_kept);

private:
    std::vector<std::uint32_t> order_;  ///< By node id: where the walk meets it, counted from 1; 0 for never.
    std::vector<std::uint32_t> line_;   ///< By node id: the line of the strip it stands on.
    std::size_t lines_ = 0;
    bool held_ = false;
};

}  // namespace quorvel
