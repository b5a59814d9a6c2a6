#pragma once

#include <unordered_set>

#include "document/folds.h"
#include "document/node.h"

namespace quorvel::app {

// List items and stretches fold for every view of their buffer; sections only in the focused document.

struct App;
struct Pane;

/// Folds or unfolds a list item or a stretch of the document in a view.
void set_fold(App& app, int slot, NodeId node, bool folded);
void toggle_fold(App& app, int slot, NodeId node);
/// Does so for every item of the outermost list around a node.
void set_list_folds(App& app, int slot, NodeId node, bool folded);
/// Does so for every stretch that has a summary.
void set_stretch_folds(App& app, int slot, bool folded);
/// Does so for every stretch and list item of the focused view.
void collapse_or_expand_all(App& app, bool expand);

/// False when the caret is in no stretch.
bool toggle_stretch_at_caret(App& app);
/// Flips the list item, stretch or section at the caret, and says which.
void toggle_fold_at_caret(App& app);
void toggle_section_fold(App& app, NodeId node);
/// The folded sections, if they are of the document in this view; else null.
const std::unordered_set<NodeId>* folded_sections_of(App& app, const Pane& pane);
/// The folds of every kind that a view shows.
ViewFolds view_folds(App& app, const Pane& pane);
/// Replaces the folded sections with those remembered for the focused document.
void reload_folds_for_focused(App& app);
/// Does so if another document has come into focus since.
void follow_focused_document(App& app);

/// Opens the list items and stretches that hide a node. True when there were any.
bool reveal_folds(App& app, Pane& pane, NodeId node);
/// Opens all that hides a node of the focused view, sections and reader mode included.
void expand_ancestors_for_node(App& app, NodeId node);
/// Opens the folds that hide a node of the focused view, but not a section whose heading it is: where an
/// edit leaves the caret, the text typed next must show.
void reveal_edited_node(App& app, NodeId node);

/// The list item and the stretch that the context menu acts on, if any.
NodeId current_list_target(App& app);
NodeId current_stretch_target(App& app);

}  // namespace quorvel::app
