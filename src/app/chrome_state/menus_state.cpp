/*
 * Fills the state of the context menus: fill_page_menu covers what was clicked in a page, with its
 * authors and blocks, and fill_row_menus covers the rows of the bookmark, download, history and
 * revision lists. The App remembers a menu's target by key, buffer, node or pointer, and the
 * target may no longer fit by the time the state is filled. Several steps therefore check it
 * first, and leave the menu's fields alone when the check fails.
 */
#include "app/chrome_state/state_areas.h"
#include "app/history/history_panel_view.h"
#include "app/hypertext/author_marks.h"
#include "app/identity/nostr_compose.h"
#include "app/library/bookmark_commands.h"
#include "app/library/revision_panel.h"
#include "app/shell/document_buffers.h"
#include "app/views/view_slots.h"
#include "foundation/files.h"
#include "foundation/text.h"
#include "hypertext/block_selectors.h"
#include "hypertext/page_address.h"
#include "store/download_progress.h"

namespace quorvel::app {
namespace {

constexpr std::size_t kBlockTitleChars = 40;

void fill_authors(const App& app, UiPageMenuState& state)
{
    const AuthorMenu& menu = app.author_menu;
    if (!find_buf(app, menu.buffer))
        return;
    const Pane& pane = focused_pane(app);
    for (std::size_t i = 0; i < menu.agents.size(); ++i) {
        const Agent& agent = menu.agents[i];
        // The passage counts may be fewer than the agents, and a missing one becomes 0. An author
        // is highlighted only if the focused pane still shows the menu's buffer and its author
        // cache holds the same, non-empty key.
        state.context_authors.push_back({
            .name = agent.name,
            .ref = agent.ref,
            .passages = i < menu.passage_counts.size() ? menu.passage_counts[i] : 0,
            .can_message = !agent_message_url(agent).empty() || !agent_nostr_dm_key(agent).empty(),
            .highlighted = pane.buffer == menu.buffer && !pane.author_cache.key.empty() &&
                           pane.author_cache.key == agent_key(agent),
        });
    }
}

void fill_blocks(App& app, UiPageMenuState& state)
{
    const ContextTarget& target = app.context_target;
    // The slot is checked before it indexes the panes. The pane must also still hold the buffer
    // that the blocks were taken from, because their node ids mean nothing in another document.
    if (!is_view_slot(target.cut_view) || app.panes[target.cut_view].buffer != target.cut_buffer)
        return;
    const Document& doc = doc_of(app, app.panes[target.cut_view]);
    for (const NodeId id : target.cut_blocks) {
        // The first missing node ends the list, so the blocks after it are left out even if they
        // exist.
        if (!doc.has(id))
            break;
        const NodeKind kind = doc.get(id).kind;
        // Taken before the row is added, so it is the row's own position. Only the first of a kind
        // is noted: for a section, an article and another section, context_section is 0 and
        // context_article is 1.
        const int index = static_cast<int>(state.context_blocks.size());
        if (kind == NodeKind::Section && state.context_section < 0)
            state.context_section = index;
        if (kind == NodeKind::Article && state.context_article < 0)
            state.context_article = index;
        std::string& label = state.context_blocks.emplace_back(block_kind_name(kind));
        append_separated(label, " · ", block_title(doc, id, kBlockTitleChars));
    }
}

void fill_bookmark_menu(const Bookmark& bookmark, UiRowMenuState& state)
{
    state.menu_bookmark_address = bookmark.address;
    state.menu_bookmark_cut_address = cut_address(bookmark.address);
    state.menu_bookmark_label = bookmark_label(bookmark);
    state.menu_bookmark_folder = bookmark.folder;
}

void fill_download_menu(const DownloadProgress& download, UiRowMenuState& state)
{
    // Read first: the worker sets the texts before the state that they belong to.
    const DownloadState progress = download.state;
    const bool finished = progress == DownloadState::Finished;
    // The file name is read only once the download has finished; until then the row goes by the
    // download's name.
    state.menu_download_name = finished ? download.file_name : download.name;
    state.menu_download_link = download.address;
    state.menu_download_running = progress == DownloadState::Running;
    if (finished) {
        state.menu_download_path = download.path;
        state.menu_download_exists = path_exists(download.path);
    }
}

void fill_visit_menu(App& app, UiRowMenuState& state)
{
    state.menu_history_address = app.history_panel.menu_address;
    state.menu_history_label = history_menu_label(app);
    state.menu_history_has_visit = app.history_panel.menu_visit != 0;
    state.menu_history_steps = app.view_settings.history_rewinds;
}

void fill_revision_menu(const RevisionPanel& panel, UiRowMenuState& state)
{
    state.menu_revision = !panel.menu_target.empty();
    // While no base is chosen for comparing, a real target gets false for both this flag and the
    // next.
    state.menu_revision_selected = panel.compare_base == panel.menu_target;
    state.menu_revision_other_selected = !panel.compare_base.empty() && !state.menu_revision_selected;
}

}  // namespace

void fill_page_menu(App& app, UiPageMenuState& state)
{
    const ContextTarget& target = app.context_target;
    state.context_link = target.href;
    state.context_link_target = target.link_target;
    state.context_link_downloadable = target.link_is_web;
    state.context_image = target.image_path;
    state.context_handle = target.rel_text;
    state.context_handle_kind = target.rel_word;
    state.comment_link = target.message_link;
    state.comment_web_link = target.message_web;
    state.can_reply = target.message_buffer != kNoBuffer && target.message_node != kNoNode;
    state.can_read_aloud_here = app.context_caret || focused_pane(app).sel.active.node != kNoNode;
    // Rows are appended here and in the two helpers below, so the lists are expected to be empty
    // on entry.
    for (const QuoteMenuItem& item : app.quote_menu)
        state.quote_links.push_back(item.label);
    fill_authors(app, state);
    fill_blocks(app, state);
}

void fill_row_menus(App& app, UiRowMenuState& state)
{
    // The bookmark is looked up by its key on each call, so one that was deleted while its menu is
    // open simply yields no fields.
    if (const Bookmark* const bookmark =
            app.bookmark_menu_key.empty() ? nullptr : find_bookmark(app, app.bookmark_menu_key))
        fill_bookmark_menu(*bookmark, state);
    if (app.download_menu_target && app.tool(WindowKind::Downloads).open)
        fill_download_menu(*app.download_menu_target, state);
    if (!app.history_panel.menu_address.empty())
        fill_visit_menu(app, state);
    if (app.tool(WindowKind::Revisions).open && revision_panel_buffer(app))
        fill_revision_menu(app.revision_panel, state);
}

}  // namespace quorvel::app
