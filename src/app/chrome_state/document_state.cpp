/*
 * Copies what the chrome needs to know about the focused document from the App into a
 * UiDocumentState. fill_document_state finds the focused pane, its buffer and the document shown
 * in it, then hands them to helpers for storage, caret, folds, collection and view mode. The
 * document shown may be another one than the buffer's own, so the two are passed along separately.
 * Besides filling the state, a call can repair a lost caret and renew the cached answer on whether
 * a path can be copied.
 */
#include <algorithm>

#include "app/chrome_state/state_areas.h"
#include "app/discovery/page_panel.h"
#include "app/discovery/sitemap_panel.h"
#include "app/gallery/collection_blocks.h"
#include "app/gallery/gallery_view.h"
#include "app/library/revision_panel.h"
#include "app/reading/paged_view.h"
#include "app/shell/document_buffers.h"
#include "app/views/edit_permission.h"
#include "app/views/folds.h"
#include "app/views/text_zoom.h"
#include "app/views/view_modes.h"
#include "app/views/view_slots.h"
#include "document/folds.h"
#include "foundation/files.h"
#include "foundation/text.h"
#include "layout/page_chrome.h"
#include "services/remote_addresses.h"
#include "store/database.h"
#include "store/stored_addresses.h"
#include "ui/ui.h"

