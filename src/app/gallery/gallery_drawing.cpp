/*
 * Draws the gallery's single picture with its caption and controls, the strip over its grid, and a
 * lone image in a given rectangle. draw_gallery_image goes from back to front: background, picture
 * or waiting message, caption, then the grid button and the hint under the pointer. Every public
 * drawing function sets a clip for its area and clears it at the end. The glow behind the hints
 * comes from textures made at first use and kept in app.gallery_glow until
 * release_gallery_textures empties it.
 */
#include "app/gallery/gallery_drawing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <vector>

#include <SDL3/SDL_render.h>

#include "app/drawing/overlay_canvas.h"
#include "app/gallery/gallery_geometry.h"
#include "app/gallery/gallery_view.h"
#include "app/gallery/image_placeholders.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/views/pane.h"
#include "foundation/transfer_labels.h"
#include "typeset/images/image_cache.h"
#include "typeset/images/remote_images.h"
#include "ui/core/chrome_metrics.h"
#include "ui/core/theme_drawing.h"

namespace quorvel::app {
namespace {

// The values index app.gallery_glow, so that array needs a slot for each of them.
enum class GlowEdge { Top, Left, Right };

// Texture pixels along the edge and away from it. They are stretched to the place they are drawn
// in, so they set the smoothness and not the size on screen.
constexpr int kGlowLong = 128;
constexpr int kGlowShort = 48;
// Multiplied with the alpha of the texture, so the brightest pixel of a glow reaches 110 of 255.
constexpr std::uint8_t kGlowAlpha = 110;
constexpr std::size_t kMaxFailureLines = 4;

constexpr Rgba kTitleColor{235, 235, 235};
constexpr Rgba kCounterColor{160, 160, 165};
constexpr Rgba kHintColor{120, 120, 128};
constexpr Rgba kGlyphColor{250, 250, 250};
constexpr Rgba kShadowColor{0, 0, 0};

void fill(SDL_Renderer* sdl, const Rect& rect, Rgba color)
{
    theme::fill(sdl, sdl_rect(rect), color.with_alpha(Rgba::kOpaque), color.a);
}

// Takes the distance from the centre of the glow, where 1 is its rim, and fades smoothly from 255
// to 0. At a distance of 0.5, t is 0.5 and the result 128; from 1 on it is 0.
std::uint8_t glow_alpha(float dx, float dy)
{
    const float t = std::max(0.0f, 1 - std::sqrt(dx * dx + dy * dy));
    return static_cast<std::uint8_t>(255 * t * t * (3 - 2 * t) + 0.5f);
}

// Returns null when the texture cannot be made. The slot then stays empty, so the next call tries
// again.
SDL_Texture* glow_texture(App& app, GlowEdge edge)
{
    TextureHandle& slot = app.gallery_glow[static_cast<std::size_t>(edge)];
    if (slot)
        return slot.get();
    const bool top = edge == GlowEdge::Top;
    const int width = top ? kGlowLong : kGlowShort;
    const int height = top ? kGlowShort : kGlowLong;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height * 4), 0);
    for (int row = 0; row < height; ++row) {
        for (int col = 0; col < width; ++col) {
            // Measured at the middle of the pixel, which keeps the two halves of the glow
            // symmetrical.
            const float c = static_cast<float>(col) + 0.5f;
            const float r = static_cast<float>(row) + 0.5f;
            const float half = kGlowLong / 2.0f;
            // The centre lies in the middle of the edge the glow belongs to. For Left, dx grows
            // from about 0.01 in the first column to 0.99 in the last; for Right it runs the other
            // way. For Top it goes from -1 to 1, and dy grows downwards.
            const float dx = top                      ? (c - half) / half
                             : edge == GlowEdge::Left ? c / kGlowShort
                                                      : 1 - c / kGlowShort;
            const float dy = top ? r / kGlowShort : (r - half) / half;
            std::uint8_t* pixel = &pixels[static_cast<std::size_t>((row * width + col) * 4)];
            // White all over, with the shape in the alpha alone. On little-endian machines this
            // pixel format is stored as red, green, blue and alpha, so the fourth byte is the
            // alpha.
            pixel[0] = pixel[1] = pixel[2] = 255;
            pixel[3] = glow_alpha(dx, dy);
        }
    }
    TextureHandle texture(SDL_CreateTexture(app.sdl_renderer, SDL_PIXELFORMAT_ABGR8888,
                                            SDL_TEXTUREACCESS_STATIC, width, height));
    if (!texture)
        return nullptr;
    SDL_UpdateTexture(texture.get(), nullptr, pixels.data(), width * 4);
    SDL_SetTextureBlendMode(texture.get(), SDL_BLENDMODE_BLEND);
    // Kept only after the pixels and the blend mode are set, so a filled slot is ready to draw.
    slot = std::move(texture);
    return slot.get();
}

