#include "app/input/focused_edit.h"

#include <utility>

#include "app/input/cursor_and_blink.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/shell/status_message.h"
#include "app/views/central_area.h"
#include "app/views/edit_permission.h"
#include "app/views/folds.h"
#include "app/views/placement.h"
#include "app/views/view_slots.h"
#include "editing/object_insertion.h"
#include "editing/text_editing.h"
#include "layout/hit_tests.h"

namespace quorvel::app {
namespace {

using Insertion = void (*)(Document&, Caret&, std::string_view);

bool on_transclusion(const Document& doc, const Caret& caret)
{
    return doc.has(caret.node) && doc.get(caret.node).kind == NodeKind::Include;
}

void replace_selection(App& app, Insertion insert, std::string_view text)
{
    bool inserted = false;
    AnchorIndex& anchors = focused_pane(app).anchors;
    edit_focused(app, [&](Document& doc, Selection& selection) {
        // Text typed on a transclusion that shows no passage of this document goes nowhere, rather than
        // into the first block of the document.
        if (selection.empty() && !enter_transcluded_passage(doc, selection, anchors))
            return false;
        if (!selection.empty())
            delete_selection(doc, selection);
        // The insertions put text meant past a run's end at its end, so the caret's offset is not
        // counted here, which in a long paragraph would read all of it before each letter.
        if (!is_caret_in_tree(doc, selection.active) ||
            selection.active.span >= doc.get(selection.active.node).spans.size())
            ensure_valid_caret(doc, selection.active);
        const Stamp before = doc.stamp();
        insert(doc, selection.active, text);
        inserted = doc.stamp() != before;
        return true;
    });
    // An insertion leaves the caret in the text that it wrote, which the layout then need not count.
    if (inserted) {
        Pane& pane = focused_pane(app);
        const Document& doc = doc_of(app, pane);
        pane.sel_checked = {doc.stamp(), doc.root, pane.sel};
    }
}

}  // namespace

bool enter_transcluded_passage(const Document& doc, Selection& selection, AnchorIndex& anchors)
{
    if (!on_transclusion(doc, selection.active))
        return true;
    // The index answers as the walk of the document that the edit would otherwise make.
    redirect_transclude_caret(doc, selection.active, &anchors);
    selection.anchor = selection.active;
    return !on_transclusion(doc, selection.active);
}

bool edit_focused(App& app, const EditOperation& operation, AfterEdit after)
{
    if (browsing(app)) {
        flash_status(app, no_edit_notice(app));
        return false;
    }
    // An edit that comes to nothing, such as Backspace at the start of the document, takes no undo step
    // and leaves the document unchanged in name too.
    EditStart start = begin_edit(app);
    const OtherViewsSelections others(app);
    Pane& pane = focused_pane(app);
    const bool done = operation(doc_of(app, pane), pane.sel);
    finish_edit(app, std::move(start));
    if (!done)
        return false;

    if (after == AfterEdit::Collapse)
        pane.sel.anchor = pane.sel.active;
    others.follow_change(app);
    reveal_edited_node(app, pane.sel.active.node);
    app.relayout = true;
    app.caret_into_view = true;
    reset_blink(app);
    return true;
}

void type_into_document(App& app, std::string_view text)
{
    replace_selection(app, insert_text, text);
}

void paste_into_document(App& app, std::string_view text)
{
    replace_selection(app, paste_plain_text, text);
}

void focus_caret_at(App& app, int view, int x, int y)
{
    focus_view(app, view);
    Pane& pane = focused_pane(app);
    if (const auto hit = caret_for_click(doc_of(app, pane), pane.layout, local_x(app, x, view),
                                         content_y(app, y, view), pane.scroll_y))
        pane.sel = selection_at(*hit);
}

}  // namespace quorvel::app
