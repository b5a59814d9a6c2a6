#pragma once

#include "document/node.h"

namespace quorvel::app {

struct App;
struct Pane;

/// Folds or unfolds a section of the focused view.
void toggle_section_fold(App& app, NodeId section);

/// Folds or unfolds what holds the focused view's caret.
void toggle_fold_at_caret(App& app);

/// Collapses or expands the stretch at the caret; false when there is none.
bool toggle_stretch_at_caret(App& app);

/// Collapses or expands every stretch of the focused view.
void collapse_or_expand_all(App& app, bool expand);

/// Unfolds whatever hides a block; true when something did.
bool reveal_folds(App& app, Pane& pane, NodeId node);

}  // namespace quorvel::app
