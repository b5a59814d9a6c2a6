/*
 * Draws the site-map window and turns clicks, keys and page steps into selecting, folding and
 * navigating. Drawing limits the scroll offset first and then shows either a message or the
 * visible rows, which the panel's state code has already put into app.sitemap.rows. Clicks and
 * keys map a row to its node, then fold it through set_open or open its page. sitemap_step is
 * apart from the rows: it walks the node order of the focused page's site and starts a load itself
 * when the host has no cache.
 */
#include "app/discovery/sitemap_window.h"

#include <algorithm>
#include <string>
#include <vector>

#include <SDL3/SDL_keycode.h>

#include "app/discovery/page_info.h"
#include "app/discovery/sitemap_internal.h"
#include "app/discovery/sitemap_panel.h"
#include "app/drawing/overlay_canvas.h"
#include "app/navigation/open_address.h"
#include "app/navigation/open_in_tab.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/shell/status_message.h"
#include "app/views/central_area.h"
#include "app/views/view_slots.h"
#include "app/windows/window_frame.h"
#include "app/windows/window_stack.h"
#include "foundation/site_address.h"
#include "ui/core/chrome_metrics.h"
#include "ui/core/theme_drawing.h"

namespace quorvel::app {
namespace {

constexpr int kMinFloatingW = 200;
constexpr int kMinFloatingH = 140;
// Space kept free at the right of the rows; the wider value applies when the rows overflow the
// client.
constexpr int kScrollbarMargin = 16;
constexpr int kPlainMargin = 4;
constexpr int kMessageInset = 8;

FloatWindow& sitemap_window(App& app)
{
    return app.tool(WindowKind::Sitemap);
}

const SiteNode& node_at(const SiteCache& cache, std::int32_t node)
{
    return cache.tree->nodes[static_cast<std::size_t>(node)];
}

std::string reading_message(const std::string& host)
{
    return "Reading the site map of " + host + "…";
}

void open_node_page(App& app, std::int32_t node)
{
    const SiteCache* cache = shown_tree(app);
    if (!cache || node < 0 || static_cast<std::size_t>(node) >= cache->tree->nodes.size())
        return;
    const std::string url = node_at(*cache, node).url;
    // A node without an address just groups the nodes below it, so there is nothing to navigate
    // to.
    if (url.empty())
        return flash_status(app, "No page of its own — expand it with →");
    // The panel should not jump when the page arrives.
    app.sitemap.followed = url;
    open_address(app, url);
}

/// What the client shows instead of rows; empty when there are rows.
std::string client_message(App& app)
{
    // The tests run from no host, through loading, to a failed load. An empty result therefore
    // means that the host, its cache and its tree exist, and draw_sitemap_panel relies on this
    // when it dereferences shown_tree.
    const SitemapPanel& panel = app.sitemap;
    if (panel.host.empty())
        return "No web page in this pane";
    const SiteCache* cache = site_cache(app, panel.host);
    if (!cache || cache->load)
        return reading_message(panel.host);
    // A failure without a text still gets one, because an empty message would stand for rows.
    if (!cache->tree)
        return cache->message.empty() ? "No site map" : cache->message;
    return {};
}

/// The message in lines that fit the width; a word wider than that keeps a line of its own.
std::vector<std::string> wrapped(const Font& font, const std::string& text, int width)
{
    std::vector<std::string> lines;
    std::string line;
    std::size_t start = 0;
    // With <= an empty text still gets one pass. After the last word start becomes size + 1, which
    // ends the loop.
    while (start <= text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string word = text.substr(start, end - start);
        const std::string longer = line.empty() ? word : line + " " + word;
        // If 10 characters fit, "no sitemap found" grows to "no sitemap", is pushed there, and
        // "found" starts the next line. The test for an empty line stops a too wide first word
        // from pushing a blank line.
        if (!line.empty() && font.measure(longer) > width) {
            lines.push_back(line);
            line = word;
        } else {
            line = longer;
        }
        start = end + 1;
    }
    lines.push_back(line);
    return lines;
}

void draw_message(App& app, const Rect& client, const std::string& message)
{
    const int width = client.w - 2 * kMessageInset;
    const std::vector<std::string> lines = wrapped(app.ui_font, message, width);
    const int pitch = app.ui_font.height();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const bool last = i + 1 == lines.size();
        const std::string text = last ? fit_text(app.ui_font, lines[i], width) : lines[i];
        const Rect line{client.x + kMessageInset, client.y + 6 + static_cast<int>(i) * pitch, width, pitch};
        draw_text_in(app, line, app.ui_font, text, theme::palette().text_dim);
    }
}

// Builds a filled triangle from parallel lines that shrink to a point: downwards for an open node,
// to the right for a closed one.
void draw_fold(App& app, int cx, int cy, int box, bool expanded, Rgba color)
{
    const int size = 2 * box;
    // b is the half-width of the longest line and a the offset of the first line from the centre.
    // A box of 17 gives 4 and -2, so the lines run from -2 to 2; a box of 28 gives 8 and -4.
    const int b = size <= 34 ? 4 : size / 7;
    const int a = size <= 34 ? -2 : -(size / 14);
    SDL_SetRenderDrawColor(app.sdl_renderer, color.r, color.g, color.b, Rgba::kOpaque);
    for (int k = 0; k <= b; ++k) {
        const auto reach = static_cast<float>(b - k);
        if (expanded) {
            const auto y = static_cast<float>(cy + a + k);
            SDL_RenderLine(app.sdl_renderer, static_cast<float>(cx) - reach, y,
                           static_cast<float>(cx) + reach, y);
        } else {
            const auto x = static_cast<float>(cx + a + k);
            SDL_RenderLine(app.sdl_renderer, x, static_cast<float>(cy) - reach, x,
                           static_cast<float>(cy) + reach);
        }
    }
}

// Label color for nodes with an address and for those without; fold marks, seen marks and counts
// use the folder color as well.
struct RowColors {
    Rgba page;
    Rgba folder;
};

void draw_row(App& app, const SiteCache& cache, std::size_t i, const Rect& line, int margin)
{
    const SitemapPanel& panel = app.sitemap;
    const std::int32_t id = panel.rows[i];
    const SiteNode& node = node_at(cache, id);
    const theme::Palette& palette = theme::palette();
    const bool active = app.key_focus == KeyFocus::Sitemap;
    const bool selected = static_cast<int>(i) == panel.sel;
    const Rect client = sitemap_client_rect(app);
    if (selected)
        theme::fill(app.sdl_renderer, sdl_rect({client.x + 1, line.y, client.w - margin - 1, line.h}),
                    active ? palette.accent : palette.face_dark);
    // The light pair is for the accent bar. A selected row without key focus has the dark face
    // behind it and keeps the normal colors.
    const RowColors colors = selected && active ? RowColors{palette.light, palette.accent_light}
                                                : RowColors{palette.text, palette.text_dim};
    // Bold marks the root and the page that the panel last followed.
    const bool bold = id == 0 || id == site_tree_find(*cache.tree, panel.followed);
    const Font& font = bold && app.ui_bold_font.loaded() ? app.ui_bold_font : app.ui_font;
    const OutlineRowGeom geom = outline_row_geom(app, node.depth + 1);
    const int cx = client.x + geom.indent + geom.marker_w / 2;
    const int cy = line.y + line.h / 2;
    // The counts are empty until count_seen has run for this tree.
    const std::int32_t seen = cache.seen.empty() ? 0 : cache.seen[static_cast<std::size_t>(id)];
    if (!node.children.empty()) {
        draw_fold(app, cx, cy, geom.marker_w, cache.expanded[static_cast<std::size_t>(id)] != 0,
                  colors.folder);
    } else if (seen > 0) {
        // Half the side of the square that marks a seen page without children: a marker 17 wide
        // gives a 4 by 4 square, one 24 wide gives 8 by 8.
        const int d = geom.marker_w <= 17 ? 2 : geom.marker_w / 6;
        paint(app.sdl_renderer, {cx - d, cy - d, 2 * d, 2 * d}, colors.folder);
    }
    int count_room = 0;
    if (!node.children.empty()) {
        // Reads "3/12" when 3 of 12 pages are seen, and "12" while none is.
        const std::string count =
            seen > 0 ? std::to_string(seen) + "/" + std::to_string(node.pages) : std::to_string(node.pages);
        const int width = app.ui_font.measure(count);
        const int right = client.x + client.w - margin - 4;
        draw_text_in(app, {right - width, line.y, width, line.h}, app.ui_font, count, colors.folder);
        count_room = width + 8;
    }
    const std::string& title = seen_title(app, node.url);
    // The root shows the host; other nodes prefer the title of the seen page to the name from the
    // tree.
    const std::string& label = id == 0 ? cache.host : title.empty() ? node.name : title;
    // What the count leaves for the label. With a client of 300, margin 4, text at 40 and a count
    // 30 wide, this is 300 - 4 - 40 - 4 - 38 = 214.
    const int room = client.w - margin - geom.text_x - 4 - count_room;
    draw_text_in(app, {client.x + geom.text_x, line.y, room, line.h}, font, fit_text(font, label, room),
                 node.url.empty() ? colors.folder : colors.page);
}

void draw_rows(App& app, const SiteCache& cache, const Rect& client, float max_scroll)
{
    const float pitch = outline_row_step(app);
    const int margin = max_scroll > 0 ? kScrollbarMargin : kPlainMargin;
    float y = static_cast<float>(client.y) - sitemap_window(app).scroll;
    for (std::size_t i = 0; i < app.sitemap.rows.size(); ++i, y += pitch) {
        // Rows run downwards, so the first one below the client ends the drawing.
        if (y > static_cast<float>(client.bottom()))
            return;
        if (y + pitch < static_cast<float>(client.y))
            continue;
        // The fraction is cut off here and not in y itself, so rounding does not add up from row
        // to row.
        draw_row(app, cache, i, {client.x, static_cast<int>(y), client.w, static_cast<int>(pitch)}, margin);
    }
}

std::string window_title(const App& app)
{
    return app.sitemap.host.empty() ? "Site map" : "Site map — " + app.sitemap.host;
}

/// The row after a key, or nothing for a key that is not the panel's.
std::optional<std::int32_t> keyed_row(App& app, const SiteCache& cache, std::uint32_t key)
{
    const SitemapPanel& panel = app.sitemap;
    const auto last = static_cast<std::int32_t>(panel.rows.size()) - 1;
    // The selection is checked before it is used as an index; cur is -1 when it points at no row.
    const bool in_rows = panel.sel >= 0 && panel.sel <= last;
    const std::int32_t cur = in_rows ? panel.rows[static_cast<std::size_t>(panel.sel)] : -1;
    // A node that is not among the rows leaves the selection where it is.
    const auto row_of = [&](std::int32_t node) {
        const auto it = std::ranges::find(panel.rows, node);
        return it == panel.rows.end() ? panel.sel : static_cast<std::int32_t>(it - panel.rows.begin());
    };
    // The caller has made sure that there are rows, so last is at least 0.
    switch (key) {
    case SDLK_HOME: return 0;
    case SDLK_END: return last;
    case SDLK_DOWN: return std::min(panel.sel + 1, last);
    case SDLK_UP: return std::max(panel.sel - 1, 0);
    default: break;
    }
    // Left and Right belong to the panel even without a current row, so they keep the selection; a
    // key not handled so far gives nothing.
    if ((key != SDLK_RIGHT && key != SDLK_LEFT) || cur < 0)
        return key == SDLK_RIGHT || key == SDLK_LEFT ? std::optional(panel.sel) : std::nullopt;
    const SiteNode& node = node_at(cache, cur);
    const bool expanded = cache.expanded[static_cast<std::size_t>(cur)] != 0;
    if (key == SDLK_RIGHT) {
        if (node.children.empty())
            return panel.sel;
        if (!expanded) {
            // set_open rebuilds the rows and selects this node, so the selection is read again
            // afterwards. Right on a closed node opens it; a second Right goes to its first child.
            set_open(app, cur, true);
            return app.sitemap.sel;
        }
        return row_of(node.children.front());
    }
    if (expanded && !node.children.empty()) {
        set_open(app, cur, false);
        return app.sitemap.sel;
    }
    // Reached by Left on a closed node or one without children: it moves to the parent, and stays
    // put on the root.
    return node.parent < 0 ? panel.sel : row_of(node.parent);
}

/// The node that a step from the focused page lands on; -1 past either end.
std::int32_t step_target(App& app, const SiteTree& tree, const std::string& url, int delta)
{
    const auto count = static_cast<std::int32_t>(tree.nodes.size());
    const DocBuffer* buffer = find_buf(app, focused_pane(app).buffer);
    // A map opened as a page has no place among the nodes, so a step from it starts at an end, as
    // for a page that is not in the tree.
    const bool on_map = buffer && is_sitemap_ref(buffer->path);
    const std::int32_t here = on_map ? -1 : site_tree_find(tree, url);
    // From node 4, delta 1 tries 5. With no known place, a step forward tries 0 and a step back
    // the last node.
    std::int32_t node = here >= 0 ? here + delta : delta > 0 ? 0 : count - 1;
    // Skips nodes without a page. If node 0 has no address, a step back from 1 ends at -1. delta
    // must not be 0, or the loop could stay on such a node for good.
    while (node >= 0 && node < count && tree.nodes[static_cast<std::size_t>(node)].url.empty())
        node += delta;
    return node >= 0 && node < count ? node : -1;
}

}  // namespace