void draw_glow(App& app, GlowEdge edge, const Rect& place)
{
    // Without a texture the glow is left out and the glyph over it is still drawn.
    if (SDL_Texture* texture = glow_texture(app, edge)) {
        SDL_SetTextureAlphaMod(texture, kGlowAlpha);
        const SDL_FRect target = float_rect(place);
        SDL_RenderTexture(app.sdl_renderer, texture, nullptr, &target);
    }
}

/// A glyph in light grey over a shadow one pixel right and down.
void draw_shadowed(App& app, std::string_view text, int x, int baseline)
{
    app.renderer.draw_text(app.ui_font, static_cast<float>(x + 1), static_cast<float>(baseline + 1), text,
                           kShadowColor);
    app.renderer.draw_text(app.ui_font, static_cast<float>(x), static_cast<float>(baseline), text,
                           kGlyphColor);
}

void draw_up_strip(App& app, const Rect& rect)
{
    // The glow is twice as high as the strip and fades out below it, while the glyph is centred in
    // the strip itself.
    draw_glow(app, GlowEdge::Top, {rect.x, rect.y, rect.w, 2 * rect.h});
    const Font& font = app.ui_font;
    constexpr std::string_view kUp = "\u25b2";
    draw_shadowed(app, kUp, rect.x + (rect.w - font.measure(kUp)) / 2,
                  rect.y + font.ascender() + (rect.h - font.height()) / 2);
}

// Centres across the area only. The height comes from the baseline, which is why draw_caption can
// pass an area with no height.
void draw_centred(App& app, std::string_view text, const Rect& area, int baseline, Rgba color)
{
    const int x = area.x + (area.w - app.ui_font.measure(text)) / 2;
    app.renderer.draw_text(app.ui_font, static_cast<float>(x), static_cast<float>(baseline), text, color);
}

// Fills lines word by word, up to kMaxFailureLines. An empty text gives one empty line, so the
// result is not empty.
std::vector<std::string> wrap_failure(const Font& font, std::string_view text, int width)
{
    std::vector<std::string> lines;
    std::string line;
    std::size_t at = 0;
    while (at <= text.size()) {
        // The last word has no space after it; the end of the text then takes its place, and the
        // step past it ends the loop.
        const std::size_t space = std::min(text.find(' ', at), text.size());
        const std::string_view word = text.substr(at, space - at);
        // With three lines finished, the fourth takes all the remaining text at once and fit_text
        // gets it to fit the width.
        if (lines.size() + 1 == kMaxFailureLines) {
            line += (line.empty() ? "" : " ") + std::string(text.substr(at));
            break;
        }
        const std::string longer = line.empty() ? std::string(word) : line + " " + std::string(word);
        // A word that is too wide for a line is still accepted on an empty one, or the loop would
        // push empty lines; fit_text deals with its width later.
        if (line.empty() || font.measure(longer) <= width) {
            line = longer;
        } else {
            lines.push_back(fit_text(font, line, width));
            line = word;
        }
        at = space + 1;
    }
    lines.push_back(fit_text(font, line, width));
    return lines;
}

