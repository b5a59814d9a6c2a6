/*
 * Opens links beside the page in view instead of in its place. open_link_in_tab resolves the link
 * and gets a buffer from local_buffer or remote_buffer; finish_open_tab gives that buffer a copy
 * of the view's history with a new entry, and inserts the tab. The first visit is recorded by
 * finish_new_tab_history, at once if the page is there, or later if a placeholder stands for it.
 * app.next_visit is read along the way and cleared only when the history is done. Apart from tabs,
 * links are handed to the system or the player, and inclusions are shown in the other pane.
 */
#include "app/navigation/open_in_tab.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "app/fetch/fetch_jobs.h"
#include "app/fetch/page_cache.h"
#include "app/gallery/collection_blocks.h"
#include "app/history/nav_history.h"
#include "app/history/visit_recording.h"
#include "app/hypertext/view_address.h"
#include "app/library/stored_documents.h"
#include "app/media/open_media_address.h"
#include "app/navigation/link_resolution.h"
#include "app/navigation/local_pages.h"
#include "app/navigation/notice_pages.h"
#include "app/navigation/open_address.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/shell/document_loading.h"
#include "app/shell/platform_hooks.h"
#include "app/shell/status_message.h"
#include "app/shell/tabs_and_titles.h"
#include "app/views/placement.h"
#include "app/views/scrolling.h"
#include "app/views/view_slots.h"
#include "audio/media_addresses.h"
#include "document/gallery_items.h"
#include "document/links.h"
#include "document/tree_walk.h"
#include "foundation/files.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "foundation/user_dirs.h"
#include "hypertext/page_address.h"
#include "import/format_choice.h"
#include "import/pandoc.h"
#include "services/remote_fetch_support.h"
#include "store/database.h"
#include "store/store_keys.h"
#include "store/stored_addresses.h"

