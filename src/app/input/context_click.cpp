/*
 * Decides which menu a right press opens, and records what lies under the pointer before a page's
 * menu opens. pointer_right_down tries the floating windows first, then the gutter between tiles,
 * and hands the rest to press_view. There the shared `app.context_target`, `app.context_caret` and
 * `app.context_node` are reset and then filled step by step by the note functions. The caret has
 * to be found before the authors, the quotes and the block are, since these steps use it.
 */
#include "app/input/context_click.h"

#include <algorithm>
#include <filesystem>

#include "app/downloads/downloads_window.h"
#include "app/gallery/collection_blocks.h"
#include "app/gallery/gallery_view.h"
#include "app/history/history_panel_view.h"
#include "app/hypertext/author_marks.h"
#include "app/hypertext/context_links.h"
#include "app/hypertext/margin_marks.h"
#include "app/hypertext/quote_marks.h"
#include "app/input/key_press.h"
#include "app/input/pointer_press.h"
#include "app/input/view_targets.h"
#include "app/library/revision_panel.h"
#include "app/media/media_panel_input.h"
#include "app/navigation/link_resolution.h"
#include "app/reading/footnote_overlay_drawing.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/speech/speech_panel.h"
#include "app/views/central_area.h"
#include "app/views/text_zoom.h"
#include "app/views/view_slots.h"
#include "app/windows/window_frame.h"
#include "app/windows/window_hit_test.h"
#include "app/windows/window_pointer.h"
#include "document/node_building.h"
#include "foundation/paths.h"
#include "foundation/profile_hosts.h"
#include "foundation/text.h"
#include "hypertext/block_selectors.h"
#include "layout/highlight_rects.h"
#include "typeset/images/remote_images.h"
#include "ui/ui.h"

