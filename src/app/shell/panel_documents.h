#pragma once

#include "document/caret.h"

// The documents that the Help and Context windows show.
namespace quorvel::app {

struct App;

/// Loads the help document, the first time only.
void ensure_help_doc(App& app);

/// Lays the help document out for its window, once it is loaded.
void layout_help(App& app);

/// Lays the band of the context document around the window's scroll out, and scrolls to the node that was
/// asked for.
void layout_context(App& app);

/// Scrolls the context window so that a caret's line stands `lead` pixels below its top, laying the band out
/// there; a caret that no layout shows a line of leaves the scroll as it was.
void scroll_context_caret_to(App& app, const Caret& caret, double lead, double line_height);

/// Lays the context document out where it must be: anew where it changed, or where the window's scroll has
/// come near the edge of the band laid out, keeping the line at the top where it is.
void ensure_context_layout(App& app);

/// Gives back, once input pauses, the room of boxes that the Context window's layouts leave mostly empty, as
/// a view's is (`LayoutEngine::fit_room_for_boxes`), so that no letter after it copies them into smaller
/// room.
void fit_context_room(App& app);

}  // namespace quorvel::app
