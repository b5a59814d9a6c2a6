/*
 * Finds or makes the buffer for a path, and takes a change to a document through its undo step,
 * its draft and the views that show it. `edit` pushes the document to the history and then marks
 * the buffer; `begin_edit` and `finish_edit` hold a copy instead and push it only where the tree
 * changed; a drag keeps such a copy in `app.drag_edit` until `finish_drag_edit`. The first call of
 * a route must come before the document changes, since what it takes is the state that undo
 * returns to.
 */
#include "app/shell/document_buffers.h"

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <utility>

#include "app/hypertext/apply_locator.h"
#include "app/hypertext/hover_preview.h"
#include "app/library/drafts.h"
#include "app/library/stored_documents.h"
#include "app/shell/app.h"
#include "app/shell/document_loading.h"
#include "app/shell/start_paths.h"
#include "app/shell/status_message.h"
#include "app/shell/tabs_and_titles.h"
#include "app/views/view_layout.h"
#include "app/views/view_places.h"
#include "app/views/view_slots.h"
#include "document/caret.h"
#include "document/document_comparison.h"
#include "foundation/files.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "foundation/user_dirs.h"
#include "import/fixed_layout.h"
#include "import/jats/jats.h"
#include "import/pandoc.h"
#include "markup/markup.h"
#include "services/remote_addresses.h"
#include "store/database.h"
#include "store/store_keys.h"
#include "store/stored_addresses.h"
#include "store/visit_basics.h"