void draw_image_wait(App& app, const Rect& area, const std::string& address, const Image& image)
{
    const float s = app.ui_scale;
    const Font& font = app.ui_font;
    const int lh = font.height();
    const int asc = font.ascender();
    const int gap = std::max(2, static_cast<int>(6 * s));
    const int bar_h = std::max(4, static_cast<int>(5 * s));
    const int width = std::max(1, area.w);
    const std::string address_line = fit_text(font, address, width);
    // Halves the space left over. When the content is higher than the area, it starts at the top,
    // so the message stays visible and the end is what gets lost.
    const auto top_for = [&area](int free) { return free > 1 ? area.y + free / 2 : area.y; };

    if (image.pending) {
        ImageLoadState state;
        std::string message = "Preparing image";
        if (is_remote_image(address)) {
            // Asked for on each drawing while the image is pending. Other images have no load
            // state, so theirs stays at its defaults.
            want_image_now(app, address);
            state = image_load_state(app, address);
            message = state.queued ? "Waiting to load image" : "Loading image";
        }
        const std::string label = transfer_label(state.received, state.expected, 0);
        const int reserve = label.empty() ? 0 : lh + gap;
        // Subtracts the height of everything drawn below: two lines of text, the bar, the optional
        // label and the gaps. With lines of 20, gaps of 6 and a bar of 5, that is 57, or 83 with a
        // label; an area 283 high then starts the block at 100.
        const int top = top_for(area.h - (bar_h + gap) - (gap + 2 * lh) - reserve);
        draw_centred(app, message, area, top + asc, {215, 215, 220});
        draw_centred(app, address_line, area, top + lh + gap + asc, {150, 150, 158});
        const int bar_w = std::min(static_cast<int>(480 * s), width);
        draw_image_progress_bar(app, {area.x + (area.w - bar_w) / 2, top + 2 * (lh + gap), bar_w, bar_h},
                                state, {60, 60, 66});
        if (!label.empty())
            draw_centred(app, label, area, top + 2 * (lh + gap) + bar_h + gap + asc, {160, 160, 168});
        return;
    }
    const std::vector<std::string> detail =
        wrap_failure(font, image.error.empty() ? "unknown error" : image.error, width);
    // The same sum as above with the lines of the reason in place of the bar and the label.
    const int top = top_for(area.h - gap - (gap + 2 * lh) - static_cast<int>(detail.size()) * lh);
    draw_centred(app, "Cannot load image", area, top + asc, {230, 125, 125});
    draw_centred(app, address_line, area, top + lh + gap + asc, {150, 150, 158});
    for (std::size_t i = 0; i < detail.size(); ++i)
        draw_centred(app, detail[i], area, top + 2 * (lh + gap) + asc + static_cast<int>(i) * lh,
                     {205, 180, 180});
}

/// Draws only what falls into the area of a picture that may be zoomed far beyond it, which renderers
/// cope with badly.
void draw_visible_part(SDL_Renderer* sdl, const Image& image, const Rect& place, const Rect& area)
{
    const float left = static_cast<float>(std::max(place.x, area.x));
    const float top = static_cast<float>(std::max(place.y, area.y));
    const float right = static_cast<float>(std::min(place.right(), area.right()));
    const float bottom = static_cast<float>(std::min(place.bottom(), area.bottom()));
    // Nothing of the picture is in view. This also rules out a place without width or height, by
    // which the scales below divide.
    if (right <= left || bottom <= top)
        return;
    // Picture pixels per screen pixel. A picture 1000 wide, shown 4000 wide from x -1000 in an
    // area from 0 to 800, has a scale of 0.25, so the part from 250 with a width of 200 is drawn.
    const float scale_x = static_cast<float>(image.width) / static_cast<float>(place.w);
    const float scale_y = static_cast<float>(image.height) / static_cast<float>(place.h);
    const SDL_FRect source{(left - static_cast<float>(place.x)) * scale_x,
                           (top - static_cast<float>(place.y)) * scale_y, (right - left) * scale_x,
                           (bottom - top) * scale_y};
    const SDL_FRect target{left, top, right - left, bottom - top};
    SDL_RenderTexture(sdl, image.texture, &source, &target);
}

