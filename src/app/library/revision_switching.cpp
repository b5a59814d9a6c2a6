/*
 * Switches a stored document between its editable working copy and its revisions.
 * toggle_revision_snapshot moves the focused view between the working copy and a read-only view of
 * the revision it is based on, saving pending edits first. select_buffer_revision instead makes
 * another revision the working one: it loads the text, stashes the draft, asks the store to
 * switch, and only then replaces the text in the buffers that edit the document. Views of those
 * buffers try to keep their reading place by finding the same block in the new text.
 */
#include <algorithm>
#include <limits>
#include <utility>

#include "app/input/cursor_and_blink.h"
#include "app/library/drafts.h"
#include "app/library/library_internal.h"
#include "app/library/stored_documents.h"
#include "app/navigation/open_address.h"
#include "app/navigation/open_in_tab.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/shell/status_message.h"
#include "app/shell/tabs_and_titles.h"
#include "app/views/view_places.h"
#include "app/views/view_slots.h"
#include "document/text_queries.h"
#include "store/database.h"
#include "store/store_keys.h"
#include "store/stored_addresses.h"

namespace quorvel::app {
namespace {

/// A tile shows another version as a tab of its own; a document window navigates to it.
bool show_version(App& app, int view, const std::string& address)
{
    if (!is_tile_slot(view))
        return navigate_pane(app, view, address, true, {});
    // A buffer that already has this address is reused, so repeated toggling does not pile up
    // tabs.
    BufferId id = find_buffer(app, address);
    if (id == kNoBuffer)
        id = open_link_in_tab(app, view, address, false, false);
    if (id == kNoBuffer) {
        flash_status(app, "Could not open document version");
        return false;
    }
    show_as_tab(app, view, id);
    return true;
}

void return_to_editing(App& app, RevisionRef viewed)
{
    Pane& pane = focused_pane(app);
    const double scroll = pane.scroll_y;
    // A copy is needed, because `viewed` points into the path of the buffer that show_version may
    // replace.
    const std::string revision(viewed.revision);
    if (!show_version(app, app.focus, stored_document_address(viewed.key)))
        return;
    // The offset fits only if the working copy is still based on the revision just viewed;
    // otherwise the view keeps the place that show_version gave it.
    if (buf(app, pane.buffer).base_revision == revision)
        pane.scroll_y = scroll;
    app.key_focus = KeyFocus::Document;
    flash_status(app, "Editing local document");
}

bool has_pending_edits(const DocBuffer& buffer)
{
    // Comparing content ids also catches text that differs from the last stored markup without
    // being marked dirty. An empty id means there is nothing to compare with.
    return buffer.dirty ||
           (!buffer.saved_content_id.empty() && buffer.saved_content_id != content_id(markup_of(buffer.doc)));
}

void view_working_revision(App& app, DocBuffer& buffer)
{
    // The edits must be written first: a successful write moves base_revision on, and the address
    // below is built from it, so the snapshot includes them.
    if (has_pending_edits(buffer) && !write_stored_working(app, buffer)) {
        flash_status(app, "Could not save pending edits for the snapshot");
        return;
    }
    Pane& pane = focused_pane(app);
    const double scroll = pane.scroll_y;
    if (!show_version(app, app.focus,
                      stored_revision_address({.key = buffer.doc_key, .revision = buffer.base_revision})))
        return;
    pane.scroll_y = scroll;
    app.key_focus = KeyFocus::Document;
    flash_status(app, "Viewing read-only revision");
}

/// The block of `doc` with the same kind and text as `old`, and the nearest id.
NodeId matching_block(const Document& doc, NodeView old)
{
    const std::string text = plain_text(old);
    // Blocks without text are not matched, since one empty block would fit any other of its kind.
    if (!is_text_node_kind(old.kind) || text.empty())
        return kNoNode;
    NodeId best = kNoNode;
    NodeId best_distance = std::numeric_limits<NodeId>::max();
    for (NodeId id = 1; id < doc.next_id(); ++id) {
        const NodeView node = doc.get(id);
        const NodeId distance = std::max(id, old.id) - std::min(id, old.id);
        // For an old id of 12 and equal blocks at 9 and 14, the distances are 3 and 2, so 14 is
        // taken. In a tie the lower id stays, because the comparison is strict.
        if (distance < best_distance && node.kind == old.kind && plain_text(node) == text) {
            best = id;
            best_distance = distance;
        }
    }
    return best;
}

/// Keeps a view's reading place when its buffer's document is about to become `next`.
void carry_anchor(Pane& pane, const DocBuffer& buffer, Document& next)
{
    ViewAnchor& anchor = pane.anchor;
    if (!anchor.valid)
        return;
    anchor.caret.node =
        pane.view_doc_buf == pane.buffer ? kNoNode : matching_block(next, buffer.doc.get(anchor.caret.node));
    anchor.valid = anchor.caret.node != kNoNode;
    if (anchor.valid)
        ensure_valid_caret(next, anchor.caret);
}

void replace_document(App& app, DocBuffer& buffer, Document doc)
{
    Caret start;
    ensure_valid_caret(doc, start);
    // Anchors are matched against the text that the buffer still holds, so this loop must run
    // before the new document is moved in.
    for (const int view : live_views(app)) {
        Pane& pane = app.panes[view];
        if (pane.buffer != buffer.id)
            continue;
        pane.height_hints = {};
        carry_anchor(pane, buffer, doc);
        pane.sel = selection_at(start);
    }
    buffer.doc = std::move(doc);
    buffer.folds.clear();
    // Earlier undo steps describe the old text, so the history starts afresh from the new
    // document.
    buffer.history.reset(buffer.doc, selection_at(start));
    ++buffer.edits;
    refresh_views_of_buf(app, buffer.id, kNoView, false);
}

void load_into_buffers(App& app, const StoredDocument& stored, const Document& doc, std::string_view markup)
{
    clear_interaction_hover(app);
    keep_views_afresh(app);
    for (DocBuffer& buffer : app.buffers) {
        // Several buffers may edit the same document, and each gets its own copy of the new text.
        // Buffers with another kind of address, such as read-only revisions, are left alone.
        if (buffer.doc_key != stored.key || !is_stored_document_address(buffer.path))
            continue;
        buffer.base_revision = stored.revision;
        buffer.stored_title = stored.title;
        buffer.saved_content_id = content_id(markup);
        replace_document(app, buffer, doc);
    }
    app.relayout = true;
    update_title(app);
}

bool edited_elsewhere(const App& app, const DocBuffer& buffer)
{
    return std::ranges::any_of(app.buffers, [&](const DocBuffer& other) {
        return other.id != buffer.id && other.doc_key == buffer.doc_key && other.dirty;
    });
}

}  // namespace

void toggle_revision_snapshot(App& app)
{
    DocBuffer* const buffer = find_buf(app, focused_pane(app).buffer);
    if (!buffer)
        return;
    if (const auto viewed = parse_revision_address(buffer->path))
        return_to_editing(app, *viewed);
    else if (is_stored_document_address(buffer->path))
        view_working_revision(app, *buffer);
}

bool select_buffer_revision(App& app, BufferId id, const std::string& revision)
{
    const DocBuffer* const buffer = find_buf(app, id);
    if (!buffer || !is_stored_document_address(buffer->path))
        return false;
    // Replacing the text would overwrite unsaved edits in another buffer of this document. This
    // buffer's own edits are stashed further down.
    if (edited_elsewhere(app, *buffer)) {
        flash_status(app, "Another view has pending edits to this document");
        return false;
    }
    const std::optional<Document> doc = load_revision(buffer->doc_key, revision);
    // The revision is loaded first, so one that cannot be read fails before the draft or the store
    // is touched.
    if (!doc || !stash_draft(app, id)) {
        flash_status(app, "Could not switch revision");
        return false;
    }
    const std::string markup = markup_of(*doc);
    // base_revision is read after the stash and sent as the revision expected in the store. If the
    // store gives no answer, the buffers keep their text.
    const auto stored =
        database()->select_stored_document_revision({.key = buffer->doc_key,
                                                     .expected_revision = buffer->base_revision,
                                                     .title = draft_title(buffer->path, markup)},
                                                    revision);
    if (!stored) {
        flash_status(app, "Document changed elsewhere. Reload to see its current revision.");
        return false;
    }
    load_into_buffers(app, *stored, *doc, markup);
    return true;
}

}  // namespace quorvel::app
