#include "app/hypertext/quote_marks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <span>
#include <vector>

#include <SDL3/SDL.h>

#include "app/hypertext/pane_locator.h"
#include "app/hypertext/view_address.h"
#include "app/navigation/open_address.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/shell/frame_loop.h"
#include "app/shell/status_message.h"
#include "app/views/view_slots.h"
#include "document/tree_walk.h"
#include "hypertext/locator.h"
#include "hypertext/text_selector.h"
#include "layout/caret_geometry.h"
#include "layout/highlight_rects.h"
#include "layout/hit_tests.h"
#include "ui/core/chrome_metrics.h"

namespace quorvel::app {
namespace {

constexpr std::size_t kMaxReplyItems = 8;
constexpr double kArrowWidth = 11;

/// The band that the marks are looked for in is this much wider than the tests that then decide.
constexpr double kBandSlack = 1;

/// Which of a link's two passages the marks are drawn for.
enum class PassageSide { Quote, Source };

/// The box that a passage is drawn from: the first of the node that it begins in, else of its nearest
/// ancestor that has one.
std::optional<LayoutBox> first_box_of(const Document& doc, const LayoutBoxes& boxes, NodeId id)
{
    for (NodeId at = id; at != kNoNode; at = doc.get(at).parent)
        if (const LayoutBoxes::iterator found = boxes.find(at); found != boxes.end())
            return *found;
    return std::nullopt;
}

/// The messages that hold a block whose box reaches into the band, each once. A passage drawn in the band
/// has its box there, inside the message that it lies in.
std::vector<NodeId> messages_in_band(const Document& doc, const LayoutBoxes& boxes, double top, double bottom)
{
    std::vector<NodeId> messages;
    boxes.visit_near(top, bottom, [&](const LayoutBox& box) {
        if (box.y > bottom || box.y + box.h < top || !doc.has(box.node))
            return;
        if (const NodeId message = self_or_ancestor(doc, box.node, NodeKind::Message); message != kNoNode)
            messages.push_back(message);
    });
    std::ranges::sort(messages);
    messages.erase(std::ranges::unique(messages).begin(), messages.end());
    return messages;
}

/// The links that quote in those messages, or whose sources lie in them: a source passage lies among the
/// blocks of the message that it is quoted from, which may hold the messages that answer it.
std::vector<std::size_t> links_of_messages(const Document& doc, const KeptQuoteLinks& kept,
                                           std::span<const NodeId> messages, PassageSide side)
{
    std::vector<std::size_t> links;
    for (const NodeId message : messages) {
        if (side == PassageSide::Quote) {
            std::ranges::move(kept.quoting_in(message), std::back_inserter(links));
            continue;
        }
        for (NodeId at = message; at != kNoNode; at = nearest_ancestor(doc, at, NodeKind::Message))
            std::ranges::move(kept.quoting_from(at), std::back_inserter(links));
    }
    std::ranges::sort(links);
    links.erase(std::ranges::unique(links).begin(), links.end());
    return links;
}

/// The links whose passage on `side` has its box reaching into the band from `top` down to `bottom`, its
/// edges included, in the order of the links: read from the boxes in the band and the links of their
/// messages, so that a long thread's other links and boxes are not read, and found again only for another
/// layout, state of the links or band.
const BandPlaces& band_places(App& app, Pane& pane, const std::vector<QuoteLink>& links, PassageSide side,
                              double top, double bottom)
{
    BandPlaces& places = side == PassageSide::Quote ? pane.quote_places.quotes : pane.quote_places.sources;
    const Document& doc = doc_of(app, pane);
    top -= kBandSlack;
    bottom += kBandSlack;
    if (places.valid && places.layout == pane.layout.generation && places.stamp == doc.stamp() &&
        places.links == links.size() && places.top == top && places.bottom == bottom)
        return places;
    places = {.layout = pane.layout.generation,
              .stamp = doc.stamp(),
              .links = links.size(),
              .top = top,
              .bottom = bottom,
              .valid = true};
    const LayoutBoxes& boxes = pane.layout.boxes;
    const std::vector<NodeId> messages = messages_in_band(doc, boxes, top, bottom);
    const KeptQuoteLinks& kept = buf(app, pane.buffer).quotes;
    for (const std::size_t index : links_of_messages(doc, kept, messages, side)) {
        if (index >= links.size())
            continue;
        const QuoteLink& link = links[index];
        const NodeId start = side == PassageSide::Quote ? link.quote_start.node : link.source_start.node;
        const std::optional<LayoutBox> box = first_box_of(doc, boxes, start);
        if (!box || box->y > bottom || box->y + box->h < top)
            continue;
        places.names.push_back(static_cast<std::uint32_t>(index));
        places.boxes.push_back(*box);
    }
    return places;
}

bool eligible(App& app, const Pane& pane)
{
    return !pane.view_doc && find_buf(app, pane.buffer) && pane.layout_buf == pane.buffer;
}

bool holds(const Document& doc, Caret start, Caret end, Caret caret)
{
    return caret_cmp(doc, start, caret) <= 0 && caret_cmp(doc, caret, end) <= 0;
}

double body_pixels(App& app, const Pane& pane)
{
    const FontSet& fonts = pane.layout.fonts ? *pane.layout.fonts : app.fonts;
    return static_cast<double>(fonts.body_size());
}

std::vector<QuoteIcon> arrows_in_band(App& app, Pane& pane)
{
    std::vector<QuoteIcon> icons;
    const std::vector<QuoteLink>& links = view_quote_links(app, pane);
    if (links.empty())
        return icons;
    const double font = body_pixels(app, pane);
    const auto view_h = static_cast<double>(pane.view_h);
    const BandPlaces& places = band_places(app, pane, links, PassageSide::Quote, pane.scroll_y - font,
                                           pane.scroll_y + view_h + font);
    for (std::size_t each = 0; each < places.names.size(); ++each) {
        const std::uint32_t index = places.names[each];
        const QuoteLink& link = links[index];
        const LayoutBox* const box = &places.boxes[each];
        const double top = box->y - pane.scroll_y;
        if (top + box->h < -font || top > view_h + font)
            continue;
        const CaretScreenPos pos = caret_screen_pos(pane.layout, link.quote_start, pane.scroll_y, font);
        if (!pos.valid)
            continue;
        QuoteIcon icon{
            static_cast<int>(index),
            std::min(box->x + box->w + 4, static_cast<double>(pane.view_w - kSbW) - 4 - kArrowWidth),
            pos.y - 0.75 * pos.height, kArrowWidth, std::max(0.7 * pos.height, kArrowWidth)};
        for (const QuoteIcon& earlier : icons)
            if (std::abs(earlier.y - icon.y) < 2 && std::abs(earlier.x - icon.x) < 13)
                icon.x = earlier.x - kArrowWidth - 3;
        icons.push_back(icon);
    }
    return icons;
}

/// The passages quoted from near the band, as `selection_rects` gives them for `offset`; with `sight`, only
/// those of the messages whose boxes reach into it, from top to bottom in the layout.
std::vector<SelRect> underlines_near_band(App& app, Pane& pane, double offset,
                                          std::optional<Band> sight = std::nullopt)
{
    std::vector<SelRect> underlines;
    const std::vector<QuoteLink>& links = view_quote_links(app, pane);
    if (links.empty())
        return underlines;
    const Document& doc = doc_of(app, pane);
    const std::vector<GlyphExtent> extents = app.renderer.glyph_extents(pane.layout);
    const auto view_h = static_cast<double>(pane.view_h);
    const BandPlaces& places = band_places(app, pane, links, PassageSide::Source, pane.scroll_y - view_h,
                                           pane.scroll_y + 2 * view_h);
    for (std::size_t each = 0; each < places.names.size(); ++each) {
        const QuoteLink& link = links[places.names[each]];
        const LayoutBox& box = places.boxes[each];
        if (box.y + box.h < pane.scroll_y - view_h || box.y > pane.scroll_y + 2 * view_h)
            continue;
        // A source passage lies among the blocks of its message, whose box holds all their lines unless pages
        // cut it: only the glyphs there are read, not those of the band.
        const std::optional<LayoutBox> message =
            pane.paged_live ? std::nullopt : first_box_of(doc, pane.layout.boxes, link.source);
        if (sight && message && (message->y + message->h < sight->top || message->y > sight->bottom))
            continue;
        const Band band =
            message ? Band{message->y - kBandSlack, message->y + message->h + kBandSlack} : Band{};
        std::ranges::move(
            selection_rects(doc, pane.layout, {link.source_start, link.source_end}, offset, extents, band),
            std::back_inserter(underlines));
    }
    return underlines;
}

/// The box of pixels that a rectangle of the layout, `x0` to the right, touches.
Rect pixels_of(const SelRect& rect, double x0)
{
    const auto left = static_cast<int>(std::floor(x0 + rect.x));
    const auto top = static_cast<int>(std::floor(rect.y));
    return {left, top, static_cast<int>(std::ceil(x0 + rect.x + rect.w)) - left + 1,
            static_cast<int>(std::ceil(rect.y + rect.h)) - top + 1};
}

void draw_source_underlines(App& app, Pane& pane, double x0, double y_offset, Rgba mark,
                            std::vector<Rect>& drawn)
{
    // Each dot is the two pixels that a line from one to the other covers; a long thread has thousands of
    // them near the band, which go to the renderer together.
    // The view shows only the passages of the messages in sight, whose dots are all that reach it.
    std::vector<SDL_FPoint> dots;
    const Band sight{pane.scroll_y - kBandSlack,
                     pane.scroll_y + static_cast<double>(pane.view_h) + kBandSlack};
    for (const SelRect& rect : underlines_near_band(app, pane, -y_offset, sight)) {
        const auto xa = static_cast<int>(x0 + rect.x);
        const auto xb = static_cast<int>(x0 + rect.x + rect.w);
        const int y = static_cast<int>(rect.y + rect.h) - 1;
        if (xa < xb)
            drawn.push_back({xa, y, xb - xa + 1, 1});
        for (int x = xa; x < xb; x += 4) {
            dots.push_back({static_cast<float>(x), static_cast<float>(y)});
            dots.push_back({static_cast<float>(x + 1), static_cast<float>(y)});
        }
    }
    SDL_SetRenderDrawColor(app.sdl_renderer, mark.r, mark.g, mark.b, 230);
    if (!dots.empty())
        SDL_RenderPoints(app.sdl_renderer, dots.data(), static_cast<int>(dots.size()));
}

void wash(App& app, Pane& pane, double x0, double y_offset, const Selection& passage, Rgba color,
          std::vector<Rect>& drawn)
{
    const std::vector<SelRect> rects = selection_rects(doc_of(app, pane), pane.layout, passage, -y_offset,
                                                       app.renderer.glyph_extents(pane.layout));
    app.renderer.draw_selection(rects, x0, color);
    for (const SelRect& rect : rects)
        drawn.push_back(pixels_of(rect, x0));
}

/// The two ends of the last jump stay washed for as long as the jump's target is shown as located.
void draw_jump(App& app, Pane& pane, double x0, double y_offset, Rgba mark, std::vector<Rect>& drawn)
{
    const std::vector<QuoteLink>& links = view_quote_links(app, pane);
    if (app.jumped_quote_link < 0 || pane.buffer != app.jumped_quote_buf ||
        static_cast<std::size_t>(app.jumped_quote_link) >= links.size())
        return;
    const bool located = std::ranges::any_of(live_views(app), [&](int view) {
        const Pane& other = app.panes[static_cast<std::size_t>(view)];
        return other.buffer == pane.buffer && !other.point_ranges.empty();
    });
    if (!located) {
        app.jumped_quote_link = -1;
        return;
    }
    const QuoteLink& link = links[static_cast<std::size_t>(app.jumped_quote_link)];
    for (const Selection passage :
         {Selection{link.quote_start, link.quote_end}, Selection{link.source_start, link.source_end}})
        if (std::ranges::find(pane.point_ranges, passage) == pane.point_ranges.end())
            wash(app, pane, x0, y_offset, passage, mark, drawn);
}

/// An upward triangle on a stem: filled for an exact quote, outlined for an approximate one.
/// Tells the box that it drew over.
Rect draw_arrow(App& app, const QuoteIcon& icon, bool exact, double x0, double y0)
{
    const auto x = static_cast<int>(x0 + icon.x);
    const auto y = static_cast<int>(y0 + icon.y);
    const auto w = static_cast<int>(icon.w);
    const int half = w >= 8 ? w / 2 : 3;
    const int middle = x + w / 2;
    SDL_Renderer* const renderer = app.sdl_renderer;
    for (int row = 0; row <= half; ++row) {
        const auto left = static_cast<double>(middle - row);
        const auto right = static_cast<double>(middle + row);
        const auto at = static_cast<double>(y + row);
        if (exact || row == 0 || row == half) {
            SDL_RenderLine(renderer, left, at, right, at);
        } else {
            SDL_RenderPoint(renderer, left, at);
            SDL_RenderPoint(renderer, right, at);
        }
    }
    const SDL_FRect stem{static_cast<float>(middle - 1), static_cast<float>(y + half), 3,
                         static_cast<float>(std::max(static_cast<int>(icon.h) - half, 2))};
    SDL_RenderFillRect(renderer, &stem);
    const int bottom = std::max(y + half + 1, static_cast<int>(stem.y + stem.h));
    return {middle - half - 1, y - 1, 2 * half + 4, bottom - y + 2};
}

}  // namespace

std::string author_of(const Document& doc, NodeId node)
{
    const std::string& author = doc.get(node).src();
    return author.empty() ? "someone" : author;
}

const std::vector<QuoteLink>& quote_links_of(DocBuffer& buffer)
{
    static const std::vector<QuoteLink> none;
    // Only messages in the tree can quote; a document without any is not read further, nor one whose
    // kinds of block are still being counted. A long thread's linking gives up where the program is asked
    // to end, which the end then does not wait for.
    const PageKinds* kinds = counted_page_kinds(buffer);
    return kinds && kinds->messages ? buffer.quotes.update(buffer.doc, ending_asked) : none;
}

const std::vector<QuoteLink>& view_quote_links(App& app, Pane& pane)
{
    static const std::vector<QuoteLink> none;
    return eligible(app, pane) ? quote_links_of(buf(app, pane.buffer)) : none;
}

std::vector<QuoteIcon> quote_icons(App& app, Pane& pane)
{
    return arrows_in_band(app, pane);
}

std::vector<SelRect> quote_source_underlines(App& app, Pane& pane)
{
    return underlines_near_band(app, pane, pane.scroll_y);
}

int quote_span_at(App& app, Pane& pane, double x, double y)
{
    const std::vector<QuoteLink>& links = view_quote_links(app, pane);
    if (links.empty())
        return -1;
    const std::optional<Caret> caret = hit_test(pane.layout, x, y, pane.scroll_y);
    if (!caret)
        return -1;
    const Document& doc = doc_of(app, pane);
    // A quoted passage lies in one block of the message that quotes, and a source passage among the blocks
    // of its message, so only the links of the messages around the caret can hold it.
    const KeptQuoteLinks& kept = buf(app, pane.buffer).quotes;
    std::vector<std::size_t> near = kept.quoting_in(nearest_ancestor(doc, caret->node, NodeKind::Message));
    for (NodeId at = self_or_ancestor(doc, caret->node, NodeKind::Message); at != kNoNode;
         at = nearest_ancestor(doc, at, NodeKind::Message))
        std::ranges::move(kept.quoting_from(at), std::back_inserter(near));
    std::ranges::sort(near);
    for (const std::size_t index : near) {
        const QuoteLink& link = links[index];
        if (holds(doc, link.quote_start, link.quote_end, *caret) ||
            holds(doc, link.source_start, link.source_end, *caret))
            return static_cast<int>(index);
    }
    return -1;
}

int quote_icon_at(App& app, Pane& pane, double x, double y)
{
    for (const QuoteIcon& icon : arrows_in_band(app, pane))
        if (x >= icon.x - 2 && x <= icon.x + icon.w + 2 && y >= icon.y - 2 && y <= icon.y + icon.h + 2)
            return icon.link;
    return -1;
}

int quote_at(App& app, Pane& pane, double x, double y)
{
    const int icon = quote_icon_at(app, pane, x, y);
    return icon >= 0 ? icon : quote_span_at(app, pane, x, y);
}

std::vector<Rect> draw_quote_marks(App& app, int view, double x0, double y0, double y_offset)
{
    std::vector<Rect> drawn;
    if (!is_view_slot(view))
        return drawn;
    Pane& pane = app.panes[static_cast<std::size_t>(view)];
    const std::vector<QuoteLink>& links = view_quote_links(app, pane);
    if (links.empty())
        return drawn;
    SDL_SetRenderDrawBlendMode(app.sdl_renderer, SDL_BLENDMODE_BLEND);
    const Rgba mark = app.style.mark;
    draw_source_underlines(app, pane, x0, y_offset, mark, drawn);

    const ContextPanel& panel = app.context;
    if (app.tool(WindowKind::Context).open && panel.quote_view == view && panel.quote_link >= 0 &&
        static_cast<std::size_t>(panel.quote_link) < links.size()) {
        const QuoteLink& shown = links[static_cast<std::size_t>(panel.quote_link)];
        wash(app, pane, x0, y_offset, {shown.quote_start, shown.quote_end}, Rgba{220, 140, 40, 110}, drawn);
    }
    draw_jump(app, pane, x0, y_offset, mark, drawn);

    for (const QuoteIcon& icon : arrows_in_band(app, pane)) {
        const bool hovered = app.hover.quote_view == view && app.hover.quote == icon.link;
        SDL_SetRenderDrawColor(app.sdl_renderer, static_cast<Uint8>(mark.r * 3 / 4),
                               static_cast<Uint8>(mark.g * 3 / 4), static_cast<Uint8>(mark.b * 3 / 4),
                               hovered ? 255 : 190);
        drawn.push_back(draw_arrow(app, icon, links[static_cast<std::size_t>(icon.link)].score >= 1, x0, y0));
    }
    return drawn;
}

std::string quote_tooltip(App& app, int view, std::size_t link)
{
    if (!is_view_slot(view))
        return {};
    Pane& pane = app.panes[static_cast<std::size_t>(view)];
    const std::vector<QuoteLink>& links = view_quote_links(app, pane);
    if (link >= links.size())
        return {};
    const QuoteLink& quote = links[link];
    std::string text = "Quoted from " + author_of(doc_of(app, pane), quote.source);
    if (quote.in_quoted)
        text += " (who quoted it too)";
    if (quote.score < 1)
        text += " · approximate match";
    return text + " · click to show source";
}

void collect_context_quotes(App& app, Pane& pane, std::optional<Caret> caret)
{
    app.quote_menu.clear();
    app.quote_menu_buf = kNoBuffer;
    if (!caret)
        return;
    const std::vector<QuoteLink>& links = view_quote_links(app, pane);
    const Document& doc = doc_of(app, pane);
    std::size_t replies = 0;
    for (std::size_t index = 0; index < links.size(); ++index) {
        const QuoteLink& link = links[index];
        const int number = static_cast<int>(index);
        if (holds(doc, link.quote_start, link.quote_end, *caret))
            app.quote_menu.push_back(
                {"Go to Quoted Message (" + author_of(doc, link.source) + ")", number, true});
        if (holds(doc, link.source_start, link.source_end, *caret) && replies < kMaxReplyItems) {
            app.quote_menu.push_back(
                {"Go to Reply Quoting This (" + author_of(doc, link.message) + ")", number, false});
            ++replies;
        }
    }
    if (!app.quote_menu.empty())
        app.quote_menu_buf = pane.buffer;
}

void jump_quote(App& app, int view, std::size_t link, bool to_source)
{
    if (!is_view_slot(view))
        return;
    Pane& pane = app.panes[static_cast<std::size_t>(view)];
    const std::vector<QuoteLink>& links = view_quote_links(app, pane);
    if (link >= links.size())
        return;
    const QuoteLink quote = links[link];
    const Selection target = to_source ? Selection{quote.source_start, quote.source_end}
                                       : Selection{quote.quote_start, quote.quote_end};
    Locator locator = parse_locator(pane_address(app, pane));
    if (locator.page.empty())
        return;
    const Document& doc = doc_of(app, pane);
    // A view narrowed to one message would never find a passage of another.
    if (const NodeId cut = pane_cut(app, pane);
        cut != kNoNode && !is_at_or_under(doc, target.anchor.node, cut))
        locator.cuts.clear();
    locator.point = text_selector(doc, kNoNode, target);
    const std::string source_author = author_of(doc, quote.source);
    app.jumped_quote_buf = pane.buffer;
    app.jumped_quote_link = static_cast<int>(link);
    navigate_pane(app, view, format_locator(locator));
    if (!to_source)
        return;
    if (quote.score < 1)
        flash_status(app, "Approximate match: the quote differs from the original");
    else if (quote.in_quoted)
        flash_status(app, "Original not in this thread; " + source_author + " quoted it too");
}

}  // namespace quorvel::app