// The size is tested as well because draw_context_image divides by it.
bool drawable(const Image& image)
{
    return image.ok && image.texture && image.width > 0 && image.height > 0;
}

// The percentage is rounded: 800 by 600 at a scale of 0.125 reads as 13%.
std::string size_note(const Image& image, float scale)
{
    return std::to_string(image.width) + "\u00d7" + std::to_string(image.height) + " \u00b7 " +
           std::to_string(static_cast<int>(scale * 100 + 0.5f)) + "%";
}

Rgba gallery_background(const App& app)
{
    return gallery_view_style(app.style).background.with_alpha(Rgba::kOpaque);
}

void draw_grid_button(App& app, const Pane& pane, bool hot)
{
    const Rect button = grid_button(app, pane);
    // The button is a translucent black, and draw_gallery_image has turned blending off for its
    // background.
    SDL_SetRenderDrawBlendMode(app.sdl_renderer, SDL_BLENDMODE_BLEND);
    fill(app.sdl_renderer, button, {0, 0, 0, static_cast<std::uint8_t>(hot ? 190 : 120)});
    const int quarter = button.w / 4;
    const int inner = button.w - 2 * quarter;
    // Small buttons get single pixels two apart. Otherwise a third of the inner width goes to each
    // dot and its gap: a button 32 wide has 16 inside, so dots of 4 start at 0, 5 and 10. From 24
    // inside, the gap grows with the size.
    int step = 2;
    int dot = 1;
    if (inner > 8) {
        step = inner / 3;
        dot = inner <= 23 ? step - 1 : std::max(1, step - inner / 12);
    }
    const Rgba color = hot ? Rgba{250, 250, 250} : Rgba{200, 200, 200};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            fill(app.sdl_renderer, {button.x + quarter + i * step, button.y + quarter + j * step, dot, dot},
                 color);
}

void draw_side_hint(App& app, const Pane& pane, GalleryZone zone)
{
    const GalleryView& gallery = pane.gallery;
    const int w = std::max(1, pane.view_w);
    const int h = std::max(1, pane.view_h);
    const int band = side_band_width(pane);
    const int glow = up_strip_height(app, pane);
    // The hint is as long as the space between the side bands is wide, but no longer than the view
    // is high, and is centred on the height.
    const int length = std::min(h, std::max(1, w - 2 * band));
    const int y0 = pane.view_y + (h - length) / 2;
    const bool several = gallery.items.size() >= 2;
    const bool previous = zone == GalleryZone::Previous;
    std::string_view glyph;
    int x = 0;
    if (previous) {
        draw_glow(app, GlowEdge::Left, {pane.view_x, y0, 2 * glow, length});
        // At the first of several pictures a turning arrow shows that going back leads round to
        // the other end; a single picture keeps the plain one. The same holds for the last picture
        // below.
        glyph = several && gallery.current == 0 ? "\u21ba" : "\u25c0";
        x = pane.view_x + (glow - app.ui_font.measure(glyph)) / 2;
    } else {
        draw_glow(app, GlowEdge::Right, {pane.view_x + w - 2 * glow, y0, 2 * glow, length});
        // The index is signed and the size is not; std::cmp_equal compares their values without
        // converting one to the other.
        const bool last = std::cmp_equal(gallery.current + 1, gallery.items.size());
        glyph = several && last ? "\u21bb" : "\u25b6";
        // The glow reaches two widths into the view, and the glyph is centred in the outer one,
        // next to the edge.
        x = pane.view_x + w - glow + (glow - app.ui_font.measure(glyph)) / 2;
    }
    draw_shadowed(app, glyph, x, y0 + (length - app.ui_font.height()) / 2 + app.ui_font.ascender());
}

