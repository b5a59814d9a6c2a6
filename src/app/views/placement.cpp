#include "app/views/placement.h"

#include <algorithm>
#include <utility>

#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/views/folds.h"
#include "app/views/scrolling.h"
#include "app/views/view_slots.h"

namespace quorvel::app {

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
    std::ranges::stable_partition(views, [&](int view) { return view == app.focus; });
    return views;
}

void place_caret(Pane& pane, Document& doc, Caret caret)
{
    ensure_valid_caret(doc, caret);
    pane.sel = {caret, caret};
}

void keep_other_carets_in_tree(App& app)
{
    const Pane& focused = focused_pane(app);
    for (const int view : live_views(app)) {
        Pane& pane = view_pane(app, view);
        if (view == app.focus || pane.buffer != focused.buffer || shows_source_view(pane))
            continue;
        const Document& doc = doc_of(app, pane);
        if (!is_caret_in_tree(doc, pane.sel.active) || !is_caret_in_tree(doc, pane.sel.anchor))
            pane.sel = selection_at(focused.sel.active);
    }
}

void restore_position(App& app, Pane& pane, const Selection& selection, float scroll)
{
    pane.sel = selection;
    ensure_valid_caret(doc_of(app, pane), pane.sel.active);
    ensure_valid_caret(doc_of(app, pane), pane.sel.anchor);
    pane.scroll_y = scroll;
    pane.anchor.valid = false;
    app.relayout = true;
}

void go_to_caret(App& app, int view, const Caret& caret)
{
    const BorrowedFocus focus(app, view);
    expand_ancestors_for_node(app, caret.node);
    Pane& pane = view_pane(app, view);
    pane.sel = {caret, caret};
    scroll_caret_into_view(app, pane);
}

}  // namespace quorvel::app
