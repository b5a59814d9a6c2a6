#include <algorithm>
#include <vector>

#include "layout/drawing/scene.h"
#include "typeset/images/image_cache.h"

namespace quorvel {
namespace {

constexpr Rgba kPlaceholderFill{230, 230, 235};
constexpr Rgba kPlaceholderEdge{200, 200, 210};
constexpr float kResizeHandleSize = 10;

/// How a box takes the colours of its role.
struct Paint {
    Rgba BlockStyle::*fill = nullptr;
    Rgba BlockStyle::*outline = nullptr;
    float min_width = 0;
    float min_height = 0;
};

constexpr Paint kBackground{.fill = &BlockStyle::background};
constexpr Paint kFrame{.outline = &BlockStyle::border};
constexpr Paint kFramedBackground{.fill = &BlockStyle::background, .outline = &BlockStyle::border};
constexpr Paint kBar{.fill = &BlockStyle::border, .min_width = 2};
constexpr Paint kRule{.fill = &BlockStyle::border, .min_height = 1};
constexpr Paint kGridLine{.fill = &BlockStyle::border, .min_width = 1, .min_height = 1};

template <typename Box>
void draw_box(const Scene& scene, const Box& box, BlockRole role, const Paint& paint)
{
    SDL_FRect rect = scene.canvas.pixels(box);
    rect.w = std::max(rect.w, paint.min_width);
    rect.h = std::max(rect.h, paint.min_height);
    if (!scene.canvas.shows(rect))
        return;
    const BlockStyle& style = scene.style_of(box.node).of(role);
    if (paint.fill)
        scene.canvas.fill(rect, style.*paint.fill);
    if (paint.outline)
        scene.canvas.outline(rect, style.*paint.outline);
}

void draw_boxes(const Scene& scene, const std::vector<LayoutBox>& boxes, BlockRole role, const Paint& paint)
{
    for (const LayoutBox& box : boxes)
        draw_box(scene, box, role, paint);
}

void draw_boxes(const Scene& scene, const std::vector<RoleBox>& boxes, const Paint& paint)
{
    for (const RoleBox& box : boxes)
        draw_box(scene, box, box.role, paint);
}

/// Only the paper: the page viewer draws what is on it.
void draw_page_frame(const Scene& scene, NodeId node, const SDL_FRect& rect)
{
    const BlockStyle& page = scene.style_of(node).of(BlockRole::Page);
    scene.canvas.fill(rect, page.background);
    scene.canvas.outline({rect.x - 1, rect.y - 1, rect.w + 2, rect.h + 2}, page.border);
}

void draw_picture(const Canvas& canvas, ImageCache& images, const PositionedImage& picture,
                  const SDL_FRect& rect)
{
    const bool is_thumbnail = picture.thumb > 0;
    const Image* image = is_thumbnail ? images.thumb(picture.src, picture.base, picture.thumb)
                                      : images.get(picture.src, picture.base);
    if (image->ok && image->texture) {
        SDL_RenderTexture(canvas.sdl(), image->texture, nullptr, &rect);
        canvas.queued();
    } else {
        canvas.fill(rect, kPlaceholderFill);
        canvas.outline(rect, kPlaceholderEdge);
    }
    if (!is_thumbnail && !picture.in_link) {
        const float size = kResizeHandleSize;
        canvas.fill({rect.x + rect.w - size, rect.y + rect.h - size, size, size}, kEditingBlue);
    }
}

}  // namespace

void draw_bands(const Scene& scene)
{
    draw_boxes(scene, scene.layout.role_fills, kBackground);
    draw_boxes(scene, scene.layout.role_frames, kFrame);
    draw_boxes(scene, scene.layout.message_bands, kBackground);
}

void draw_pictures(const Scene& scene)
{
    if (!scene.images)
        return;
    for (const PositionedImage& picture : scene.layout.images) {
        const SDL_FRect rect = scene.canvas.pixels(picture);
        // Merely asking for a hidden picture would load it and keep it in memory.
        if (!scene.canvas.shows(rect))
            continue;
        if (picture.page_width > 0)
            draw_page_frame(scene, picture.node, rect);
        else
            draw_picture(scene.canvas, *scene.images, picture, rect);
    }
}

void draw_block_decorations(const Scene& scene)
{
    const LayoutResult& layout = scene.layout;
    draw_boxes(scene, layout.cell_fills, BlockRole::Table, kBackground);
    draw_boxes(scene, layout.code_boxes, BlockRole::CodeBlock, kFramedBackground);
    draw_boxes(scene, layout.quote_bars, BlockRole::BlockQuote, kBar);
    draw_boxes(scene, layout.note_bars, BlockRole::Note, kBar);
    draw_boxes(scene, layout.message_bars, BlockRole::Message, kBar);
    draw_boxes(scene, layout.table_rules, BlockRole::Table, kGridLine);
    draw_boxes(scene, layout.role_rules, kRule);
    draw_boxes(scene, layout.rules, BlockRole::Rule, kRule);
}

}  // namespace quorvel