void draw_caption(App& app, const Pane& pane, const GalleryItem& item, const std::string& info)
{
    const Font& font = app.ui_font;
    const int w = std::max(1, pane.view_w);
    const int h = std::max(1, pane.view_h);
    const int margin = scaled(16, app.ui_scale);
    const int lh = font.height();
    const GalleryView& gallery = pane.gallery;
    // Counted from one for the reader: index 0 of 12 pictures reads 1 / 12.
    const std::string counter =
        std::to_string(gallery.current + 1) + " / " + std::to_string(gallery.items.size());
    std::string title = item.caption.empty() ? file_name_of(item.url) : item.caption;
    if (!info.empty())
        title += "  (" + info + ")";
    const int counter_w = font.measure(counter);
    // Places two lines of text so that they end half a margin above the bottom of the view: with a
    // margin of 16, 8 pixels stay free.
    const int baseline = pane.view_y + h - margin - 2 * lh + margin / 2 + font.ascender();
    const Rect line{pane.view_x, 0, w, 0};
    // The counter's width is taken off twice because the title is centred: what is kept free on
    // the right must be free on the left too. Half a margin then remains between the title and the
    // counter.
    draw_centred(app, fit_text(font, title, w - 3 * margin - 2 * counter_w), line, baseline, kTitleColor);
    app.renderer.draw_text(font, static_cast<float>(pane.view_x + w - margin - counter_w),
                           static_cast<float>(baseline), counter, kCounterColor);
    draw_centred(app, fit_text(font, key_hint_line(picture_key_hints()), w - 2 * margin), line, baseline + lh,
                 kHintColor);
}

}  // namespace

// Drops the query and the fragment first, since these may contain slashes: a/b.png?x=c/d gives
// b.png. An address that ends in a slash gives an empty name.
std::string file_name_of(const std::string& address)
{
    const std::string_view text = std::string_view(address).substr(0, address.find_first_of("#?"));
    const std::size_t slash = text.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? text : text.substr(slash + 1));
}

void draw_gallery_image(App& app, int view)
{
    Pane& pane = app.panes[view];
    if (!pane_image_view(pane))
        return;
    SDL_Renderer* sdl = app.sdl_renderer;
    const Rect bounds{pane.view_x, pane.view_y, std::max(1, pane.view_w), std::max(1, pane.view_h)};
    set_clip(sdl, bounds);
    // The background replaces what was there before, so it is drawn without blending.
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
    fill(sdl, bounds, gallery_background(app));

    GalleryView& gallery = pane.gallery;
    const GalleryItem& item = gallery.items[static_cast<std::size_t>(gallery.current)];
    const Image* image = app.images.get(item.url, base_of(app, pane));
    const Rect area = picture_area(app, pane);
    std::string info;
    if (drawable(*image)) {
        const float scale = display_scale(gallery, area, *image);
        // Corrects the pan kept in the gallery before picture_rect reads it, so a changed view or
        // zoom takes effect in this same drawing.
        clamp_pan(gallery, area, *image, scale);
        set_clip(sdl, area);
        draw_visible_part(sdl, *image, picture_rect(gallery, area, *image), area);
        // Widened again, because the caption and the controls lie outside the picture's area.
        set_clip(sdl, bounds);
        info = size_note(*image, scale);
    } else {
        draw_image_wait(app, area, item.url, *image);
    }
    draw_caption(app, pane, item, info);

    const auto x = static_cast<int>(app.pointer_x);
    const auto y = static_cast<int>(app.pointer_y);
    // A pointer over another view counts as being on the image, so this view shows no hint and a
    // dim button.
    const GalleryZone zone = image_view_at(app, x, y) == view ? zone_at(app, pane, x, y) : GalleryZone::Image;
    draw_grid_button(app, pane, zone == GalleryZone::GridButton);
    if (zone == GalleryZone::Up) {
        // The strip keeps clear of the two side bands, which have hints of their own.
        const int band = side_band_width(pane);
        draw_up_strip(app, {pane.view_x + band, pane.view_y, std::max(1, bounds.w - 2 * band),
                            up_strip_height(app, pane)});
    } else if (zone == GalleryZone::Previous || zone == GalleryZone::Next) {
        draw_side_hint(app, pane, zone);
    }
    clear_clip(sdl);
}

