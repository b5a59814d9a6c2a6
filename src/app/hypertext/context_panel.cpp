/*
 * Chooses what the Context window shows for the current hover state and fills app.context with a
 * document, a place to focus and the texts around it. refresh_context_panel tries the hovered
 * quote, link, image and transclusion in that order, then the quote shown last, and stops at the
 * first that reports true. Documents go through show_document, which compares a key so that
 * repeated refreshes keep the scroll position and selection until the content changes. Remote
 * pages take several refreshes: the first starts a fetch and shows a loading text, and a later one
 * finds the page in the cache. The texts are set apart from the document, so either can change
 * without the other.
 */
#include "app/hypertext/context_panel.h"

#include <fmt/format.h>

#include "app/fetch/fetch_jobs.h"
#include "app/fetch/page_cache.h"
#include "app/hypertext/quote_marks.h"
#include "app/hypertext/view_address.h"
#include "app/navigation/link_resolution.h"
#include "app/reading/footnote_overlay_drawing.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/shell/document_loading.h"
#include "app/views/view_slots.h"
#include "app/windows/window_stack.h"
#include "document/gallery_items.h"
#include "document/links.h"
#include "document/text_queries.h"
#include "editing/selecting.h"
#include "foundation/files.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "foundation/user_dirs.h"
#include "hypertext/locator.h"
#include "import/fixed_layout.h"
#include "import/pandoc.h"
#include "services/reference/archive_addresses.h"
#include "services/remote_addresses.h"
#include "services/smallnet/smallnet_address.h"
#include "typeset/images/remote_images.h"

