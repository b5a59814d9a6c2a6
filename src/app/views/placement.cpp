/*
 * Moves views to places in their documents and keeps those places meaningful when the text
 * changes. An edit is bracketed by two steps: constructing `OtherViewsSelections` copies the
 * document, the focused selection and the other views' top texts, and `follow_change` then
 * compares that state with the new one. Results are written into each pane's `sel`, `scroll_y` and
 * `anchor`, which a later layout reads.
 */
#include "app/views/placement.h"

#include <algorithm>
#include <utility>

#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/views/folds.h"
#include "app/views/scrolling.h"
#include "app/views/view_places.h"
#include "app/views/view_slots.h"
#include "editing/caret_carrying.h"

namespace quorvel::app {

// The exchange stores the old focus as it sets the new one, so nested borrows must end in reverse
// order.
BorrowedFocus::BorrowedFocus(App& app, int view) : app_(app), owner_(std::exchange(app.focus, view)) {}

BorrowedFocus::~BorrowedFocus()
{
    app_.focus = owner_;
}

Pane& view_pane(App& app, int view)
{
    return app.panes.at(static_cast<std::size_t>(view));
}

std::vector<int> views_from_focused(const App& app)
{
    std::vector<int> views = live_views(app);
    // Stable, so the rest keep their order: views 0, 1, 2 with 2 focused give 2, 0, 1.
    std::ranges::stable_partition(views, [&](int view) { return view == app.focus; });
    return views;
}

void place_caret(Pane& pane, Document& doc, Caret caret)
{
    ensure_valid_caret(doc, caret);
    pane.sel = {caret, caret};
}

namespace {

/// The other views of the focused view's document, which an edit there moves the text of.
std::vector<int> other_views_of_focused_document(const App& app)
{
    std::vector<int> views;
    const Pane& focused = app.panes[app.focus];
    for (const int view : live_views(app)) {
        const Pane& pane = app.panes[view];
        // A source view shows another text in place of the buffer's document, so its carets can't
        // be carried through an edit of that document.
        if (view != app.focus && pane.buffer == focused.buffer && !shows_source_view(pane) &&
            !shows_source_view(focused))
            views.push_back(view);
    }
    return views;
}

}  // namespace

OtherViewsSelections::OtherViewsSelections(App& app)
{
    const std::vector<int> others = other_views_of_focused_document(app);
    // `before_` stays empty here, which makes `follow_change` do nothing.
    if (others.empty())
        return;
    Pane& focused = focused_pane(app);
    before_ = doc_of(app, focused);
    selection_before_ = focused.sel;
    for (const int view : others) {
        Pane& pane = view_pane(app, view);
        // Two edits before the next layout: the place is the one that the first kept.
        const ViewAnchor top = pane.anchor.valid ? pane.anchor : text_at_top(app, pane);
        if (top.valid && top.buffer == pane.buffer)
            tops_.push_back({view, selection_at(top.caret), top.offset});
    }
}

void OtherViewsSelections::follow_change(App& app) const
{
    if (!before_)
        return;
    Pane& focused = focused_pane(app);
    const Document& after = doc_of(app, focused);
    std::vector<int> views = other_views_of_focused_document(app);
    // A copy, as this method is const and the carrying writes through the pointers below; it must
    // not grow once they are taken.
    std::vector<TopText> tops = tops_;
    std::vector<Selection*> selections;
    for (const int view : views)
        selections.push_back(&view_pane(app, view).sel);
    for (TopText& top : tops)
        selections.push_back(&top.place);
    carry_selections({*before_, after, selection_before_, focused.sel}, selections);
    for (const int view : views) {
        Selection& selection = view_pane(app, view).sel;
        // One lost end is enough to collapse the whole selection onto the focused caret.
        if (!is_caret_in_tree(after, selection.active) || !is_caret_in_tree(after, selection.anchor))
            selection = selection_at(focused.sel.active);
    }
    for (const TopText& top : tops) {
        Pane& pane = view_pane(app, top.view);
        pane.anchor = is_caret_in_tree(after, top.place.active)
                          ? ViewAnchor{pane.buffer, top.place.active, top.offset, true}
                          : ViewAnchor{};
    }
}

void restore_position(App& app, Pane& pane, const Selection& selection, double scroll)
{
    pane.sel = selection;
    ensure_valid_caret(doc_of(app, pane), pane.sel.active);
    ensure_valid_caret(doc_of(app, pane), pane.sel.anchor);
    pane.scroll_y = scroll;
    // An anchor left valid would hold the view at its earlier place instead of the scroll just
    // restored.
    pane.anchor.valid = false;
    app.relayout = true;
}

void go_to_caret(App& app, int view, const Caret& caret)
{
    // Unfolding acts on the focused view, and comes before scrolling because a hidden caret has no
    // place to scroll to.
    const BorrowedFocus focus(app, view);
    expand_ancestors_for_node(app, caret.node);
    Pane& pane = view_pane(app, view);
    pane.sel = {caret, caret};
    scroll_caret_into_view(app, pane);
}

}  // namespace quorvel::app