namespace quorvel::app {
namespace {

// Lets a builder report and give up in one return; on kNoBuffer, open_link_in_tab makes no tab.
BufferId refuse(App& app, std::string_view reason)
{
    flash_status(app, reason);
    return kNoBuffer;
}

std::optional<Document> load_revision(std::string_view key, std::string_view revision)
{
    const auto text = database()->load_stored_document_revision(key, revision, kAnyRevisionSize);
    return text ? std::optional(parse_stored_document(*text)) : std::nullopt;
}

// Loads the revision noted as the document's origin, not the current one. Unlike stored_buffer it
// sets no doc_key, so the buffer is not tied to the stored document here.
BufferId original_buffer(App& app, const std::string& address, std::string_view key)
{
    const auto origin = database()->find_document_origin(key);
    auto doc = origin ? load_revision(key, origin->revision) : std::nullopt;
    return doc ? add_buffer(app, std::move(*doc), address)
               : refuse(app, "Original source snapshot not found");
}

BufferId stored_buffer(App& app, const std::string& address, std::string_view key)
{
    const auto stored = database()->find_stored_document(key);
    auto doc = stored ? load_revision(key, stored->revision) : std::nullopt;
    if (!doc)
        return refuse(app, "Local document not found");
    DocBuffer& buffer = buf(app, add_buffer(app, std::move(*doc), address));
    buffer.doc_key = key;
    buffer.base_revision = stored->revision;
    buffer.stored_title = stored->title;
    // Computed from the parsed document written out again, not from the stored text, so that it
    // matches what the same serializer gives for the unedited buffer.
    buffer.saved_content_id = content_id(serialize_stored_document(buffer.doc));
    return buffer.id;
}

// Stored addresses are sorted out first; what is left is treated as a path and must exist.
BufferId local_buffer(App& app, const std::string& page)
{
    if (page == kDocumentsAddress)
        return refuse(app, "Use File → Local documents to open the index");
    if (is_stored_revision_address(page)) {
        std::optional<Document> revision = load_stored_revision_ref(page);
        return revision ? add_buffer(app, std::move(*revision), page) : kNoBuffer;
    }
    if (const auto key = stored_original_key(page))
        return original_buffer(app, page, *key);
    if (const auto key = stored_document_key(page))
        return stored_buffer(app, page, *key);
    if (const std::string copy = stored_copy_address(page); !copy.empty())
        return local_buffer(app, copy);
    if (const auto problem = why_missing(page))
        return refuse(app, concat({*problem, ": ", page}));

    const std::string path = folder_form(page);
    std::string error;
    const std::string file = resolve_open_path(path, &error);
    if (file.empty())
        return refuse(app, import_failure_message(path, error));
    // The buffer goes by the path asked for, even where the content comes from another resolved
    // file.
    return add_buffer(app, load_doc(app, file), path);
}

// Tries the cheapest source first: a stored copy, which needs no fetch support, then a cached
// page, and last a placeholder with a fetch.
BufferId remote_buffer(App& app, const std::string& address, bool defer)
{
    if (const std::string copy = stored_copy_address(address); !copy.empty())
        return local_buffer(app, copy);
    if (std::string reason; !remote_fetch_supported(address, &reason))
        return refuse(app, reason);
    if (const CachedPage* const cached = find_cached_page(app, address)) {
        DocBuffer& buffer = buf(app, add_buffer(app, cached->document, cached->final_address));
        buffer.raw_source = cached->body;
        buffer.observation = cached->observation;
        return buffer.id;
    }

    DocBuffer& buffer = buf(app, add_buffer(app, loading_page(address), address));
    // The placeholder flag keeps continue_history from recording a visit before there is a page.
    buffer.placeholder = buffer.read_only = true;
    // A deferred buffer is only queued, and nothing is fetched here. Otherwise the job gets no
    // view, just the id of the buffer to fill.
    if (defer)
        app.deferred_tab_buffers.push_back(buffer.id);
    else
        start_fetch(app, FetchPurpose::BackgroundTab, kNoView, address, false, buffer.id);
    return buffer.id;
}

// Tries an image first, then the system for anything not playable, then the player.
// open_link_in_tab returns kNoBuffer in each case.
void open_outside_link(App& app, int view, const std::string& href)
{
    if (open_link_image(app, view, href))
        return;
    if (!is_playable_url(href))
        open_link_externally(app, href);
    else if (play_audio(app, href))
        record_media_visit(app, view, href, std::nullopt, 0, {.target = href, .from = {}}, false);
}

/// The view's history up to the page that it shows, with the present reading position.
NavHistory history_so_far(App& app, int view)
{
    Pane& pane = view_pane(app, view);
    const NavHistory& source = view_nav(app, view);
    NavHistoryEntry here;
    here.address = pane_address(app, pane);

    NavHistory history;
    history.entries = source.entries;
    // With no step pending, the entries after the current one are cut off: with current at 1 out
    // of 4 entries, the first 2 stay. During a pending step all are kept, and the search by
    // address below finds the page shown.
    if (source.pending < 0)
        history.entries.resize(
            std::min(history.entries.size(), static_cast<std::size_t>(source.current + 1)));
    // If no entry has the address of the page shown, the list ends up empty, current becomes -1,
    // and the push below starts the history anew.
    while (!history.entries.empty() && history.entries.back().address != here.address)
        history.entries.pop_back();
    history.current = static_cast<int>(history.entries.size()) - 1;
    nav_history_push(history, here, kNavHistoryLimit, false);
    nav_history_capture(history, here.address, pane.sel, pane.scroll_y);
    return history;
}

void continue_history(App& app, int view, DocBuffer& buffer, NavHistoryEntry entry, VisitKind kind)
{
    buffer.nav = history_so_far(app, view);
    // An id of 0 means that the entry has no recorded visit, so there is nothing to inherit.
    for (const NavHistoryEntry& earlier : buffer.nav.entries)
        if (earlier.visit_id != 0)
            buffer.inherited.push_back(earlier.visit_id);

    // Read before the new entry is pushed, while the current visit is still that of the page left.
    // A kind that starts a trail gets 0, for no source.
    const VisitId source_visit = visit_kind_starts_trail(kind) ? 0 : buffer.nav.current_visit();
    buffer.tab_origin = {kind, kind == VisitKind::History ? app.next_visit.resume_visit : source_visit};

    // Only a plain new tab was reached by a link on the page shown; for any other kind, the link
    // put in by finish_open_tab is emptied again.
    if (const NavHistoryEntry* const source = buffer.nav.current_entry(); source && kind == VisitKind::NewTab)
        entry.link.from = source->address;
    else
        entry.link = {};
    nav_history_push(buffer.nav, std::move(entry), kNavHistoryLimit, true);
    // For a placeholder tab_origin stays set, which later tells finish_new_tab_history that the
    // first visit is still owed.
    if (!buffer.placeholder)
        finish_new_tab_history(app, buffer.id);
}

/// `address` may name a place in the buffer's page, which the tab goes to when it is first shown.
void finish_open_tab(App& app, int view, BufferId id, const std::string& href, std::string address,
                     bool history)
{
    DocBuffer& buffer = buf(app, id);
    const VisitKind kind = app.next_visit.kind.value_or(VisitKind::NewTab);
    if (history) {
        NavHistoryEntry entry;
        entry.address = std::move(address);
        entry.link.target = href;
        continue_history(app, view, buffer, std::move(entry), kind);
    }
    // Must come after continue_history, which still reads resume_visit from it.
    app.next_visit = {};
    buffer.unseen = true;
    insert_tab(app, id, kind == VisitKind::Bookmark ? kNoBuffer : view_pane(app, view).buffer);
    update_title(app);
    flash_status(app, "Opened in new tab: " + buffer.path);
}

void open_included_file(App& app, const std::string& src)
{
    // "part.md#intro" gives the file "part.md" and, further down, the fragment "#intro". Without a
    // "#", find returns npos and the whole text is the file.
    const std::string file = src.substr(0, src.find('#'));
    if (file.empty())
        return flash_status(app, "Broken include: " + src);
    // The file is looked up beside the content file of the page, not beside its address. An
    // absolute name replaces the folder when the two are joined.
    const std::filesystem::path folder = parent_dir(content_file(buf(app, focused_pane(app).buffer)));
    const std::string path = (folder / file).string();
    if (!path_exists(path))
        return flash_status(app, "Broken include (missing file): " + path);

    const int other = other_pane(app);
    const std::string fragment = src.substr(file.size());
    if (!navigate_pane(app, other, page_address(path) + fragment))
        return;
    // The fragment is looked up in the document now shown by the other pane, so this has to wait
    // until navigate_pane is done. If it is not found, the view stays where navigation left it.
    if (const auto place =
            fragment.empty() ? std::nullopt : jump_to_href(doc_of(app, view_pane(app, other)), fragment))
        go_to_caret(app, other, *place);
    flash_status(app, "Opened include in other pane: " + path);
}

}  // namespace

// Answers kNoBuffer also where the link was followed without a tab, as for an anchor, which only
// moves the caret in the same view.
BufferId open_link_in_tab(App& app, int view, const std::string& href, bool history, bool defer)
{
    const LinkTarget target = resolve_link(app, view, href);
    Locator place;
    BufferId id = kNoBuffer;
    switch (target.kind) {
    case LinkKind::None: break;
    case LinkKind::Anchor:
        go_to_caret(app, view, target.caret);
        flash_status(app, "Followed " + href);
        break;
    case LinkKind::Local:
        // Parsed as one address, so that the place survives for the history entry while only the
        // page is used to make the buffer.
        place = parse_locator(target.address + target.fragment);
        id = local_buffer(app, place.page.starts_with("file:") ? file_url_path(place.page) : place.page);
        break;
    case LinkKind::Remote: id = remote_buffer(app, target.address, defer); break;
    case LinkKind::External: open_outside_link(app, view, target.address); break;
    }
    if (id != kNoBuffer) {
        // Named after the buffer and not the link, since the two can differ, as with a cached page
        // that has another final address.
        place.page = page_address(buf(app, id).path);
        finish_open_tab(app, view, id, href, format_locator(place), history);
    }
    return id;
}

void open_link_externally(App& app, const std::string& href)
{
    switch (open_external_url(href)) {
    case ExternalOpen::Opened: return flash_status(app, "Opening " + href);
    case ExternalOpen::Refused: return flash_status(app, "Refusing to open non-http(s)/mailto URL: " + href);
    case ExternalOpen::Failed: return flash_status(app, "Could not open " + href);
    }
}

void open_address(App& app, const std::string& address)
{
    if (app.open_in_new_tab)
        open_link_in_tab(app, app.focus, address);
    else
        navigate_to_url(app, address);
}

void open_image_in_tab(App& app, int view, const std::string& address)
{
    // The same place that open_locator gives to a bare image, so both ways lead to the first
    // gallery item.
    const Locator first_image{page_address(address),
                              {{SelectorKind::Gallery}, {SelectorKind::Item, gallery_item_value(0)}}};
    const BufferId id = add_buffer(app, image_url_document(address), address);
    finish_open_tab(app, view, id, address, format_locator(first_image), true);
}

void open_transclude_in_other_pane(App& app)
{
    Pane& pane = focused_pane(app);
    const Document& doc = doc_of(app, pane);
    const NodeId include = self_or_ancestor(doc, pane.sel.active.node, NodeKind::Include);
    if (include == kNoNode)
        return flash_status(app, "No include under caret");
    // The inclusion needs a second tile. Without a split one is made, in independent mode, so that
    // each side can show its own place.
    if (!app.split && is_tile_slot(app.focus)) {
        app.split = app.relayout = true;
        app.tile_mode = TileMode::Independent;
    }

    const std::string src = doc.get(include).src();
    const NodeId local = resolve_transclude_local(doc, src);
    if (local == kNoNode)
        return open_included_file(app, src);
    Pane& other = view_pane(app, other_pane(app));
    // An inclusion found within the document needs no loading: both panes share one buffer, and
    // only the selection of the other one moves.
    other.buffer = pane.buffer;
    other.sel = {Caret{local}, Caret{local}};
    app.relayout = true;
    scroll_caret_into_view(app, other);
    flash_status(app, "Include → other pane: " + src);
}

void finish_new_tab_history(App& app, BufferId id)
{
    DocBuffer* const buffer = find_buf(app, id);
    // A kind in tab_origin means that the first visit is still to be recorded. It is cleared
    // below, so a second call does nothing.
    NavHistoryEntry* const entry = buffer && buffer->tab_origin.kind ? buffer->nav.current_entry() : nullptr;
    if (!entry)
        return;
    // An entry that names no place takes the buffer's present path, which may have changed since
    // the entry was made. One with a place keeps its address, or the place would be lost.
    if (const Locator place = parse_locator(entry->address); place.cuts.empty() && !place.point)
        entry->address = page_address(buffer->path);
    entry->snapshot = buffer->observation.snapshot_id;
    note_visited_address(app, entry->address);
    record_visit(app, buffer->nav, buffer, {});
    buffer->tab_origin = {};
    app.history_panel.stale = true;
}

void note_background_navigation(App& app, BufferId id, const std::string& address, bool record)
{
    // The tab may be gone by the time its page arrives.
    DocBuffer* const buffer = find_buf(app, id);
    if (!buffer)
        return;
    NavHistory& history = buffer->nav;
    const std::string canonical = canonical_address(address);
    const std::optional<VisitKind> kind = std::exchange(history.visit.kind, std::nullopt);

    if (record) {
        NavHistoryEntry entry;
        entry.address = canonical;
        entry.link = std::exchange(history.link, {});
        entry.snapshot = buffer->observation.snapshot_id;
        // Read before the push, which can change the current entry.
        const VisitId previous = history.current_visit();
        const bool pushed = nav_history_push(history, std::move(entry), kNavHistoryLimit, false);
        note_visited_address(app, canonical);
        record_visit(app, history, buffer, {pushed, previous, kind});
    } else if (NavHistoryEntry* const entry = history.current_entry()) {
        // A step or a reload adds no entry; it corrects the address of the current one. Only a
        // reload also takes the new snapshot and counts as a visit.
        entry->address = canonical;
        if (kind == VisitKind::Reload) {
            entry->snapshot = buffer->observation.snapshot_id;
            record_visit(app, history, buffer, {.kind = kind});
        }
    }
    history.pending = -1;
    app.history_panel.stale = true;
}

}  // namespace quorvel::app
