/*
 * Makes and draws the box of text that explains what is under the pointer. `describe` turns the
 * hover state into text by trying one kind of target after another, `hover_tooltip_text` shortens
 * its lines, and `draw_hover_tooltip` measures, places and paints them. The text is made anew for
 * each drawing, and an empty one means that no box is shown.
 */
#include "app/drawing/hover_tooltip.h"

#include <algorithm>

#include "app/drawing/overlay_canvas.h"
#include "app/history/history_tooltip.h"
#include "app/hypertext/quote_marks.h"
#include "app/library/bookmark_commands.h"
#include "app/prompts/prompt.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/views/view_slots.h"
#include "foundation/text.h"
#include "foundation/timestamps.h"
#include "foundation/utf8.h"
#include "layout/drawing/window_copies.h"

namespace quorvel::app {
namespace {

// Both limits count bytes, not letters, so text beyond ASCII breaks sooner: 72 bytes hold only 36
// letters of two bytes.
constexpr std::size_t kWrapBytes = 72;
constexpr std::size_t kMaxLineBytes = 96;
constexpr const char* kToggleText = "Click to expand / collapse";

std::string wrapped(std::string_view text)
{
    std::string lines;
    std::size_t length = 0;
    for (std::string_view word : split(text, ' ')) {
        // After 68 bytes a word of 3 still fits, with its space making 72, while one of 4 starts a
        // new line. A word longer than the limit is not split here; it gets a line to itself.
        if (length > 0) {
            const bool fits = length + 1 + word.size() <= kWrapBytes;
            lines += fits ? ' ' : '\n';
            length = fits ? length + 1 : 0;
        }
        lines += word;
        length += word.size();
    }
    return lines;
}

// Falls back to the neutral wording when the view is not a slot or the node has no summary.
// Otherwise the folds of that view's buffer tell which way a click would go.
std::string stretch_text(App& app, const HoverState& hover)
{
    if (!is_view_slot(hover.stretch_view))
        return kToggleText;
    Pane& pane = app.panes[hover.stretch_view];
    const Document& doc = doc_of(app, pane);
    if (stretch_summary(doc, hover.stretch_node) == kNoNode)
        return kToggleText;
    return stretch_folded(doc, hover.stretch_node, &buf(app, pane.buffer).folds)
               ? "Click to show the full text"
               : "Click to go back to the summary";
}

std::string_view image_alt(App& app, const HoverState& hover)
{
    if (hover.image_handle || hover.image_thumb || !is_view_slot(hover.image_view))
        return {};
    return doc_of(app, app.panes[hover.image_view]).get(hover.image).alt();
}

/// Each line of the text cut past where the tooltip elides it, so that an address as long as the document is
/// not copied on every frame that shows it.
std::string elidable_lines(std::string_view text)
{
    // That is 100 bytes. A cut that spares a whole letter may drop up to 3 of them, and the 97
    // left still exceed `kMaxLineBytes`, so `hover_tooltip_text` sees that the line is too long
    // and elides it.
    constexpr std::size_t kKeptBytes = kMaxLineBytes + 4;  // Past the elision even when cut in a letter.
    std::string kept;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find('\n', start);
        kept += utf8_cut(text.substr(start, end == std::string_view::npos ? end : end - start), kKeptBytes);
        if (end == std::string_view::npos)
            return kept;
        kept += '\n';
        start = end + 1;
    }
}

std::string link_text(const HoverState& hover)
{
    std::string text = elidable_lines(hover.link_href);
    // Only a link within the page, one that starts with `#`, shows a preview of its target.
    if (text.starts_with('#'))
        append_separated(text, "  —  ", hover.link_preview);
    append_separated(text, "  ·  rel=", hover.link_rel);
    return text;
}

std::string bookmark_text(const App& app, const std::string& key)
{
    // A key that no bookmark is found for is shown as it stands.
    const Bookmark* bookmark = find_bookmark(app, key);
    return "Bookmark: " + (bookmark ? bookmark_label(*bookmark) : key) + "  ·  right-click for more";
}

std::string describe(App& app, const HoverState& hover)
{
    // The order of the tests below decides what is told when several targets coincide. A time
    // stamp or an image's alternative text wins over the link around it, so they carry the link's
    // address as an extra line.
    const std::string click = hover.link_href.empty() ? "" : "\nClick: " + elidable_lines(hover.link_href);
    if (hover.stretch_node != kNoNode)
        return stretch_text(app, hover);
    if (hover.fold_node != kNoNode)
        return kToggleText;
    if (!hover.time_stamp.empty())
        return timestamp_hover_text(hover.time_stamp, unix_now()) + click;
    if (const std::string_view alt = image_alt(app, hover); !alt.empty())
        return wrapped(alt) + click;
    if (!hover.link_href.empty())
        return link_text(hover);
    if (hover.image_handle)
        return "Drag to resize image";
    if (hover.column_border)
        return "Drag to resize columns";
    if (hover.task_node != kNoNode)
        return "Click to toggle task";
    if (hover.quote >= 0 && is_view_slot(hover.quote_view))
        return quote_tooltip(app, hover.quote_view, static_cast<std::size_t>(hover.quote));
    if (std::string row = history_tooltip(app); !row.empty())
        return row;
    if (!hover.bookmark_key.empty())
        return bookmark_text(app, hover.bookmark_key);
    if (hover.handle_block != kNoNode)
        return "Drag to move block";
    if (hover.include_node != kNoNode)
        return hover.include_src.empty() ? "Include" : "Include: " + hover.include_src;
    return {};
}

/// Above the pointer and to its right, as far as the window has room there.
Rect place_tooltip(const App& app, int w, int h)
{
    constexpr int kEdge = 4;
    constexpr int kBottomEdge = 32;
    const auto pointer_y = static_cast<int>(app.pointer_y);
    // The box starts 14 pixels right of the pointer and is pulled left to stay in the window: 300
    // wide, with the pointer at 700 in a window of 800, it starts at 496. If it is wider than the
    // window, the left edge wins and the start of the text stays in sight.
    const int x = std::max(kEdge, std::min(static_cast<int>(app.pointer_x) + 14, app.window_w - kEdge - w));
    const int above = pointer_y - 10 - h;
    // A box that would reach into the chrome at the top goes below the pointer instead: with the
    // pointer at 60, a height of 40 and a chrome of 50, the top would be 10, so it becomes 78.
    const int y = above < static_cast<int>(app.chrome_top_h) + kEdge ? pointer_y + 18 : above;
    return {x, std::min(y, app.window_h - kBottomEdge - h), w, h};
}

Rgba border_color(const HoverState& hover)
{
    // Folding is tested first, as in `describe`, so that the border matches the text.
    if (hover.stretch_node != kNoNode || hover.fold_node != kNoNode)
        return {40, 140, 90};
    return hover.image_handle || hover.column_border ? Rgba{40, 100, 180} : Rgba{90, 150, 220};
}

}  // namespace