namespace quorvel::app {
namespace {

// Counted in bytes, not characters; a quoted passage of this size or more is left out of the note.
constexpr std::size_t kQuoteNoteBytes = 240;
// Bounds the walk up the parents in note_enclosing_message, so that it ends whatever the parent
// links say.
constexpr int kMaxAncestorSteps = 256;

constexpr std::string_view kIdleText =
    "Hover a link, a quote arrow / quoted passage, or a transclusion to preview its target here.\n\n"
    "• Links — loads the page (local or remote) into this panel\n"
    "• Quotes — the full source message in the thread\n"
    "• Transclusions — the resolved target text";

constexpr std::string_view kNoPreviewText =
    "No in-app preview for this link.\n\nOpen it with the usual click, or use “Open Link in Trail View” from "
    "the context menu.";

void set_texts(ContextPanel& panel, std::string title, std::string subtitle, std::string text = {},
               std::string note = {})
{
    panel.title = std::move(title);
    panel.subtitle = std::move(subtitle);
    panel.text = std::move(text);
    // The text no longer comes from a node, so the next set_texts_of must read it afresh rather
    // than trust its earlier node and stamp.
    panel.text_node = kNoNode;
    panel.note = std::move(note);
}

/// Sets the texts with the text of a node, read again only where the document or the node changed.
void set_texts_of(ContextPanel& panel, std::string title, std::string subtitle, const Document& doc,
                  NodeId node, std::string note = {})
{
    panel.title = std::move(title);
    panel.subtitle = std::move(subtitle);
    panel.note = std::move(note);
    // Both must match: another node of the same document has other text, and the same node may
    // have been edited under a new stamp.
    if (panel.text_node == node && panel.text_stamp == doc.stamp())
        return;
    panel.text = plain_text(doc, node);
    panel.text_node = node;
    panel.text_stamp = doc.stamp();
}

void clear_quote(ContextPanel& panel)
{
    // With these values follow_shown_quote gives up at once, so a quote that something else has
    // displaced does not come back when the pointer leaves.
    panel.quote_shown = false;
    panel.quote_view = kNoView;
    panel.quote_link = -1;
    panel.quote_message = kNoNode;
}

/// A document of a buffer is named by the document's stamp, which every edit and every new page changes.
std::string buffer_key(std::string_view kind, const Pane& pane, const Document& doc)
{
    if (pane.buffer == kNoBuffer)
        return fmt::format("{}:?", kind);
    // For the kind "quote", buffer 3 and a stamp of 17 this is "quote:3:17". After an edit the
    // stamp differs, the key with it, and show_document takes the new state.
    return fmt::format("{}:{}:{}", kind, pane.buffer, doc.stamp());
}

std::string view_page(App& app, Pane& pane)
{
    return parse_locator(pane_address(app, pane)).page;
}

/// Shows a document, which a buffer holds where `source` names one: the measures of the states of one
/// buffer's document are kept from one to the next.
void show_document(App& app, const Document& doc, const std::string& key, const std::string& base,
                   NodeId focus, BufferId source = kNoBuffer)
{
    ContextPanel& panel = app.context;
    FloatWindow& window = app.tool(WindowKind::Context);
    panel.loading.clear();
    // The same key keeps the document, scroll position and selection, so refreshing under an
    // unmoved pointer does not throw the reader back to the top.
    if (panel.has_doc && panel.key == key) {
        // The layout forgets `focus_node` once it has scrolled there, so what was asked is kept apart.
        if (focus != kNoNode && focus != panel.focus_requested) {
            panel.focus_node = panel.focus_requested = focus;
            panel.focus_band.reset();
            panel.relayout = true;
        }
        return;
    }
    // hints_buffer still names the source of the document shown before. This test and the use of
    // window.scroll for the band must stay ahead of the lines below that overwrite both.
    const bool same_buffer = source != kNoBuffer && source == panel.hints_buffer;
    // Another place in a state of the same document is looked for where the layout shown puts it.
    if (!same_buffer || !panel.has_doc)
        panel.focus_band = 0;
    else if (focus == panel.focus_requested)
        panel.focus_band = window.scroll;
    else
        panel.focus_band.reset();
    panel.doc = doc;
    // Measures taken from another buffer's document do not fit this one; between two states of one
    // buffer they are kept.
    if (!same_buffer)
        panel.hints.clear();
    panel.hints_buffer = source;
    panel.failed.clear();
    panel.key = key;
    panel.base = base;
    panel.selection = {};
    panel.selecting = false;
    panel.image_src.clear();
    panel.image_base.clear();
    panel.has_doc = true;
    panel.focus_node = panel.focus_requested = focus;
    panel.relayout = true;
    window.scroll = 0;
}

void show_image(App& app, const std::string& src, const std::string& base)
{
    ContextPanel& panel = app.context;
    set_texts(panel, "Image", src);
    clear_quote(panel);
    // The prefix keeps a picture apart from a page of the same address, whose key starts with
    // "page:".
    const std::string key = "image:" + src;
    // show_document would itself return early on an equal key, but only after its argument had
    // been built; testing here spares building the picture's document again.
    if (!panel.has_doc || panel.key != key)
        show_document(app, image_url_document(src), key, {}, kNoNode);
    // show_document clears both picture fields, so they are set after it. They also have to be set
    // when it was skipped, because the same source may come with another base.
    panel.image_src = src;
    panel.image_base = base;
    panel.loading.clear();
}

bool is_http(std::string_view address)
{
    const std::string lower = ascii_lower(address.substr(0, 8));
    return lower.starts_with("http://") || lower.starts_with("https://");
}

/// A page that failed to come is not asked for again until the pointer moves to something else, so that its
/// error stays in sight.
void preview_address(App& app, const std::string& address)
{
    ContextPanel& panel = app.context;
    // An address that only is_image_url accepts must also be http or https to be shown as a
    // picture; one that is_image_address accepts needs no such test.
    if (may_be_image(address) && (is_image_address(address) || (is_image_url(address) && is_http(address)))) {
        show_image(app, address, {});
        return;
    }
    if (is_fixed_layout_path(address)) {
        set_texts(panel, "Page", address);
        clear_quote(panel);
        const std::string key = "fixed:" + address;
        // load_doc runs only when the key changes, not on each refresh over the same link.
        if (!panel.has_doc || panel.key != key)
            show_document(app, load_doc(app, address), key, address, kNoNode);
        return;
    }
    // The cache is asked before the state of the fetch, so as soon as it holds the page the
    // loading text gives way, and show_document clears `loading`.
    if (const CachedPage* const page = find_cached_page(app, address)) {
        set_texts(panel, "Page", address);
        clear_quote(panel);
        show_document(app, page->document, "page:" + address, address, kNoNode);
        return;
    }
    // `fetched` names what was last asked for. If nothing is loading any more and the cache still
    // lacks the page, the request has ended without one, so it is marked as failed and the texts
    // are left as they are.
    if (panel.fetched == address && panel.loading.empty()) {
        panel.failed = address;
        return;
    }
    // The fetch starts once for an address; later refreshes find it in `loading` and only renew
    // the texts.
    if (panel.loading != address) {
        start_fetch(app, FetchPurpose::Preview, kNoView, address, true, kNoBuffer, true);
        panel.loading = address;
        panel.fetched = address;
        panel.failed.clear();
    }
    set_texts(panel, "Loading", address, "Fetching page…");
    clear_quote(panel);
}

/// Shows the source of a quote link of a view; false when the view or the link is not there.
bool show_quote(App& app, int view, int number)
{
    // A negative number stands for no quote. The view is tested before it is used as an index into
    // app.panes.
    if (number < 0 || !is_view_slot(view))
        return false;
    Pane& pane = app.panes[static_cast<std::size_t>(view)];
    const std::vector<QuoteLink>& links = view_quote_links(app, pane);
    const auto index = static_cast<std::size_t>(number);
    if (index >= links.size())
        return false;
    const QuoteLink link = links[index];
    const Document& doc = doc_of(app, pane);
    ContextPanel& panel = app.context;

    std::string subtitle = "Quoted from " + author_of(doc, link.source);
    if (link.in_quoted)
        subtitle += " (who also quoted it)";
    // A score below 1 is tested first, so a link with a score of 0.8 that is also in_quoted is
    // called approximate, and the remark about the thread is not made.
    std::string note = link.score < 1   ? "Approximate match — the quote wording differs"
                       : link.in_quoted ? "Original is outside this thread"
                                        : "Exact match in this thread";
    const std::string quoted = selected_text(doc, {link.quote_start, link.quote_end});
    if (!quoted.empty() && quoted.size() < kQuoteNoteBytes)
        note += "\nQuote: “" + quoted + "”";
    // The key ends with the source node. Two quotes of one source share it and keep the scroll
    // position, while a different source in the same thread replaces the document and moves the
    // focus.
    show_document(app, doc, buffer_key("quote", pane, doc) + ":" + std::to_string(link.source),
                  view_page(app, pane), link.source, pane.buffer);
    set_texts_of(panel, "Quote source", std::move(subtitle), doc, link.source, std::move(note));
    panel.quote_shown = true;
    panel.quote_view = view;
    panel.quote_link = static_cast<int>(index);
    // Kept beside the index so that follow_shown_quote can tell whether the index still means the
    // same quote after the list has changed.
    panel.quote_message = link.message;
    panel.quote_to_source = true;
    return true;
}

bool show_hovered_quote(App& app)
{
    return show_quote(app, app.hover.quote_view, app.hover.quote);
}

/// With nothing hovered, the quote that the panel shows follows the edits of its thread, as the view's wash
/// of it does, rather than showing the thread as it stood when the pointer left.
bool follow_shown_quote(App& app)
{
    const ContextPanel& panel = app.context;
    // An index of -1 or a cleared flag means that there is no quote to follow.
    if (!panel.quote_shown || panel.quote_link < 0 || !is_view_slot(panel.quote_view))
        return false;
    const std::vector<QuoteLink>& links =
        view_quote_links(app, app.panes[static_cast<std::size_t>(panel.quote_view)]);
    // Edits can shorten or reorder the links. If the index is past the end or its message differs,
    // nothing is redrawn here, rather than another message's quote taking its place.
    const auto index = static_cast<std::size_t>(panel.quote_link);
    return index < links.size() && links[index].message == panel.quote_message &&
           show_quote(app, panel.quote_view, panel.quote_link);
}

void note_enclosing_message(App& app, const Document& doc, NodeId node)
{
    // The walk starts at the node itself, so a link straight to a message finds that message. Of
    // nested messages the innermost wins, since the first one met ends the search.
    NodeId at = node;
    for (int step = 0; step < kMaxAncestorSteps && at != kNoNode && doc.has(at);
         ++step, at = doc.get(at).parent) {
        const NodeView block = doc.get(at);
        if (block.kind != NodeKind::Message)
            continue;
        app.context.message_node = at;
        // A message without a source still becomes message_node, but the subtitle set earlier
        // stays.
        if (!block.src().empty())
            app.context.subtitle = "Post by " + block.src().str();
        return;
    }
}

void show_anchor(App& app, int view, const std::string& href, const Caret& caret)
{
    Pane& pane = app.panes[static_cast<std::size_t>(view)];
    const Document& doc = doc_of(app, pane);
    ContextPanel& panel = app.context;
    const NodeId node = caret.node;
    const std::string& label = doc.get(node).label();
    show_document(app, doc, buffer_key("link", pane, doc) + ":" + href, view_page(app, pane), node,
                  pane.buffer);
    set_texts_of(panel, "Link", label.empty() ? href : label, doc, node,
                 app.hover.link_rel.empty() ? std::string{} : "rel: " + app.hover.link_rel);
    panel.footnote = hovered_footnote(app, view);
    // This comes after set_texts_of, which would otherwise overwrite the "Post by" subtitle.
    note_enclosing_message(app, doc, node);
}

/// The file that a local address names: a bundled page through the data directory, else the page of the
/// locator.
std::string local_file(std::string_view address)
{
    const std::string page = parse_locator(address).page;
    if (std::string bundled = data_address_path(page); !bundled.empty())
        return bundled;
    if (page.starts_with("file:"))
        return file_url_path(page);
    return page;
}

/// The index of the places in a buffer's document: that of a view that shows it, which keeps one up to date
/// as its links are hovered, else the panel's own.
AnchorIndex& anchors_of(App& app, const DocBuffer* buffer)
{
    // A pane is used only if it names the buffer and doc_of returns that very Document object,
    // since an index of places describes one document.
    if (buffer)
        for (const int view : live_views(app))
            if (Pane& pane = app.panes[static_cast<std::size_t>(view)];
                pane.buffer == buffer->id && &doc_of(app, pane) == &buffer->doc)
                return pane.anchors;
    return app.context.anchors;
}

void show_local(App& app, const std::string& address, const std::string& fragment)
{
    ContextPanel& panel = app.context;
    if (is_pandoc_path(address)) {
        set_texts(panel, "Link", address,
                  "This format needs an import step and is not previewed in Context.");
        panel.loading.clear();
        // Drops the document from view so that the message stands alone, and makes the next
        // show_document rebuild even if the key is unchanged.
        panel.has_doc = false;
        return;
    }
    if ((is_image_url(address) || is_image_address(address)) && may_be_image(address)) {
        show_image(app, address, {});
        return;
    }
    const DocBuffer* const buffer = find_buf(app, find_buffer(app, address));
    // A buffer's key holds its stamp, so edits are picked up. A file's key has only the address
    // and fragment, so the file is not read again while it stays shown.
    const std::string key = buffer
                                ? fmt::format("page-buf:{}:{}{}", buffer->id, buffer->doc.stamp(), fragment)
                                : "page-file:" + address + fragment;
    if (!panel.has_doc || panel.key != key) {
        const std::string file = local_file(address);
        if (!buffer && !file_exists(file)) {
            set_texts(panel, "Link", address, "File not found.");
            panel.loading.clear();
            return;
        }
        // An open buffer is preferred to the file on disk, so that its unsaved edits are seen in
        // the preview.
        Document doc = buffer ? buffer->doc : load_doc(app, file);
        // An unknown fragment leaves the focus empty, and the page is shown from its top.
        NodeId focus = kNoNode;
        if (!fragment.empty())
            if (const std::optional<Caret> place = jump_to_href(doc, fragment, &anchors_of(app, buffer)))
                focus = place->node;
        show_document(app, doc, key, parse_locator(address).page, focus, buffer ? buffer->id : kNoBuffer);
    }
    set_texts(panel, "Page", address);
    panel.loading.clear();
}

void show_remote(App& app, const std::string& address)
{
    ContextPanel& panel = app.context;
    // Tested before preview_address, so that hovering over a book download never starts a fetch.
    if (!ebook_download_url(address).empty()) {
        set_texts(panel, "Link", address, "Book downloads are not opened in the Context panel.");
        panel.loading.clear();
        panel.has_doc = false;
        return;
    }
    preview_address(app, address);
}

void show_other_link(App& app, const std::string& href)
{
    ContextPanel& panel = app.context;
    // Comparing four letters covers both "http" and "https", in either case.
    if (is_in_app_remote_url(href) || is_gemini_url(href) || ascii_lower(href.substr(0, 4)) == "http") {
        preview_address(app, href);
        return;
    }
    panel.loading.clear();
    // A document already in the panel stays there with its own texts; the explanation is only for
    // a panel that has none.
    if (!panel.has_doc)
        set_texts(panel, "Link", href,
                  app.hover.link_preview.empty() ? std::string(kNoPreviewText) : app.hover.link_preview);
}

bool show_hovered_link(App& app)
{
    const std::string href = app.hover.link_href;
    const int view = app.hover.link_view;
    if (href.empty() || !is_view_slot(view))
        return false;
    const LinkTarget target = resolve_link(app, view, href);
    // The anchor and local page paths do not clear the quote themselves. If it stayed,
    // follow_shown_quote would bring it back once the pointer left the link.
    clear_quote(app.context);
    switch (target.kind) {
    case LinkKind::Anchor: show_anchor(app, view, href, target.caret); return true;
    case LinkKind::Local:
        // Without an address this falls through to show_other_link, which works from the link as
        // it is written.
        if (!target.address.empty()) {
            show_local(app, target.address, target.fragment);
            return true;
        }
        break;
    case LinkKind::Remote:
        if (!target.address.empty()) {
            show_remote(app, target.address);
            return true;
        }
        break;
    case LinkKind::None:
    case LinkKind::External: break;
    }
    show_other_link(app, href);
    // Any link in a valid view counts as handled, even one without a preview, so a picture inside
    // a link is not considered separately.
    return true;
}

bool show_hovered_image(App& app)
{
    const int view = app.hover.image_view;
    if (app.hover.image == kNoNode || !is_view_slot(view))
        return false;
    Pane& pane = app.panes[static_cast<std::size_t>(view)];
    const std::string src = doc_of(app, pane).get(app.hover.image).src();
    if (src.empty())
        return false;
    // A remote picture needs no base; any other source is resolved against the address of the page
    // that holds it.
    show_image(app, src, is_remote_image(src) ? std::string{} : base_of(app, pane));
    return true;
}

bool show_hovered_transclusion(App& app)
{
    const int view = app.hover.include_view;
    const NodeId node = app.hover.include_node;
    if (node == kNoNode || !is_view_slot(view))
        return false;
    Pane& pane = app.panes[static_cast<std::size_t>(view)];
    const Document& doc = doc_of(app, pane);
    const NodeView block = doc.get(node);
    ContextPanel& panel = app.context;
    show_document(app, doc, buffer_key("transclude", pane, doc) + ":" + std::to_string(node),
                  view_page(app, pane), node, pane.buffer);
    set_texts_of(panel, "Transclusion", block.src().empty() ? "(unnamed target)" : block.src().str(), doc,
                 node, block.summary().empty() ? std::string{} : "Excerpt label: " + block.summary().str());
    // Forgetting the node after putting in a substitute makes the next refresh read the node
    // again, so resolved text appears once there is some.
    if (panel.text.empty()) {
        panel.text = app.hover.include_src.empty() ? "No resolved text for this transclusion yet."
                                                   : app.hover.include_src;
        panel.text_node = kNoNode;
    }
    clear_quote(panel);
    return true;
}

/// Names what is under the pointer, so that a change of it can be told.
std::string hover_identity(const HoverState& hover)
{
    // The view is part of each pair, so the same link or node number in another view counts as a
    // change.
    return fmt::format("{}:{}|{}:{}|{}:{}|{}:{}", hover.quote_view, hover.quote, hover.link_view,
                       hover.link_href, hover.image_view, hover.image, hover.include_view,
                       hover.include_node);
}

}  // namespace

void refresh_context_panel(App& app)
{
    ContextPanel& panel = app.context;
    // Both are valid for one refresh only; show_anchor sets them again if the pointer is still on
    // such a link.
    panel.footnote = kNoNode;
    panel.message_node = kNoNode;
    if (std::string seen = hover_identity(app.hover); seen != panel.hover_seen) {
        panel.hover_seen = std::move(seen);
        // This is what permits a new attempt: with `fetched` empty, preview_address no longer
        // takes a missing page for a failed one.
        panel.fetched.clear();
    }
    if (show_hovered_quote(app) || show_hovered_link(app) || show_hovered_image(app) ||
        show_hovered_transclusion(app) || follow_shown_quote(app))
        return;
    // The pointer has left but the fetch is still running, so the panel goes on naming the page it
    // waits for.
    if (!panel.loading.empty()) {
        set_texts(panel, "Loading", panel.loading, "Fetching page…");
        clear_quote(panel);
    } else if (!panel.has_doc && panel.failed.empty()) {
        // The idle text appears only if there is neither a document nor a failure to keep in
        // sight.
        set_texts(panel, "Context", {}, std::string(kIdleText));
        clear_quote(panel);
    }
}

void show_quote_in_context(App& app, int view, std::size_t link)
{
    if (!is_view_slot(view) ||
        link >= view_quote_links(app, app.panes[static_cast<std::size_t>(view)]).size())
        return;
    // The quote is entered as if it were hovered, which makes the refresh below choose it before
    // anything else. Both arguments have been checked by then, so an invalid request changes
    // nothing.
    app.hover.quote = static_cast<int>(link);
    app.hover.quote_view = view;
    FloatWindow& window = app.tool(WindowKind::Context);
    window.open = true;
    focus_float(app, window);
    refresh_context_panel(app);
}

}  // namespace quorvel::app
