#pragma once

#include <vector>

#include "app/shell/ids.h"
#include "document/caret.h"
#include "document/document.h"

namespace quorvel::app {

// Small steps shared by all that puts a page, or a place in one, into a view.

struct App;
struct Pane;

/// Lets code that works on the focused view work on another one, for as long as it lives.
class BorrowedFocus {
public:
    BorrowedFocus(App& app, int view);
    BorrowedFocus(const BorrowedFocus&) = delete;
    BorrowedFocus& operator=(const BorrowedFocus&) = delete;
    ~BorrowedFocus();

private:
    App& app_;
    int owner_;
};

Pane& view_pane(App& app, int view);

/// The live views, the focused one first.
std::vector<int> views_from_focused(const App& app);

/// Collapses the selection on the valid caret nearest to `caret`; by default, at the start.
void place_caret(Pane& pane, Document& doc, Caret caret = {});

/// After an edit, an undo or a redo in the focused view, gives every other view of its document whose
/// selection lay in a block that it took out of the tree the focused caret: where the change was made is the
/// nearest place that remains, and typing there shows.
void keep_other_carets_in_tree(App& app);

/// Puts back a reading position, which may have been taken in an earlier state of the document.
void restore_position(App& app, Pane& pane, const Selection& selection, float scroll);

/// Unfolds what hides a place, and moves the view's caret and scroll there.
void go_to_caret(App& app, int view, const Caret& caret);

}  // namespace quorvel::app