void open_sitemap_page(App& app)
{
    if (app.sitemap.host.empty())
        return flash_status(app, "Site map: no web page in this pane");
    navigate_to_url(app, "sitemap:" + app.sitemap.host, true, {});
}

void draw_sitemap_panel(App& app)
{
    if (!app.sitemap.open)
        return;
    FloatWindow& window = sitemap_window(app);
    grow_floating(app, window, kMinFloatingW, kMinFloatingH);
    const Rect button = title_button_rect(app, window, "Page");
    // The stretch from the button to the shade zone, handed to the frame along with the title.
    const int reserve = title_shade_zone(window).x - button.x;
    const bool shown =
        draw_floating_frame(app, window, window_title(app), float_active(app, window), reserve);
    draw_title_button(app, window, button, "Page", false);
    // The title button is drawn even when the frame reports that the client is not shown.
    if (!shown)
        return;
    const float max_scroll = sitemap_max_scroll(app);
    // Folding or a taller window can lower the limit, so an old offset is pulled back before the
    // rows are placed.
    window.scroll = std::min(window.scroll, max_scroll);
    const Rect client = sitemap_client_rect(app);
    set_clip(app.sdl_renderer, client);
    const std::string message = client_message(app);
    if (!message.empty()) {
        draw_message(app, client, message);
        // This early way out has to clear the clip too, or it would stay set for later drawing.
        clear_clip(app.sdl_renderer);
        return;
    }
    draw_rows(app, *shown_tree(app), client, max_scroll);
    clear_clip(app.sdl_renderer);
    draw_client_scrollbar(app, window, max_scroll);
}

