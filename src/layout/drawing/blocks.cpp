/*
 * Draws the box-shaped layers of a layout, meaning bands, pictures and block decorations, onto the
 * scene's canvas. Plain boxes go through one template that turns document coordinates into whole
 * pixels, drops what is hidden and takes colours from the style of the box's node and role.
 * Pictures are handled one by one, and those with nothing to show yet are gathered in a run of
 * placeholders. That run has to be drawn before anything else is, or the stacking order would
 * change. Within each public function the order of the calls is the order from back to front.
 */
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
    // A null member pointer means that this part of the box is not drawn, so a Paint chooses its
    // colours without knowing the style.
    Rgba BlockStyle::*fill = nullptr;
    Rgba BlockStyle::*outline = nullptr;
    // The least size in target pixels, applied after the box is cut to whole pixels.
    float min_width = 0;
    float min_height = 0;
};

constexpr Paint kBackground{.fill = &BlockStyle::background};
constexpr Paint kFrame{.outline = &BlockStyle::border};
constexpr Paint kFramedBackground{.fill = &BlockStyle::background, .outline = &BlockStyle::border};
constexpr Paint kBar{.fill = &BlockStyle::border, .min_width = 2};
constexpr Paint kRule{.fill = &BlockStyle::border, .min_height = 1};
// One paint serves rules in both directions: 0.5 by 120 becomes 0 by 120 when cut to pixels and is
// then widened to 1 by 120, while 80 by 0.5 becomes 80 by 1.
constexpr Paint kGridLine{.fill = &BlockStyle::border, .min_width = 1, .min_height = 1};

template <typename Box>
void draw_box(const Scene& scene, const Box& box, BlockRole role, const Paint& paint)
{
    SDL_FRect rect = scene.canvas.pixels(box);
    // Widening comes before the visibility test, so that the test sees the rectangle that is
    // really drawn.
    rect.w = std::max(rect.w, paint.min_width);
    rect.h = std::max(rect.h, paint.min_height);
    if (!scene.canvas.shows(rect))
        return;
    // The style is looked up only for boxes that show, which spares the hidden ones the search by
    // node.
    const BlockStyle& style = scene.style_of(box.node).of(role);
    // The fill goes first, since it would cover an outline drawn before it.
    if (paint.fill)
        scene.canvas.fill(rect, style.*paint.fill);
    if (paint.outline)
        scene.canvas.outline(rect, style.*paint.outline);
}

void draw_boxes(const Scene& scene, const BoxList& boxes, BlockRole role, const Paint& paint)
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
    // The border lies one pixel outside the paper, so what is drawn on the page does not cover it:
    // paper at {10, 20, 100, 50} gets an outline at {9, 19, 102, 52}.
    scene.canvas.outline({rect.x - 1, rect.y - 1, rect.w + 2, rect.h + 2}, page.border);
}

/// The placeholders of pictures not read, drawn together: the grounds of all, then their edges, then their
/// handles. That leaves what drawing each whole in turn leaves, as none of a run meets another, handles
/// and all: one that would meet the run's reach has the run drawn before it.
class Placeholders {
public:
    explicit Placeholders(const Canvas& canvas) : canvas_(canvas) {}

    // Adds one box to the run, drawing the earlier run first if the two could overlap.
    void add(const SDL_FRect& rect, bool handle)
    {
        // A handle stands at the box's corner, and out of a box narrower or lower than itself.
        const SDL_FRect handle_rect{rect.x + rect.w - kResizeHandleSize, rect.y + rect.h - kResizeHandleSize,
                                    kResizeHandleSize, kResizeHandleSize};
        // A 6 by 6 box at (100, 100) has its handle at {96, 96, 10, 10}, which sticks out to the
        // left and above, so the box alone would not tell what the placeholder covers.
        const SDL_FRect extent = handle ? united(rect, handle_rect) : rect;
        // The test is against one rectangle around the whole run, so a box in a gap between two
        // others also ends the run. That costs an extra batch but cannot put anything in the wrong
        // order.
        if (!boxes_.empty() && meets(reach_, extent))
            draw();
        // After a draw the list is empty and the reach starts afresh from this box, which is why
        // draw() need not reset it.
        reach_ = boxes_.empty() ? extent : united(reach_, extent);
        boxes_.push_back(rect);
        if (handle)
            handles_.push_back(handle_rect);
    }