namespace quorvel::app {
namespace {

// The divider's rectangle is grown by this much in both directions when a press is tested against
// it.
constexpr int kDividerSlop = 3;
constexpr std::string_view kHackerNewsItem = "hn:item?id=";

void open_zoom_menu(App& app, ZoomTarget target, int x, int y)
{
    const bool context = target == ZoomTarget::Context;
    ZoomMenuTarget menu{.target = context ? "context" : "help",
                        .percent = zoom_percent_of(app, target, kNoView)};
    // Only the context window's menu carries a link; the help menus leave it unset.
    if (context)
        menu.link = context_page_address(app, menu.link_is_image);
    app.ui->open_zoom_menu(static_cast<float>(x), static_cast<float>(y), std::move(menu));
}

void open_window_menu(App& app, const FloatWindow& window, int x, int y)
{
    switch (window.kind) {
    case WindowKind::Document:
        // A document window answers here only on its title bar. A press elsewhere on its frame
        // opens nothing.
        if (title_bar_rect(window).contains(x, y))
            app.ui->open_window_menu(static_cast<float>(x), static_cast<float>(y),
                                     app.panes[window.view].buffer);
        break;
    case WindowKind::History: right_click_history_panel(app, x, y); break;
    case WindowKind::Revisions: right_click_revision_panel(app, x, y); break;
    case WindowKind::Downloads: right_click_downloads_panel(app, x, y); break;
    case WindowKind::Media: right_click_media_panel(app, x, y); break;
    case WindowKind::Speech: right_click_speech_panel(app, x, y); break;
    case WindowKind::Context: open_zoom_menu(app, ZoomTarget::Context, x, y); break;
    case WindowKind::Help:
    case WindowKind::HoverHelp: open_zoom_menu(app, ZoomTarget::Help, x, y); break;
    default: break;
    }
}

// There is a gutter only while the view is split. The button that changes the tile mode counts as
// part of it.
bool on_tile_gutter(const App& app, int x, int y)
{
    return app.split && (tile_divider_rect(app).grown(kDividerSlop, kDividerSlop).contains(x, y) ||
                         tile_mode_button_rect(app).contains(x, y));
}

void note_pdf(App& app, const Pane& pane)
{
    const DocBuffer& buffer = buf(app, pane.buffer);
    // The ending is compared without regard to case, so "Paper.PDF" counts. For other files the
    // PDF fields stay empty from the reset in press_view.
    if (!ends_with_ci(content_file(buffer), ".pdf"))
        return;
    app.context_target.pdf_path = content_file(buffer);
    app.context_target.pdf_title = buffer.doc.meta.title;
}

void note_image(App& app, const std::string& src, const std::string& base)
{
    // An empty or remote source is recorded as it stands, since it has no local path to work out.
    if (src.empty() || is_remote_image(src)) {
        app.context_target.image_path = src;
        return;
    }
    std::error_code error;
    const auto path = std::filesystem::absolute(app.images.resolve(src, base), error);
    // A local path is made absolute and tidied, so "/docs/a/../b.png" becomes "/docs/b.png". When
    // that fails, the image path stays unset.
    if (!error)
        app.context_target.image_path = path.lexically_normal().string();
}

void note_laid_image(App& app, const ViewPoint& at)
{
    const std::vector<PositionedImage>& images = at.layout.images;
    // The search runs from the end of the list, so of two overlapping images the later one wins.
    // Images without a source or with a positive `page_width` are passed over.
    const auto topmost = std::find_if(images.rbegin(), images.rend(), [&at](const PositionedImage& image) {
        return !image.src.empty() && image.page_width <= 0 && at.inside(image);
    });
    if (topmost != images.rend())
        note_image(app, topmost->src, topmost->base);
}

void note_href(App& app, int view, const std::string& href)
{
    ContextTarget& target = app.context_target;
    target.href = href;
    const LinkTarget resolved = resolve_link(app, view, href);
    // `href` is recorded in any case, but a link that leads nowhere or only to an anchor gets no
    // `link_target`.
    if (resolved.kind == LinkKind::None || resolved.kind == LinkKind::Anchor)
        return;
    target.link_target = resolved.address + resolved.fragment;
    target.link_is_web = is_web_url(target.link_target);
}

void note_text_link(App& app, const Document& doc, const ViewPoint& at)
{
    const auto link = link_under(doc, at);
    // A link on a Stretch node is left out, as is one with an empty address.
    if (!link || link->href.empty() || doc.get(link->node).kind == NodeKind::Stretch)
        return;
    note_href(app, at.view, link->href);
    // The first word found ends the search, so a link marked with both words counts as a mention.
    for (const std::string_view word : {"mention", "tag"}) {
        if (!rel_has(link->rel, word))
            continue;
        app.context_target.rel_word = word;
        // The span index is checked against the node before it is used; without a matching span
        // only the word is recorded.
        if (const auto& spans = doc.get(link->node).spans; link->span < spans.size())
            app.context_target.rel_text = trimmed(spans[link->span].text, " \t");
        return;
    }
}

void note_message(App& app, const Document& doc, const ViewPoint& at)
{
    const auto band = std::ranges::find_if(at.layout.message_bands, [&](const MessageBand& candidate) {
        return at.inside(candidate) && doc.get(candidate.node).kind == NodeKind::Message;
    });
    if (band == at.layout.message_bands.end())
        return;
    ContextTarget& target = app.context_target;
    target.message_buffer = at.pane.buffer;
    target.message_node = band->node;
    target.message_y = band->y;

    const std::string& address = path_of(app, at.pane);
    const std::string id(doc.get(band->node).label().view());
    // The two links below exist only for a message with an id on a Hacker News item page. The
    // message itself is already recorded for other pages.
    if (id.empty() || !address.starts_with(kHackerNewsItem))
        return;
    // Any fragment is replaced: "hn:item?id=100#id:7" and the id "42" give "hn:item?id=100#id:42".
    // An address without "#" is taken whole. The web link names the message itself, as item 42.
    target.message_link = address.substr(0, address.find('#')) + "#id:" + id;
    target.message_web = "https://" + std::string(hosts::kHackerNews) + "/item?id=" + id;
}

/// True when an icon in the margin has taken the press, so that the page's menu stays shut.
bool press_margin_icon(App& app, const ViewPoint& at, int y)
{
    // Where both icons lie under the pointer, the annotation wins.
    if (const AnnotationMark* const mark = annotation_icon_at(app, at.pane, at.x, at.y)) {
        open_annotation(app, at.view, *mark);
        return true;
    }
    if (const BookmarkMark* const mark = bookmark_icon_at(app, at.pane, at.x, at.y)) {
        // The icon is found by page position, but its menu opens at the window position. The key
        // is set first, so it already names this bookmark when the menu opens.
        app.bookmark_menu_key = mark->address;
        app.ui->open_bookmark_menu(at.window_x, static_cast<float>(y));
        return true;
    }
    return false;
}

void move_caret_unless_selected(App& app, const Document& doc, const ViewPoint& at)
{
    Selection& selection = at.pane.sel;
    const auto holds_point = [&at](const SelRect& rect) {
        // The right and bottom edges lie outside: a rectangle at 10 with width 5 holds 10 up to,
        // but not including, 15.
        return at.x >= rect.x && at.x < rect.x + rect.w && at.y >= rect.y && at.y < rect.y + rect.h;
    };
    // A press inside the selected text leaves the selection alone, so the menu can act on it.
    if (!selection.empty() && std::ranges::any_of(selection_rects(doc, at.layout, selection, at.pane.scroll_y,
                                                                  app.renderer.glyph_extents(at.layout)),
                                                  holds_point))
        return;
    // Where no caret was found, the active end stays put. Without Shift the anchor then joins it
    // and the selection collapses; with Shift the selection reaches from the old anchor to the new
    // place.
    selection.active = app.context_caret.value_or(selection.active);
    if (!modifiers_of(SDL_GetModState()).shift)
        selection.anchor = selection.active;
}

NodeId block_for_menu(const App& app, const ViewPoint& at)
{
    // A block handle hovered in this same view takes precedence over the box under the pointer,
    // and the caret's node is the last resort.
    if (app.hover.handle_block != kNoNode && app.hover.handle_view == at.view)
        return app.hover.handle_block;
    for (const LayoutBox& box : at.layout.boxes)
        if (at.inside(box))
            return box.node;
    return app.context_caret ? app.context_caret->node : kNoNode;
}

void note_block(App& app, const Document& doc, const ViewPoint& at)
{
    note_collection_target(app, at.view, at.x, at.y);
    // The pane may show a document other than its buffer's own. Blocks are then not recorded, and
    // `context_node` stays at kNoNode.
    if (&doc != &buf(app, at.pane.buffer).doc)
        return;
    app.context_node = block_for_menu(app, at);
    if (doc.has(app.context_node))
        app.context_target.cut_blocks = cut_blocks(doc, app.context_node);
}

void press_view(App& app, const ViewPoint& at, int x, int y)
{
    focus_view(app, at.view);
    // Cleared on each press, because the note functions set only what they find and would
    // otherwise leave the last press's link or image in place.
    app.context_target = {};
    app.context_target.cut_buffer = at.pane.buffer;
    app.context_target.cut_view = at.view;
    app.context_caret.reset();
    app.context_node = kNoNode;
    note_pdf(app, at.pane);

    const Document& doc = doc_of(app, at.pane);
    const bool in_footnotes = in_footnote_overlay(app, at.view, at.x, at.y);
    // The image view is searched by window position, the laid-out page by the point in `at`. The
    // footnote overlay covers the page, so images beneath it are not taken.
    if (pane_image_view(at.pane))
        note_image(app, gallery_image_at(app, at.pane, x, y), base_of(app, at.pane));
    else if (!in_footnotes)
        note_laid_image(app, at);

    // Inside the footnote overlay only its own link counts; the text, messages and caret of the
    // page beneath are ignored.
    if (!in_footnotes) {
        note_text_link(app, doc, at);
        note_message(app, doc, at);
        app.context_caret = click_caret_under(doc, at);
    } else if (const auto link = footnote_overlay_link(app, at.view, at.x, at.y);
               link && !link->href.empty()) {
        note_href(app, at.view, link->href);
    }
    // Runs after the caret and the message are known, since both are passed in. In the footnote
    // overlay they are still unset.
    collect_context_authors(app, at.pane, app.context_caret, app.context_target.message_node);
    collect_context_quotes(app, at.pane, app.context_caret);

    if (!in_footnotes) {
        // Comes before the caret moves, so pressing an icon leaves the selection as it was and
        // opens no page menu.
        if (press_margin_icon(app, at, y))
            return;
        move_caret_unless_selected(app, doc, at);
        note_block(app, doc, at);
    }
    app.ui->open_context_menu(at.window_x, static_cast<float>(y));
}

}  // namespace

// The order of the tests sets the precedence: the frame of a floating window, then the rest of the
// chrome, then the gutter, then the page.
void pointer_right_down(App& app, int x, int y, bool chrome_wants_mouse)
{
    if (over_float_chrome(app, x, y))
        return open_window_menu(app, *float_at(app, x, y), x, y);
    if (chrome_wants_mouse)
        return;
    const int view = pane_at(app, static_cast<float>(x), static_cast<float>(y));
    // Only a view in a tile slot is tested against the gutter; a press on another view goes
    // straight to its page.
    if (is_tile_slot(view) && on_tile_gutter(app, x, y))
        app.ui->open_tile_menu(static_cast<float>(x), static_cast<float>(y));
    else
        press_view(app, {app, view, x, y}, x, y);
}

}  // namespace quorvel::app