std::string hover_tooltip_text(App& app)
{
    if (prompt_has_keys(app) || app.tool(WindowKind::Help).open)
        return {};
    // Held in a local because `split_lines` gives views into it, which are read until the last
    // line has been copied.
    const std::string text = describe(app, app.hover);
    std::vector<std::string> lines;
    for (std::string_view line : split_lines(text))
        lines.push_back(line.size() > kMaxLineBytes ? elide_bytes(line, kMaxLineBytes - kEllipsis.size())
                                                    : std::string(line));
    return join(lines, "\n");
}

void draw_hover_tooltip(App& app)
{
    constexpr int kPadX = 10;
    constexpr int kPadY = 6;
    const std::string text = hover_tooltip_text(app);
    if (text.empty())
        return;
    const Font& font = app.ui_font;
    const std::vector<std::string_view> lines = split_lines(text);
    int width = 0;
    for (std::string_view line : lines)
        width = std::max(width, font.measure(line));
    const Rect rect =
        place_tooltip(app, width + 2 * kPadX, static_cast<int>(lines.size()) * font.height() + 2 * kPadY);
    paint(app.sdl_renderer, rect, {28, 36, 50, 235});
    paint_outline(app.sdl_renderer, rect, border_color(app.hover));
    // The box is painted straight onto the renderer, so the copies have to be told which area it
    // covers.
    note_drawn(app.window_copies, rect);

    // Text is placed by its baseline, so the first line lies one ascender below the padding and
    // each further one a font height lower, which matches the height given to the box.
    int baseline = rect.y + kPadY + font.ascender();
    for (std::string_view line : lines) {
        app.renderer.draw_text(font, static_cast<float>(rect.x + kPadX), static_cast<float>(baseline), line,
                               {235, 240, 250});
        baseline += font.height();
    }
}

}  // namespace quorvel::app
