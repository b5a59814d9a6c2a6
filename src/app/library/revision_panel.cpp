/*
 * Keeps the list of a document's revisions in step with the focused buffer and turns clicks and
 * keys into a change of revision. refresh_revision_panel rebuilds the graph in the shared panel
 * state, and the pointer handlers read that graph, first checking that it still belongs to the
 * focused buffer. A chosen revision goes through select_revision_in_view, which either switches
 * the editable buffer or shows a read-only snapshot. A right-click stores the target that the
 * menu's action later picks up.
 */
#include "app/library/revision_panel.h"

#include <algorithm>
#include <optional>
#include <utility>

#include <SDL3/SDL_keycode.h>

#include "app/library/library_internal.h"
#include "app/library/stored_documents.h"
#include "app/navigation/open_address.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/shell/status_message.h"
#include "app/views/view_slots.h"
#include "app/windows/window_hit_test.h"
#include "store/database.h"
#include "store/stored_addresses.h"
#include "ui/ui.h"

namespace quorvel::app {
namespace {

constexpr int kRowPadding = 8;
constexpr int kMinRowHeight = 20;

std::optional<RevisionStep> step_for_key(SDL_Keycode key)
{
    switch (key) {
    case SDLK_HOME: return RevisionStep::First;
    case SDLK_END: return RevisionStep::Last;
    case SDLK_UP: return RevisionStep::Previous;
    case SDLK_DOWN: return RevisionStep::Next;
    case SDLK_LEFT: return RevisionStep::Parent;
    case SDLK_RIGHT: return RevisionStep::FirstChild;
    default: return std::nullopt;
    }
}

bool open_revision_as_tab(App& app, const std::string& address)
{
    std::optional<Document> doc = load_stored_revision_ref(address);
    if (!doc) {
        flash_status(app, "Revision unavailable");
        return false;
    }
    show_as_tab(app, app.focus, revision_buffer(app, address, std::move(*doc)));
    return true;
}

void scroll_into_view(App& app, const RevisionNode& node)
{
    FloatWindow& window = app.tool(WindowKind::Revisions);
    const int row_h = revision_row_height(app);
    const int top = node.row * row_h;
    // The smallest scroll that shows the whole row. With rows of 28, a client height of 200 and
    // row 10, top is 280 and this is 108: a scroll of 50 becomes 108, one of 400 becomes 280, and
    // one between the two stays. If the window is lower than a row, the row's top wins.
    const int lowest_scroll = top + row_h - float_client_rect(app, window).h;
    window.scroll =
        std::min(std::max(window.scroll, static_cast<float>(lowest_scroll)), static_cast<float>(top));
}

void take_step(App& app, RevisionStep step)
{
    const RevisionGraph& graph = app.revision_panel.graph;
    const DocBuffer* const buffer = refresh_revision_panel(app);
    const auto current = buffer ? find_revision(graph, displayed_revision(*buffer)) : std::nullopt;
    const auto target = current ? step_revision(graph, *current, step) : std::nullopt;
    if (!target)
        return;
    // The id is copied because the refresh below replaces the graph and the node that holds it.
    // Indices from the old graph may not fit the new one, so the row is looked up again by id.
    const std::string revision = graph.nodes[*target].revision.id;
    if (!select_revision_in_view(app, *buffer, revision))
        return;

    // Saving pending edits on the way adds a row.
    refresh_revision_panel(app);
    if (const auto shown = find_revision(graph, revision))
        scroll_into_view(app, graph.nodes[*shown]);
}

/// The id of the revision in the row at a point, if the rows are the focused buffer's.
std::optional<std::string> revision_at(App& app, int x, int y)
{
    const FloatWindow& window = app.tool(WindowKind::Revisions);
    Rect rows = float_client_rect(app, window);
    rows.w -= kRevisionScrollbarWidth;
    if (!revision_panel_buffer(app) || !rows.contains(x, y))
        return std::nullopt;
    const RevisionGraph& graph = app.revision_panel.graph;
    // With the rows starting at y 100, a scroll of 30 and rows of 28, a press at y 150 gives (50 +
    // 30) / 28, which is row 2. Blank space below the list gives a row past the end, and rows
    // without a revision are refused as well.
    const std::size_t row = (y - rows.y + static_cast<int>(window.scroll)) / revision_row_height(app);
    if (row >= graph.rows.size() || graph.rows[row].revision == kNoRevision)
        return std::nullopt;
    return graph.nodes[graph.rows[row].revision].revision.id;
}

}  // namespace

std::string_view revision_panel_key_for(const DocBuffer& buffer)
{
    // The result is a view into the buffer's own strings, so it must not be kept past a change of
    // the buffer's path or key.
    if (const auto ref = parse_revision_address(buffer.path))
        return ref->key;
    return is_stored_document_address(buffer.path) ? buffer.doc_key : std::string_view();
}

std::string_view displayed_revision(const DocBuffer& buffer)
{
    const auto ref = parse_revision_address(buffer.path);
    return ref ? ref->revision : buffer.base_revision;
}

DocBuffer* refresh_revision_panel(App& app)
{
    RevisionPanel& panel = app.revision_panel;
    DocBuffer* const buffer = find_buf(app, focused_pane(app).buffer);
    const std::string_view key = buffer ? revision_panel_key_for(*buffer) : "";
    // The base, the menu target and the scroll belong to the document listed before, so they are
    // dropped when the key changes, also when it becomes empty.
    if (key != panel.doc_key) {
        panel.doc_key = key;
        panel.compare_base.clear();
        panel.menu_target.clear();
        app.tool(WindowKind::Revisions).scroll = 0;
    }
    // An empty key is not looked up in the store. A document that the store does not know leaves
    // an empty graph, so no old rows remain.
    const bool stored = !key.empty() && database()->find_stored_document(key);
    panel.graph = stored ? build_revision_graph(database()->stored_document_history(key)) : RevisionGraph{};
    return stored ? buffer : nullptr;
}

DocBuffer* revision_panel_buffer(App& app)
{
    DocBuffer* const buffer = find_buf(app, focused_pane(app).buffer);
    // Focus may have moved since the rows were listed. Comparing the keys keeps a click from
    // applying one document's revision to another.
    return buffer && revision_panel_key_for(*buffer) == app.revision_panel.doc_key ? buffer : nullptr;
}

bool select_revision_in_view(App& app, const DocBuffer& buffer, const std::string& revision)
{
    const bool read_only = is_stored_revision_address(buffer.path);
    if (!read_only && !focused_tile_is_compared(app)) {
        // A dirty buffer does not count as showing its base revision, because its text may have
        // moved on; it takes the full path through select_buffer_revision.
        const bool shown = !buffer.dirty && displayed_revision(buffer) == revision;
        return shown || select_buffer_revision(app, buffer.id, revision);
    }

    const std::string address =
        stored_revision_address({.key = revision_panel_key_for(buffer), .revision = revision});
    if (address == buffer.path)
        return true;
    // The scroll offset is carried across by hand, so moving between snapshots keeps the place on
    // the page.
    const double scroll = focused_pane(app).scroll_y;
    const bool shown =
        read_only ? navigate_pane(app, app.focus, address, true, {}) : open_revision_as_tab(app, address);
    if (shown)
        focused_pane(app).scroll_y = scroll;
    return shown;
}

int revision_row_height(const App& app)
{
    return std::max(app.ui_font.height() + kRowPadding, kMinRowHeight);
}

float revision_panel_max_scroll(App& app, int client_height)
{
    // Ten rows of 28 in a client height of 200 leave 80 to scroll; a list that fits leaves 0.
    const int height = static_cast<int>(app.revision_panel.graph.rows.size()) * revision_row_height(app);
    return static_cast<float>(std::max(height - client_height, 0));
}

void click_revision_panel(App& app, int x, int y)
{
    // revision_at answers nothing unless revision_panel_buffer finds a buffer, so the pointer can
    // be followed here.
    if (const auto revision = revision_at(app, x, y))
        select_revision_in_view(app, *revision_panel_buffer(app), *revision);
}

bool right_click_revision_panel(App& app, int x, int y)
{
    const auto revision = revision_at(app, x, y);
    if (!revision)
        return false;
    // It waits here until revision_compare_action takes it, or until a refresh finds another
    // document focused.
    app.revision_panel.menu_target = *revision;
    app.ui->open_revision_menu(static_cast<float>(x), static_cast<float>(y));
    return true;
}

bool revision_panel_key(App& app, std::uint32_t keycode)
{
    if (keycode == SDLK_ESCAPE) {
        app.key_focus = KeyFocus::Document;
        return true;
    }
    const auto step = step_for_key(keycode);
    if (step)
        take_step(app, *step);
    // A step key counts as handled even when no revision lies in that direction.
    return step.has_value();
}

}  // namespace quorvel::app