void draw_gallery_grid_chrome(App& app, int view)
{
    Pane& pane = app.panes[view];
    if (!pane_gallery(pane) || pane_image_view(pane))
        return;
    const Rect strip = grid_up_strip(app, pane);
    // The strip is inset equally on both sides, so the full width can be had from it: 360 wide and
    // 20 in gives 400.
    const int width = strip.w + 2 * (strip.x - pane.view_x);
    set_clip(app.sdl_renderer, {pane.view_x, pane.view_y, width, std::max(1, pane.view_h)});
    if (grid_up_at(app, static_cast<int>(app.pointer_x), static_cast<int>(app.pointer_y)) == view)
        draw_up_strip(app, strip);
}

void draw_context_image(App& app, const Rect& rect, const std::string& address, const std::string& base)
{
    if (rect.w < 1 || rect.h < 1)
        return;
    SDL_Renderer* sdl = app.sdl_renderer;
    set_clip(sdl, rect);
    SDL_SetRenderDrawBlendMode(sdl, SDL_BLENDMODE_NONE);
    fill(sdl, rect, gallery_background(app));
    const Image* image = app.images.get(address, base);
    std::string name = file_name_of(address);
    if (name.empty())
        name = address;
    const int margin = scaled(8, app.ui_scale);
    const int lh = app.ui_font.height();
    // Leaves a margin all round and one line of text for the name below, and is at least one pixel
    // in size for very small rectangles.
    const Rect area{rect.x + margin, rect.y + margin, std::max(1, rect.w - 2 * margin),
                    std::max(1, rect.h - lh - 2 * margin)};
    if (drawable(*image)) {
        // The tighter side decides and 1 is the limit, so small pictures are not enlarged. A
        // picture of 2000 by 1000 in 500 by 400 gets 0.25 and is drawn 500 by 250.
        const float scale = std::min({static_cast<float>(area.w) / static_cast<float>(image->width),
                                      static_cast<float>(area.h) / static_cast<float>(image->height), 1.0f});
        const float w = static_cast<float>(image->width) * scale;
        const float h = static_cast<float>(image->height) * scale;
        // Centred in the area. A long, thin picture could shrink to no pixels on one side, so at
        // least one is kept.
        const SDL_FRect target = float_rect(
            {static_cast<int>(static_cast<float>(area.x) + static_cast<float>(area.w) * 0.5f - w * 0.5f),
             static_cast<int>(static_cast<float>(area.y) + static_cast<float>(area.h) * 0.5f - h * 0.5f),
             std::max(1, static_cast<int>(w)), std::max(1, static_cast<int>(h))});
        SDL_RenderTexture(sdl, image->texture, nullptr, &target);
        name += "  (" + size_note(*image, scale) + ")";
    } else {
        draw_image_wait(app, area, address, *image);
    }
    draw_centred(app, fit_text(app.ui_font, name, rect.w - 2 * margin), rect,
                 rect.y + rect.h - margin - lh + app.ui_font.ascender(), kTitleColor);
    clear_clip(sdl);
}

// Must run while the renderer still exists, since SDL frees a renderer's textures along with it
// and the handles would then be left pointing at nothing. A later drawing makes the textures
// again.
void release_gallery_textures(App& app)
{
    for (TextureHandle& texture : app.gallery_glow)
        texture.reset();
}

}  // namespace quorvel::app