    /// Draws the run, before anything else is drawn.
    void draw()
    {
        if (boxes_.empty())
            return;
        canvas_.fill_all(boxes_, kPlaceholderFill);
        canvas_.outline_all(boxes_, kPlaceholderEdge);
        canvas_.fill_all(handles_, kEditingBlue);
        boxes_.clear();
        handles_.clear();
    }

private:
    static bool meets(const SDL_FRect& one, const SDL_FRect& other)
    {
        // The comparisons are strict, so boxes that merely share an edge, such as {0, 0, 10, 10}
        // and {10, 0, 10, 10}, stay in one run.
        return one.x < other.x + other.w && other.x < one.x + one.w && one.y < other.y + other.h &&
               other.y < one.y + one.h;
    }

    static SDL_FRect united(const SDL_FRect& one, const SDL_FRect& other)
    {
        const float left = std::min(one.x, other.x);
        const float top = std::min(one.y, other.y);
        return {left, top, std::max(one.x + one.w, other.x + other.w) - left,
                std::max(one.y + one.h, other.y + other.h) - top};
    }

    // Held by reference, so the canvas must outlive the run.
    const Canvas& canvas_;
    std::vector<SDL_FRect> boxes_;
    std::vector<SDL_FRect> handles_;
    SDL_FRect reach_{};
};

void draw_picture(const Canvas& canvas, ImageCache& images, const PositionedImage& picture,
                  const SDL_FRect& rect, Placeholders& placeholders)
{
    const bool is_thumbnail = picture.thumb > 0;
    // Thumbnails and pictures inside links get no resize handle, whether the picture or its
    // placeholder is drawn.
    const bool handle = !is_thumbnail && !picture.in_link;
    const Image* image = is_thumbnail ? images.thumb(picture.src, picture.base, picture.thumb)
                                      : images.get(picture.src, picture.base);
    if (!image->ok || !image->texture) {
        placeholders.add(rect, handle);
        return;
    }
    // The waiting placeholders come earlier in the layout and so must lie under this picture.
    placeholders.draw();
    SDL_Texture* texture = image->texture;
    const SDL_FRect shown = canvas.target();
    const bool cut = rect.x < shown.x || rect.y < shown.y || rect.x + rect.w > shown.x + shown.w ||
                     rect.y + rect.h > shown.y + shown.h;
    // A picture that is both cut by the target and drawn at another size than its own is swapped
    // for a copy already stretched to that size, so the renderer need not scale it. If no copy is
    // returned, the original texture stays and the renderer scales it.
    if (cut && (rect.w != static_cast<float>(image->width) || rect.h != static_cast<float>(image->height)))
        if (SDL_Texture* whole =
                images.stretched(texture, static_cast<int>(rect.w), static_cast<int>(rect.h)))
            texture = whole;
    SDL_RenderTexture(canvas.sdl(), texture, nullptr, &rect);
    // The texture went to the renderer behind the canvas's back. Without this note, something
    // later written straight into the window could end up beneath the picture.
    canvas.queued();
    if (handle) {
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
    Placeholders placeholders(scene.canvas);
    for (const PositionedImage& picture : scene.layout.images) {
        const SDL_FRect rect = scene.canvas.pixels(picture);
        // Merely asking for a hidden picture would load it and keep it in memory.
        if (!scene.canvas.shows(rect))
            continue;
        if (picture.page_width > 0) {
            // A page frame does not pass through draw_picture, so the run is drawn here instead.
            placeholders.draw();
            draw_page_frame(scene, picture.node, rect);
        } else {
            draw_picture(scene.canvas, *scene.images, picture, rect, placeholders);
        }
    }
    // Nothing follows the last run to force it out, and the class does not draw when it is
    // destroyed.
    placeholders.draw();
}

void draw_block_decorations(const Scene& scene)
{
    const LayoutResult& layout = scene.layout;
    // Cell fills come before the table rules below, so that the grid lines stay visible over them.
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
