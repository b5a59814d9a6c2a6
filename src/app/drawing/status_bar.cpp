#include <algorithm>

#include "app/drawing/overlay_canvas.h"
#include "app/drawing/status_line.h"
#include "app/drawing/status_pictures.h"
#include "app/shell/app.h"
#include "ui/core/chrome_metrics.h"
#include "ui/core/theme_drawing.h"

namespace quorvel::app {
namespace {

constexpr int kGap = 3;
constexpr int kTextInset = 8;

struct ToneColors {
    Rgba fill;
    Rgba text;
};

ToneColors colors_of(StatusTone tone)
{
    const theme::Palette& palette = theme::palette();
    switch (tone) {
    case StatusTone::Hint: break;
    case StatusTone::Info: return {palette.face, palette.accent_dark};
    case StatusTone::Browsing: return {palette.face, {46, 107, 60}};
    case StatusTone::Compare: return {palette.face, {154, 85, 16}};
    case StatusTone::Prompt: return {palette.field, palette.text};
    case StatusTone::Flash: return {palette.notice, palette.notice_text};
    }
    return {palette.face, palette.text_dim};
}

/// What a box of the bar says.
struct BoxContent {
    std::string_view text;
    StatusTone tone = StatusTone::Hint;
    StatusTextRange selected{};
};

/// Marks the selected part of the text that is drawn from the left of `line`.
void paint_selection(App& app, std::string_view shown, StatusTextRange selected, const Rect& line)
{
    if (selected.from >= shown.size())
        return;
    const Font& font = app.ui_font;
    const int left = font.measure(shown.substr(0, selected.from));
    const int width = font.measure(shown.substr(selected.from, selected.to - selected.from));
    paint(app.sdl_renderer, {line.x + left, line.y, width, line.h}, theme::palette().accent_light);
}

/// The part of `a` that lies in `b`; empty where they do not meet.
Rect overlap(const Rect& a, const Rect& b)
{
    const int left = std::max(a.x, b.x);
    const int top = std::max(a.y, b.y);
    return {left, top, std::max(0, std::min(a.right(), b.right()) - left),
            std::max(0, std::min(a.bottom(), b.bottom()) - top)};
}

/// Draws the box, all of it that lies in `within`.
void draw_box(App& app, const Rect& box, const BoxContent& content, const Rect& within)
{
    const auto [text, tone, selected] = content;
    SDL_Renderer* sdl = app.sdl_renderer;
    const ToneColors colors = colors_of(tone);
    set_clip(sdl, within);
    paint(sdl, box, colors.fill);
    theme::bevel(sdl, sdl_rect(box), theme::Bevel::Sunken);
    if (tone == StatusTone::Prompt)
        paint_outline(sdl, {box.x + 1, box.y + 1, box.w - 2, box.h - 2}, theme::palette().accent);

    const Font& font = app.ui_font;
    const int baseline = box.y + (box.h - font.height()) / 2 + font.ascender();
    // A text longer than its box is cut off by the clip.
    set_clip(sdl, overlap({box.x + 2, box.y + 1, box.w - 4, box.h - 2}, within));
    if (!selected.empty())
        paint_selection(
            app, text, selected,
            {box.x + kTextInset, baseline - font.ascender(), box.w - 2 * kTextInset, font.height()});
    app.renderer.draw_text(font, static_cast<float>(box.x + kTextInset), static_cast<float>(baseline), text,
                           colors.text);
    clear_clip(sdl);
}

bool shows(const StatusBoxPicture& picture, const Font& font, const Rect& box, const BoxContent& content)
{
    return picture.number != 0 && picture.box == box && picture.text == content.text &&
           picture.tone == content.tone && picture.selected == content.selected && picture.font == &font &&
           picture.face == font.face() && picture.font_size == font.size();
}

/// Takes what the box says as what the window shows of it from now on, under a number of its own.
void remember(App& app, StatusBoxPicture& picture, const Rect& box, const BoxContent& content)
{
    picture.box = box;
    picture.text = content.text;
    picture.tone = content.tone;
    picture.selected = content.selected;
    picture.font = &app.ui_font;
    picture.face = app.ui_font.face();
    picture.font_size = app.ui_font.size();
    picture.number = new_picture_number();
}

/// The box is drawn straight into the window, which keeps it from one frame to the next: a frame in which
/// it says the same draws it again only in the rows that something else drew over since. Its fill covers
/// it whole, and its bevel and text stay inside it, so the rows drawn again are what drawing it whole
/// would leave there.
void show_box(App& app, StatusBoxPicture* picture, const Rect& box, const BoxContent& content)
{
    if (!picture) {
        draw_box(app, box, content, box);
        note_drawn(app.window_copies, box);
        return;
    }
    if (!shows(*picture, app.ui_font, box, content))
        remember(app, *picture, box, content);
    for (const Rect& rows : picture_rows_to_copy(app.window_copies, picture->number, box))
        draw_box(app, box, content, rows);
}

/// The bar's own face, around the boxes, which cover themselves whole.
void paint_face(App& app, const Rect& bar, std::span<const Rect> boxes)
{
    for (const Rect& part : uncovered(bar, boxes)) {
        paint(app.sdl_renderer, part, theme::palette().face);
        note_drawn(app.window_copies, part);
    }
    paint(app.sdl_renderer, {bar.x, bar.y, bar.w, 1}, theme::palette().light);
}

}  // namespace

void draw_status_bar(App& app)
{
    // A card's window does not keep its pixels from one frame to the next.
    const bool software = SDL_strcmp(SDL_GetRendererName(app.sdl_renderer), SDL_SOFTWARE_RENDERER) == 0;
    draw_status_bar(app, software ? &app.status_pictures : nullptr);
}

void release_status_pictures(StatusPictures& pictures)
{
    pictures = {};
}

Rect status_bar_rect(const App& app)
{
    if (status_bar_h <= 0)
        return {};
    return {0, app.window_h - status_bar_h - static_cast<int>(app.keyboard_h), app.window_w, status_bar_h};
}

void draw_status_bar(App& app, StatusPictures* pictures)
{
    const Rect bar = status_bar_rect(app);
    if (bar.h <= 0)
        return;
    const StatusLine line = compute_status(app);
    const int right_w = line.right.empty() ? 0 : app.ui_font.measure(line.right);
    const StatusBoxes boxes = status_boxes(bar, right_w);
    const bool counts = boxes.right.w > 0;
    const bool message = boxes.message.w > 0;
    std::vector<Rect> shown;
    if (counts)
        shown.push_back(boxes.right);
    if (message)
        shown.push_back(boxes.message);
    paint_face(app, bar, shown);
    if (counts)
        show_box(app, pictures ? &pictures->counts : nullptr, boxes.right, {line.right});
    if (message)
        show_box(app, pictures ? &pictures->message : nullptr, boxes.message,
                 {line.text, line.tone, line.selected});
}

StatusBoxes status_boxes(const Rect& bar, int right_w)
{
    StatusBoxes boxes{.message = {bar.x + kGap, bar.y + kGap, bar.w - 2 * kGap, bar.h - kGap - 2}};
    if (right_w <= 0)
        return boxes;
    // The counts' box is as wide as they are, and the message takes what remains.
    const int right_box_w = right_w + 2 * kTextInset;
    boxes.right = {boxes.message.right() - right_box_w, boxes.message.y, right_box_w, boxes.message.h};
    boxes.message.w -= right_box_w + kGap;
    return boxes;
}

}  // namespace quorvel::app