namespace quorvel::app {
namespace {

constexpr Ticks kDraftDelayMs = 2000;

bool is_converted_format(std::string_view path)
{
    return path_uses_html(path) || is_pandoc_path(path) || path_uses_jats(path) || is_fixed_layout_path(path);
}

bool is_program_page(std::string_view path)
{
    return path.starts_with(kDataScheme) || is_one_of(path, {kDraftsAddress, kDocumentsAddress, "about:"}) ||
           is_stored_original_address(path) || is_stored_revision_address(path);
}

bool is_in_cache(std::string_view path)
{
    const std::string cache = cache_dir();
    // The added slash holds the match to whole folder names: with the cache at `/c/app`,
    // `/c/app/x.html` is inside and `/c/app2/x.html` is not. Without the test for an empty folder
    // the prefix would be `/`, which every absolute path has.
    return !cache.empty() && path.starts_with(cache + '/');
}

/// Keeps a file as it was in the store, before its first change.
void preserve_source(App& app, const DocBuffer& buffer)
{
    const std::string& path = buffer.path;
    if (!is_stored_document_address(path) && !is_foreign_path(path) && file_exists(path) &&
        !database()->find_imported_document(file_doc_key(path)))
        make_stored_copy(app, buffer.id);
}

void show_replaced_document(App& app, int view, Document& doc, bool from_top)
{
    Pane& pane = app.panes[view];
    ensure_valid_caret(doc, pane.sel.active);
    // Only the caret's end was fitted to the new document, so the selection collapses onto it; the
    // old anchor may name a node that is gone.
    pane.sel.anchor = pane.sel.active;
    pane.layout = {};
    if (from_top)
        pane.scroll_y = 0;
    refresh_pane_locator(app, pane);
}

}  // namespace

BufferId add_buffer(App& app, Document doc, std::string path)
{
    DocBuffer& buffer = app.buffers.emplace_back();
    buffer.id = app.next_buffer_id++;
    buffer.tab_identity = concat({visit_instance_id(), "/tab/", std::to_string(buffer.id)});
    buffer.doc = std::move(doc);
    // Derived while `path` still holds its text, which the next line moves away.
    buffer.content_path = derived_content_path(path);
    buffer.path = std::move(path);
    attach_draft(app, buffer.id);
    // Comes after the draft is attached, so that the history starts from the draft where one
    // replaced the document.
    buffer.history.reset(buffer.doc, {});
    return buffer.id;
}

BufferId add_untitled_buffer(App& app)
{
    return add_buffer(app, parse_markup(fallback_document()), {});
}

DocBuffer& buf(App& app, BufferId id)
{
    if (DocBuffer* const buffer = find_buf(app, id))
        return *buffer;
    // An unknown id lands on the front buffer, so code that must not touch another document asks
    // `find_buf` and handles null.
    if (app.buffers.empty())
        add_untitled_buffer(app);
    return app.buffers.front();
}

const PageKinds* counted_page_kinds(DocBuffer& buffer)
{
    // While `first_counts` is set the answer stays null and no second count starts, however often
    // this is called.
    if (!buffer.first_counts && !buffer.kinds.counted() && counts_apart(buffer.doc))
        buffer.first_counts = start_count<PageTallies>(buffer.id, buffer.doc);
    return buffer.first_counts ? nullptr : &buffer.kinds.count(buffer.doc);
}

BufferId find_buffer(const App& app, const std::string& path)
{
    if (path.empty())
        return kNoBuffer;
    // Both sides are made canonical, so `a/../b.md` finds a buffer opened as `b.md`. Each buffer
    // with a path is resolved anew until one matches.
    const std::string wanted = canon_path(path);
    for (const DocBuffer& buffer : app.buffers)
        if (!buffer.path.empty() && canon_path(buffer.path) == wanted)
            return buffer.id;
    return kNoBuffer;
}

BufferId ensure_buffer(App& app, const std::string& path)
{
    BufferId id = find_buffer(app, path);
    if (id == kNoBuffer) {
        id = add_buffer(app, load_doc(app, path), path);
        update_title(app);
    }
    // Also done for a buffer that was found, since `add_buffer` makes none of its own and it may
    // still lack a tab.
    insert_tab(app, id, kNoBuffer);
    return id;
}

std::string canon_path(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    // The part that exists has its links resolved and the rest is only tidied as text, so a file
    // not yet written still gets a usable name. A failure of either step gives the path back
    // unchanged.
    const std::filesystem::path canonical =
        error ? absolute : std::filesystem::weakly_canonical(absolute, error);
    return error ? path : canonical.string();
}

bool is_foreign_path(std::string_view path)
{
    if (path.empty())
        return false;
    return is_program_page(path) || starts_with_any(path, {"http://", "https://"}) ||
           is_in_app_remote_url(path) || is_converted_format(path) || path.ends_with('/') ||
           is_in_cache(path) || directory_exists(std::string(path));
}

std::string derived_content_path(const std::string& path)
{
    if (path.starts_with(kDataScheme)) {
        const std::string installed = data_address_path(path);
        // This only names the converted file and converts nothing. An installed file in another
        // format is its own content, where a local one gives an empty string.
        return is_pandoc_path(installed) ? import_markdown_path(installed) : installed;
    }
    return looks_like_local_path(path) && is_pandoc_path(path) ? import_markdown_path(path) : std::string();
}

std::string resolve_open_path(const std::string& path, std::string* error)
{
    // A `datadir:` address comes back as it is; `load_doc` turns it into the installed file's path
    // before asking, so that file is still converted.
    if (path.starts_with(kDataScheme) || !is_pandoc_path(path))
        return path;
    const ImportResult imported = import_via_pandoc(path);
    if (imported.ok)
        return imported.markdown_path;
    std::cerr << "Import failed: " << imported.error << '\n';
    if (error)
        *error = imported.error;
    return {};
}

std::string parent_dir(const std::string& path)
{
    return std::filesystem::path(path).parent_path().string();
}

bool shows_source_view(const Pane& pane)
{
    // A source view made for another buffer does not count once the pane has moved on.
    return pane.view_doc && pane.view_doc_buf == pane.buffer;
}

Document& doc_of(App& app, Pane& pane)
{
    return shows_source_view(pane) ? *pane.view_doc : buf(app, pane.buffer).doc;
}

const Document& doc_of(App& app, const Pane& pane)
{
    return shows_source_view(pane) ? *pane.view_doc : buf(app, pane.buffer).doc;
}

const std::string& path_of(App& app, const Pane& pane)
{
    return buf(app, pane.buffer).path;
}

std::string base_of(App& app, const Pane& pane)
{
    return parent_dir(content_file(buf(app, pane.buffer)));
}

void checkpoint(App& app)
{
    finish_drag_edit(app);
    commit_preview_before_edit(app);
    Pane& pane = focused_pane(app);
    buf(app, pane.buffer).history.push(doc_of(app, pane), pane.sel);
}

namespace {

/// Before the first edit of a file, where there is no copy of it yet; trying once is enough, and spares
/// every later keystroke the file system.
void preserve_before_first_edit(App& app)
{
    if (DocBuffer* const buffer = find_buf(app, focused_pane(app).buffer); buffer && !buffer->dirty)
        preserve_source(app, *buffer);
}

/// Has the views of a buffer measure again around a node that changed.
void remeasure_around(App& app, BufferId buffer, NodeId around)
{
    for (const int view : live_views(app))
        if (app.panes[view].buffer == buffer)
            invalidate_height_around(app, app.panes[view], around);
}

/// Marks the focused view's buffer as changed around the node at which the edit began.
void note_focused_edit(App& app, NodeId around)
{
    DocBuffer* const buffer = find_buf(app, focused_pane(app).buffer);
    if (!buffer)
        return;
    keep_other_views(app, buffer->id);
    note_edit(app, *buffer);
    remeasure_around(app, buffer->id, around);
}

}  // namespace

void mark_dirty(App& app)
{
    // Must come first: the next call sets `dirty`, after which no copy would be made.
    preserve_before_first_edit(app);
    note_focused_edit(app, focused_pane(app).sel.active.node);
}

void edit(App& app)
{
    checkpoint(app);
    mark_dirty(app);
}

EditStart begin_edit(App& app)
{
    finish_drag_edit(app);
    commit_preview_before_edit(app);
    preserve_before_first_edit(app);
    Pane& pane = focused_pane(app);
    return {doc_of(app, pane), pane.sel};
}

bool finish_edit(App& app, EditStart start)
{
    Pane& pane = focused_pane(app);
    // The pane is looked up again, so the focus must not move between `begin_edit` and this call.
    // An unchanged tree leaves no undo step, dirty mark or draft.
    if (same_tree(start.doc, doc_of(app, pane)))
        return false;
    buf(app, pane.buffer).history.push(std::move(start.doc), start.selection);
    note_focused_edit(app, start.selection.active.node);
    return true;
}

void begin_drag_edit(App& app)
{
    // This also ends a drag still under way, before its start could be overwritten below.
    EditStart start = begin_edit(app);
    // A source view shows a document of its own, which no drag changes.
    if (!shows_source_view(focused_pane(app)))
        app.drag_edit = DragEdit{.buffer = focused_pane(app).buffer, .start = std::move(start)};
}

Document* drag_edit_document(App& app)
{
    Pane& pane = focused_pane(app);
    // Buffers are compared, not panes, so another view of the same buffer may carry the drag on.
    if (!app.drag_edit || pane.buffer != app.drag_edit->buffer || shows_source_view(pane))
        return nullptr;
    return &doc_of(app, pane);
}

void note_drag_change(App& app, NodeId around)
{
    DocBuffer* const buffer = app.drag_edit ? find_buf(app, app.drag_edit->buffer) : nullptr;
    if (!buffer)
        return;
    keep_other_views(app, buffer->id);
    // The dirty mark and the draft wait for the drag's end: five changing moves raise `edits` by
    // five, and `finish_drag_edit` adds one more if the document differs from its start.
    ++buffer->edits;
    remeasure_around(app, buffer->id, around);
}

void finish_drag_edit(App& app)
{
    // Emptied before anything else, so that the drag is over on every return below, even where its
    // buffer has been closed.
    std::optional<DragEdit> drag = std::exchange(app.drag_edit, std::nullopt);
    if (!drag)
        return;
    app.image_drag = app.column_drag = false;
    DocBuffer* const buffer = find_buf(app, drag->buffer);
    if (!buffer || same_tree(drag->start.doc, buffer->doc))
        return;
    // Each move of the drag had the views measure again where it changed the document.
    buffer->history.push(std::move(drag->start.doc), drag->start.selection);
    note_edit(app, *buffer);
}

void note_edit(App& app, DocBuffer& buffer)
{
    forget_discard_warnings(app);
    ++buffer.edits;
    // Counted from the first edit since the deadline was 0, so steady typing does not put the
    // draft off: an edit at 10000 sets 12000, and one at 11500 leaves that.
    if (buffer.autosave_due == 0)
        buffer.autosave_due = now_ticks() + kDraftDelayMs;
    if (!std::exchange(buffer.dirty, true))
        update_title(app);
}

void refresh_views_of_buf(App& app, BufferId id, int except_view, bool reset_folds)
{
    DocBuffer* const buffer = find_buf(app, id);
    if (!buffer)
        return;
    // Raised though `dirty` is left alone, so that whoever compares `edits` sees that the document
    // was replaced.
    ++buffer->edits;
    if (reset_folds)
        buffer->folds.clear();
    for (const int view : live_views(app))
        if (view != except_view && app.panes[view].buffer == id)
            show_replaced_document(app, view, buffer->doc, reset_folds);
}

}  // namespace quorvel::app