void click_sitemap(App& app, int x, int y)
{
    FloatWindow& window = sitemap_window(app);
    // Title bar clicks end here whether or not they hit the button, so they cannot select a row.
    if (y < window.geom.y + title_bar_rect(window).h) {
        if (const Rect button = title_button_rect(app, window, "Page"); x >= button.x && x < button.right())
            open_sitemap_page(app);
        return;
    }
    const Rect client = sitemap_client_rect(app);
    const SiteCache* cache = shown_tree(app);
    if (!client.contains(x, y) || !cache)
        return;
    // Undoes the scroll before dividing: 15 below the client's top with a scroll of 30 and rows of
    // 20 gives 45 / 20, so row 2. The client test above keeps the sum from going negative.
    const auto row =
        static_cast<std::int32_t>((static_cast<float>(y - client.y) + window.scroll) / outline_row_step(app));
    if (row < 0 || row >= static_cast<std::int32_t>(app.sitemap.rows.size()))
        return;
    app.sitemap.sel = row;
    const std::int32_t id = app.sitemap.rows[static_cast<std::size_t>(row)];
    const SiteNode& node = node_at(*cache, id);
    const OutlineRowGeom geom = outline_row_geom(app, node.depth + 1);
    const bool on_fold = x - client.x < geom.indent + geom.marker_w + 2;
    // A node with children but no page folds wherever its row is clicked; one with a page folds at
    // its marker and opens elsewhere. Nodes without children go to open_node_page.
    if (!node.children.empty() && (on_fold || node.url.empty()))
        set_open(app, id, cache->expanded[static_cast<std::size_t>(id)] == 0);
    else
        open_node_page(app, id);
}

