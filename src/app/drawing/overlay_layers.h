#pragma once

// The layers that `draw_pane_overlays` puts together.

namespace quorvel::app {

struct OverlayCanvas;

/// The links that lead to the trail's page, to another tab, to what is playing or loading, or forward.
void draw_navigation_marks(const OverlayCanvas& canvas);
void draw_trail_target(const OverlayCanvas& canvas);
void draw_hovered_link(const OverlayCanvas& canvas);

/// Bookmarks, annotations and what the view's locator points at.
void draw_passage_marks(const OverlayCanvas& canvas);

/// Shows what a press would take hold of.
void draw_hover_feedback(const OverlayCanvas& canvas);
void draw_column_rules(const OverlayCanvas& canvas);
/// The grip of the block beside the pointer, or the block being dragged and where it would go.
void draw_block_grip(const OverlayCanvas& canvas);

/// A tinted, labelled box around every block.
void draw_structure_highlight(const OverlayCanvas& canvas);

}  // namespace quorvel::app
