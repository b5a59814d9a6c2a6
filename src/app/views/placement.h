#pragma once

#include <optional>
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

/// Carries the selections of the other views of the focused view's document through an edit, an undo or a
/// redo there, so that each stays on the text it was on, and each view keeps the text at its top where it
/// stood: taken before the change, and told after it.
class OtherViewsSelections {
public:
    explicit OtherViewsSelections(App& app);

    /// Moves them as the change moved the text; one whose text the change took out goes where that text was.
    void follow_change(App& app) const;

private:
    /// The text at the top of one of the other views, or the place it was to keep already.
    struct TopText {
        int view = kNoView;
        Selection place;
        double offset = 0;
    };

    /// Only while another view shows the document; a copy shares all it does not change.
    std::optional<Document> before_;
    Selection selection_before_;
    std::vector<TopText> tops_;
};

/// Puts back a reading position, which may have been taken in an earlier state of the document.
void restore_position(App& app, Pane& pane, const Selection& selection, double scroll);

/// Unfolds what hides a place, and moves the view's caret and scroll there.
void go_to_caret(App& app, int view, const Caret& caret);

}  // namespace quorvel::app
