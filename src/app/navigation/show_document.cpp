/*
 * Puts a finished document into a view. show_doc_in_pane takes a buffer from buffer_for_next_page,
 * overwrites its page and per-page state, points the pane at it, and drops what was worked out for
 * the former page. It pushes no history entry; the callers in PageOpener do that afterwards.
 */
#include "app/navigation/show_document.h"

#include <algorithm>
#include <utility>

#include "app/discovery/sitemap_panel.h"
#include "app/hypertext/pane_locator.h"
#include "app/hypertext/split_history.h"
#include "app/library/drafts.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/shell/tabs_and_titles.h"
#include "app/views/placement.h"
#include "app/views/view_layout.h"
#include "app/views/view_slots.h"
#include "markup/markup.h"

namespace quorvel::app {
namespace {

/// A step under way goes on in the new buffer; a new navigation only takes along how it was started.
void hand_over(NavHistory& from, NavHistory& to)
{
    if (from.pending >= 0) {
        // The pending index refers to these entries, so the whole history goes along, and the step
        // is called off in the old buffer.
        to = from;
        from.pending = -1;
    } else {
        to.visit = std::exchange(from.visit, {});
    }
    from.link = {};
}

/// The view's own buffer, unless another view shows it or its edits would be lost.
DocBuffer& buffer_for_next_page(App& app, int view)
{
    DocBuffer* const shown = find_buf(app, view_pane(app, view).buffer);
    // The order matters: a draft is stashed only if no other view shows the buffer.
    if (shown && !shown_anywhere_else(app, shown->id, view) && stash_draft(app, shown->id))
        return *shown;
    DocBuffer& fresh = buf(app, add_buffer(app, parse_markup(""), ""));
    if (shown && is_tile_slot(view))
        hand_over(shown->nav, fresh.nav);
    return fresh;
}

}  // namespace

void forget_page_state(DocBuffer& buffer)
{
    buffer.observation_id = 0;
    buffer.dirty = buffer.placeholder = buffer.read_only = buffer.new_tab = false;
    buffer.folds = {};
    buffer.section_folds = {};
    buffer.code_overlays = {};
    // Counts on instead of starting at 0, so that a count remembered for the old page does not fit
    // the new one.
    ++buffer.edits;
}

void show_doc_in_pane(App& app, int view, Document doc, const std::string& address,
                      std::optional<std::string> source, std::string content, PageObservation observation)
{
    DocBuffer& buffer = buffer_for_next_page(app, view);
    if (content.empty())
        content = derived_content_path(address);
    buffer.doc = std::move(doc);
    // Left empty when the content lies at the address itself; it is filled only for a page read
    // from elsewhere.
    buffer.content_path = content == address ? std::string() : std::move(content);
    buffer.path = address;
    buffer.raw_source = std::move(source);
    buffer.observation = std::move(observation);
    buffer.tab_origin = {};
    forget_page_state(buffer);
    attach_draft(app, buffer.id);

    Pane& pane = view_pane(app, view);
    pane.buffer = buffer.id;
    place_caret(pane, buffer.doc);
    pane.scroll_y = 0;
    pane.anchor.valid = false;
    pane.layout = {};
    pane.resolved_links = {};
    app.hover = {};
    reset_pane_locator(pane);
    drop_height_hints_for_buf(app, buffer.id);
    // Comes after place_caret, so that the edit history starts from the new document and its own
    // caret.
    buffer.history.reset(buffer.doc, pane.sel);

    note_page_seen(app, buffer.path, buffer.doc);
    refresh_views_of_buf(app, buffer.id, view, true);
    // A reused buffer may already have its tab, and must not get a second.
    if (std::ranges::find(app.tabs, buffer.id) == app.tabs.end())
        app.tabs.push_back(buffer.id);
    app.relayout = true;
    update_title(app);
}

}  // namespace quorvel::app