bool sitemap_key(App& app, std::uint32_t keycode)
{
    const SiteCache* cache = shown_tree(app);
    // Without a tree or rows the key is reported as not the panel's.
    if (!cache || app.sitemap.rows.empty())
        return false;
    if (keycode == SDLK_RETURN || keycode == SDLK_KP_ENTER) {
        const std::int32_t sel = app.sitemap.sel;
        if (sel >= 0 && sel < static_cast<std::int32_t>(app.sitemap.rows.size()))
            open_node_page(app, app.sitemap.rows[static_cast<std::size_t>(sel)]);
        scroll_sel_into_view(app);
        return true;
    }
    const std::optional<std::int32_t> row = keyed_row(app, *cache, keycode);
    if (!row)
        return false;
    // After a fold set_open has already stored this same row; for the other keys the selection
    // changes here.
    app.sitemap.sel = *row;
    scroll_sel_into_view(app);
    return true;
}

void sitemap_step(App& app, int delta)
{
    const std::string url = focused_web_url(app);
    const std::string host = url_host(url);
    if (host.empty())
        return flash_status(app, "Site map: no web page in this pane");
    SiteCache* cache = site_cache(app, host);
    if (!cache) {
        cache = &app.sitemap.caches.emplace_back(SiteCache{.host = host});
        start_load(*cache);
    }
    // A first step for a new host ends here with the reading message. The load is taken in by
    // update_sitemap, and a later step can use the tree.
    if (!cache->tree) {
        if (cache->load)
            return flash_status(app, reading_message(host));
        return flash_status(app, "No site map: " + cache->message);
    }
    const std::int32_t target = step_target(app, *cache->tree, url, delta);
    if (target < 0)
        return flash_status(app, delta > 0 ? "Last page of the site map" : "First page of the site map");
    // A copy, so the address does not depend on the cache while navigate_to_url runs.
    const std::string page = node_at(*cache, target).url;
    const std::string& title = seen_title(app, page);
    flash_status(app, (delta > 0 ? "Next: " : "Previous: ") + (title.empty() ? page : title));
    navigate_to_url(app, page, true, {});
}

}  // namespace quorvel::app
