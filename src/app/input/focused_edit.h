#pragma once

#include <functional>
#include <string_view>

#include "document/anchor_index.h"
#include "document/caret.h"

// The one road from input to a change of the focused document, so that nothing gets past its lock.

namespace quorvel::app {

struct App;

/// Changes a document at a selection, and tells whether it did.
using EditOperation = std::function<bool(Document&, Selection&)>;

enum class AfterEdit { Collapse, KeepSelection };

/// Runs the operation as one undo step and has the caret shown afterwards. False when the operation
/// refuses, or when the view takes no edits, which the status line then explains.
bool edit_focused(App& app, const EditOperation& operation, AfterEdit after = AfterEdit::Collapse);

/// Moves a caret that sits on a transclusion of its own document into the passage that it shows, found
/// through the view's index, as a text edit does before it changes anything. False where the caret stays on
/// a transclusion, at which a text edit does nothing.
bool enter_transcluded_passage(const Document& doc, Selection& selection, AnchorIndex& anchors);

/// Types in place of the selection.
void type_into_document(App& app, std::string_view text);

/// Pastes in place of the selection; empty lines separate paragraphs.
void paste_into_document(App& app, std::string_view text);

/// Focuses a view and puts its caret at a point of the window, if the point is near any text.
void focus_caret_at(App& app, int view, int x, int y);

}  // namespace quorvel::app
