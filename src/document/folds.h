#pragma once

#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "document/document.h"

namespace quorvel {

/// What the reader has folded (true) or unfolded (false). A node without an entry follows its own
/// `expanded`, and so does every node when a query is given no map.
using FoldMap = std::unordered_map<NodeId, bool>;

/// Whether the node is a list item that holds a nested list with something in it.
bool list_item_foldable(const Document& doc, NodeId id);

/// Whether the node is a foldable list item that is folded.
bool list_item_folded(const Document& doc, NodeId id, const FoldMap* folds);

/// The number of list items below a node, at any depth.
std::uint32_t list_item_descendants(const Document& doc, NodeId id);

/// The topmost list reached from a node through lists and list items alone, or `kNoNode`.
NodeId outermost_list(const Document& doc, NodeId id);

/// The nearest list item at or above a node, or `kNoNode`.
NodeId enclosing_list_item(const Document& doc, NodeId id);

/// The foldable list items at or under a node, in document order.
std::vector<NodeId> foldable_list_items(const Document& doc, NodeId id);

/// Whether there is a foldable list item at or under a node.
bool has_foldable_list_items(const Document& doc, NodeId id);

/// The nearest stretch at or above a node, or `kNoNode`.
NodeId enclosing_stretch(const Document& doc, NodeId id);

/// The summary child that holds a stretch's short form, or `kNoNode`.
NodeId stretch_summary(const Document& doc, NodeId id);

/// Whether the node is a stretch that is folded.
bool stretch_folded(const Document& doc, NodeId id, const FoldMap* folds);

/// Whether the node is a folded list item or a folded stretch.
bool node_folded(const Document& doc, NodeId id, const FoldMap* folds);

/// Which stretches to list.
enum class StretchFilter : std::uint8_t { All, WithSummary };

/// The stretches at or under a node, in document order.
std::vector<NodeId> stretches(const Document& doc, NodeId id, StretchFilter filter = StretchFilter::All);

/// Whether a stretch at or under a node has a short form as well as a long one.
bool has_two_body_stretch(const Document& doc, NodeId id);

/// The two forms of a stretch: its summary child, and all its other children.
enum class StretchForm : std::uint8_t { Short, Long };

/// The first text block in one form of a stretch, or `kNoNode`.
NodeId stretch_first_text(const Document& doc, NodeId stretch, StretchForm form);

/// Which hidden forms to list. A search skips only the summaries, so that it can reveal folded text.
enum class HiddenForms : std::uint8_t { All, SummariesOnly };

/// For every stretch, the children that make up the form not on show: the summary of an open stretch, and
/// all but the summary of a folded one.
std::vector<NodeId> hidden_stretch_blocks(const Document& doc, const FoldMap* folds, HiddenForms which);

/// Every fold that a view shows: those of list items and stretches, and the sections folded under their
/// headings (none when null).
struct ViewFolds {
    const FoldMap* folds = nullptr;
    const std::unordered_set<NodeId>* sections = nullptr;
};

/// The blocks that folds keep out of sight: the forms of stretches not on show, the content of folded list
/// items and all but the headings of folded sections.
std::vector<NodeId> blocks_out_of_sight(const Document& doc, ViewFolds view);

/// Which end of a document.
enum class DocumentEnd : std::uint8_t { First, Last };

/// The first or the last of the blocks of text that `text_nodes_except` answers for `blocks_out_of_sight`,
/// or `kNoNode` where there is none: found from that end, reading only what folds hide or what lies
/// between that end and the block.
NodeId text_block_in_sight(const Document& doc, ViewFolds view, DocumentEnd end);

/// The nearest list item or stretch that hides a node; `kNoNode` if the node is visible.
NodeId fold_hiding(const Document& doc, NodeId id, const FoldMap* folds);

}  // namespace quorvel
