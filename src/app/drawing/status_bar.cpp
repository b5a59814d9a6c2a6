#include "app/drawing/overlay_canvas.h"
#include "app/drawing/status_line.h"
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

void draw_box(App& app, const Rect& box, std::string_view text, StatusTone tone)
{
    SDL_Renderer* sdl = app.sdl_renderer;
    const ToneColors colors = colors_of(tone);
    paint(sdl, box, colors.fill);
    theme::bevel(sdl, sdl_rect(box), theme::Bevel::Sunken);
    if (tone == StatusTone::Prompt)
        paint_outline(sdl, {box.x + 1, box.y + 1, box.w - 2, box.h - 2}, theme::palette().accent);

    const Font& font = app.ui_font;
    const int baseline = box.y + (box.h - font.height()) / 2 + font.ascender();
    set_clip(sdl, {box.x + 2, box.y + 1, box.w - 4, box.h - 2});
    const auto measure = [&font](std::string_view part) { return font.measure(part); };
    app.renderer.draw_text(font, static_cast<float>(box.x + kTextInset), static_cast<float>(baseline),
                           status_parts_that_fit(text, box.w - 2 * kTextInset, measure), colors.text);
    clear_clip(sdl);
}

}  // namespace

void draw_status_bar(App& app)
{
    if (status_bar_h <= 0)
        return;
    const Rect bar{0, app.window_h - status_bar_h - static_cast<int>(app.keyboard_h), app.window_w,
                   status_bar_h};
    paint(app.sdl_renderer, bar, theme::palette().face);
    paint(app.sdl_renderer, {bar.x, bar.y, bar.w, 1}, theme::palette().light);

    const StatusLine line = compute_status(app);
    const int text_w = app.ui_font.measure(line.text);
    const int right_w = line.right.empty() ? 0 : app.ui_font.measure(line.right);
    const StatusBoxes boxes = status_boxes(bar, text_w, right_w);
    if (boxes.right.w > 0)
        draw_box(app, boxes.right, line.right, StatusTone::Hint);
    if (boxes.message.w > kTextInset)
        draw_box(app, boxes.message, line.text, line.tone);
}

std::string_view status_parts_that_fit(std::string_view text, int width,
                                       const std::function<int(std::string_view)>& measure)
{
    constexpr std::string_view kJoint = " · ";
    while (measure(text) > width) {
        const std::size_t joint = text.rfind(kJoint);
        if (joint == std::string_view::npos || joint == 0)
            break;
        text = text.substr(0, joint);
    }
    return text;
}

StatusBoxes status_boxes(const Rect& bar, int text_w, int right_w)
{
    StatusBoxes boxes{.message = {bar.x + kGap, bar.y + kGap, bar.w - 2 * kGap, bar.h - kGap - 2}};
    const int right_box_w = right_w + 2 * kTextInset;
    // The message comes first: the counts give way where the message would be cut beside them.
    if (right_w <= 0 || text_w + 2 * kTextInset > boxes.message.w - right_box_w - kGap)
        return boxes;
    boxes.right = {boxes.message.right() - right_box_w, boxes.message.y, right_box_w, boxes.message.h};
    boxes.message.w -= right_box_w + kGap;
    return boxes;
}

}  // namespace quorvel::app