namespace quorvel::app {
namespace {

/// Asks the file system only when the path has changed.
bool can_be_copied(ChromeCaches& caches, const std::string& path)
{
    // The file system comes last in the chain, so a remote or stored address is settled before it
    // is asked. The answer then holds until another path is asked about, even if the file appears
    // or vanishes meanwhile.
    if (caches.source_path != path) {
        caches.source_path = path;
        caches.source_can_be_copied =
            is_in_app_remote_url(path) || is_stored_original_address(path) || file_exists(path);
    }
    return caches.source_can_be_copied;
}

void fill_storage(App& app, const DocBuffer& buffer, UiDocumentState& state)
{
    const auto stored_key = stored_document_key(buffer.path);
    const std::string_view revision_key = revision_panel_key_for(buffer);
    state.has_path = !buffer.path.empty();
    state.modified = buffer.dirty;
    // A read-only buffer stops at the first test, so it neither costs a file check nor replaces
    // the cached path.
    state.can_edit_local_copy = !buffer.read_only && can_be_copied(app.chrome_caches, buffer.path);
    state.stored_document = stored_key.has_value();
    state.revision_view = is_stored_revision_address(buffer.path);
    state.has_origin = stored_key && database()->find_document_origin(*stored_key);
    state.has_revisions = !revision_key.empty() && database()->find_stored_document(revision_key);
}

void fill_caret(Document& doc, Selection& selection, UiDocumentState& state)
{
    // A caret whose node is gone is moved to a valid one before the lines below look the node up.
    // The anchor follows it, so the selection is empty afterwards and neither end points at a
    // missing node.
    if (!doc.has(selection.active.node)) {
        ensure_valid_caret(doc, selection.active);
        selection.anchor = selection.active;
    }
    state.has_selection = !selection.empty();
    state.in_list_item = doc.get(selection.active.node).kind == NodeKind::ListItem;
    state.in_stretch = enclosing_stretch(doc, selection.active.node) != kNoNode;
}

/// The buffer's own document is counted after every layout, so this reads no node that the layout did not.
bool has_stretchtext(App& app, Pane& pane, const Document& doc)
{
    DocBuffer& buffer = buf(app, pane.buffer);
    // Which count applies is decided by object identity: the buffer's own document uses the
    // buffer's count, another document the pane's. The buffer's count may be null, which is
    // answered with false.
    const PageKinds* kinds = &doc == &buffer.doc ? counted_page_kinds(buffer) : &pane.page_kinds.count(doc);
    return kinds && kinds->two_body_stretches;
}

ListFoldState list_fold_state(const Document& doc, NodeId item, const FoldMap& folds)
{
    if (item == kNoNode)
        return ListFoldState::None;
    // Tested before the fold map, so that an item that cannot fold is not reported as unfolded.
    if (!list_item_foldable(doc, item))
        return ListFoldState::NotFoldable;
    return list_item_folded(doc, item, &folds) ? ListFoldState::Folded : ListFoldState::Unfolded;
}

StretchFoldState stretch_fold_state(const Document& doc, NodeId stretch, const FoldMap& folds)
{
    if (stretch == kNoNode)
        return StretchFoldState::None;
    return stretch_folded(doc, stretch, &folds) ? StretchFoldState::Summary : StretchFoldState::FullText;
}

void fill_collection(App& app, const Document& doc, UiDocumentState& state)
{
    const NodeId collection = current_collection(app);
    if (collection == kNoNode)
        return;
    const auto chosen = app.collection_views.find(collection);
    // A view chosen earlier for this collection's node wins over the default derived from the node
    // itself.
    const CollectionView view =
        chosen != app.collection_views.end() ? chosen->second : default_collection_view(doc.get(collection));
    state.has_collection = true;
    state.collection_layout = view.mode;
    state.collection_sort = view.sort;
    state.collection_card_size = view.thumb_size;
}

UiSourceMode source_mode(const Pane& pane)
{
    // The locator's cuts describe the view only when both it and the view document were made for
    // the buffer that the pane has now. A leftover from another buffer counts as rendered.
    if (pane.view_doc_buf != pane.buffer || pane.locator_buf != pane.buffer)
        return UiSourceMode::Rendered;
    // The first source cut decides, so a raw cut followed by an XML cut gives Raw.
    for (const Selector& cut : pane.locator.cuts) {
        if (cut.kind == SelectorKind::SourceRaw)
            return UiSourceMode::Raw;
        if (cut.kind == SelectorKind::SourceXml)
            return UiSourceMode::Xml;
    }
    return UiSourceMode::Rendered;
}

std::string zoom_site_label(std::string_view key)
{
    if (key == "local")
        return "local files";
    // At most one prefix is dropped: "domain:example.org" becomes "example.org" and "service:abc"
    // becomes "abc", while a key with neither is returned whole.
    if (!consume_prefix(key, "domain:"))
        consume_prefix(key, "service:");
    return std::string(key);
}

void fill_view_mode(App& app, Pane& pane, UiDocumentState& state)
{
    state.source_mode = source_mode(pane);
    state.gallery = pane_gallery(pane) != nullptr;
    state.focus_section = pane.focus_section;
    state.reader_mode = pane_reader(app, pane);
    state.paged = pane_paged(app, pane);
    state.zoom_percent = zoom_percent_of(app, ZoomTarget::View, app.focus);
    state.zoom_site = zoom_site_label(zoom_site_key(app, pane));

    state.reader_available = pane.facts.chrome_region_count > 0;
    state.page_has_headings = pane.facts.has_headings;
    state.page_has_navigation = page_has_navigation(app);
    state.site_map_available = sitemap_button_shown(app);
}

}  // namespace

void fill_document_state(App& app, UiDocumentState& state)
{
    Pane& pane = focused_pane(app);
    const DocBuffer& buffer = buf(app, pane.buffer);
    Document& doc = doc_of(app, pane);

    // A navigation for any pane counts here, not just one for the focused pane.
    state.loading = std::ranges::count(app.fetches, FetchPurpose::Navigate, &FetchJob::purpose) > 0;
    state.browsing = browsing(app);
    state.editable = !focused_read_only(app);
    state.can_save_pdf = !app.context_target.pdf_path.empty();
    fill_storage(app, buffer, state);
    fill_caret(doc, pane.sel, state);

    state.has_stretchtext = has_stretchtext(app, pane, doc);
    state.list_fold_state = list_fold_state(doc, current_list_target(app), buffer.folds);
    state.stretch_fold_state = stretch_fold_state(doc, current_stretch_target(app), buffer.folds);
    fill_collection(app, doc, state);
    fill_view_mode(app, pane, state);
}

}  // namespace quorvel::app
