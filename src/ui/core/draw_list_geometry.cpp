#include "ui/core/draw_list_geometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include <SDL3/SDL.h>

namespace quorvel::imgui_sdl3 {

ImVec2 pixel_position(const ImDrawData& data, ImVec2 position)
{
    return (position - data.DisplayPos) * data.FramebufferScale;
}

void convert_vertices(const ImDrawData& data, const ImDrawList& list, std::vector<SDL_Vertex>& vertices)
{
    vertices.clear();
    vertices.reserve(static_cast<std::size_t>(list.VtxBuffer.Size));
    for (const ImDrawVert& vertex : list.VtxBuffer) {
        const ImVec2 position = pixel_position(data, vertex.pos);
        const ImVec4 color = ImGui::ColorConvertU32ToFloat4(vertex.col);
        vertices.push_back(
            {{position.x, position.y}, {color.x, color.y, color.z, color.w}, {vertex.uv.x, vertex.uv.y}});
    }
}

SDL_Rect clip_of(const ImDrawData& data, const ImDrawCmd& command)
{
    const ImVec2 min(command.ClipRect.x, command.ClipRect.y);
    const ImVec2 corner = pixel_position(data, min);
    const ImVec2 size = (ImVec2(command.ClipRect.z, command.ClipRect.w) - min) * data.FramebufferScale;
    return {static_cast<int>(std::floor(corner.x)), static_cast<int>(std::floor(corner.y)),
            static_cast<int>(std::ceil(size.x)), static_cast<int>(std::ceil(size.y))};
}

/// The pixels that a triangle may touch, with one to spare around them for SDL's rounding.
SDL_Rect reach_of(std::span<const SDL_Vertex> vertices, std::span<const ImDrawIdx> triangle)
{
    const SDL_FPoint& a = vertices[triangle[0]].position;
    const SDL_FPoint& b = vertices[triangle[1]].position;
    const SDL_FPoint& c = vertices[triangle[2]].position;
    const int left = static_cast<int>(std::floor(std::min({a.x, b.x, c.x}))) - 1;
    const int top = static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))) - 1;
    const int right = static_cast<int>(std::ceil(std::max({a.x, b.x, c.x}))) + 1;
    const int bottom = static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))) + 1;
    return {left, top, right - left, bottom - top};
}

/// Whether SDL's software renderer may draw two neighbouring triangles as one rectangle, which it asks of
/// those that share two corners. Between triangles that it can't, a command may be cut without changing
/// how either is drawn.
bool joined(std::span<const ImDrawIdx> before, std::span<const ImDrawIdx> after)
{
    int shared = 0;
    for (const ImDrawIdx corner : before)
        shared += std::ranges::find(after, corner) != after.end() ? 1 : 0;
    return shared >= 2;
}

bool contains(const SDL_Rect& outer, const SDL_Rect& inner)
{
    SDL_Rect both{};
    return SDL_GetRectIntersection(&outer, &inner, &both) && SDL_RectsEqual(&both, &inner);
}

/// The parts of `rects` that lie outside `cut`.
std::vector<SDL_Rect> outside(const std::vector<SDL_Rect>& rects, const SDL_Rect& cut)
{
    std::vector<SDL_Rect> parts;
    for (const SDL_Rect& rect : rects) {
        SDL_Rect both{};
        if (!SDL_GetRectIntersection(&rect, &cut, &both)) {
            parts.push_back(rect);
            continue;
        }
        const int right = rect.x + rect.w;
        const int bottom = rect.y + rect.h;
        const int both_right = both.x + both.w;
        const int both_bottom = both.y + both.h;
        for (const SDL_Rect part : {SDL_Rect{rect.x, rect.y, rect.w, both.y - rect.y},
                                    SDL_Rect{rect.x, both_bottom, rect.w, bottom - both_bottom},
                                    SDL_Rect{rect.x, both.y, both.x - rect.x, both.h},
                                    SDL_Rect{both_right, both.y, right - both_right, both.h}})
            if (!SDL_RectEmpty(&part))
                parts.push_back(part);
    }
    return parts;
}

/// The triangles from the first of a run that fan out from its first corner, each from the corner and the
/// last edge of the one before, in one opaque colour. ImGui fills a rounded frame so.
std::size_t fan_length(std::span<const SDL_Vertex> vertices, std::span<const ImDrawIdx> run)
{
    const SDL_FColor& color = vertices[run[0]].color;
    std::size_t at = 3;
    while (at + 3 <= run.size() && run[at] == run[0] && run[at + 1] == run[at - 1] &&
           std::memcmp(&vertices[run[at]].color, &color, sizeof color) == 0 &&
           std::memcmp(&vertices[run[at + 1]].color, &color, sizeof color) == 0 &&
           std::memcmp(&vertices[run[at + 2]].color, &color, sizeof color) == 0)
        at += 3;
    return at / 3;
}

/// The corners of the polygon that a fan of triangles lays over, in order: its first corner, then the far
/// corners of its triangles.
std::vector<SDL_FPoint> fan_outline(std::span<const SDL_Vertex> vertices, std::span<const ImDrawIdx> fan)
{
    std::vector<SDL_FPoint> corners{vertices[fan[0]].position, vertices[fan[1]].position};
    for (std::size_t at = 0; at < fan.size(); at += 3)
        corners.push_back(vertices[fan[at + 2]].position);
    return corners;
}

namespace {

/// Whether the point lies a pixel or more on the inner side of each edge of the outline, as its first turn
/// winds. Around such a point the outline winds at least once, so that one of the fan's triangles covers it,
/// whatever the outline's shape: a convex one is covered so all but a pixel along its edges.
bool deep_inside(std::span<const SDL_FPoint> outline, double x, double y)
{
    const std::size_t count = outline.size();
    const SDL_FPoint a = outline[0];
    const SDL_FPoint b = outline[1];
    const SDL_FPoint c = outline[2];
    const double winding =
        static_cast<double>(b.x - a.x) * (c.y - a.y) - static_cast<double>(b.y - a.y) * (c.x - a.x) > 0 ? 1
                                                                                                        : -1;
    for (std::size_t edge = 0; edge < count; ++edge) {
        const SDL_FPoint from = outline[edge];
        const SDL_FPoint to = outline[(edge + 1) % count];
        const double dx = to.x - from.x;
        const double dy = to.y - from.y;
        const double length = std::sqrt(dx * dx + dy * dy);
        if (length == 0)
            continue;
        if (winding * (dx * (y - from.y) - dy * (x - from.x)) < length)
            return false;
    }
    return true;
}

/// The box of a polygon's corners.
struct Box {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};

Box box_of(std::span<const SDL_FPoint> outline)
{
    Box box{outline[0].x, outline[0].y, outline[0].x, outline[0].y};
    for (const SDL_FPoint corner : outline) {
        box.left = std::min<double>(box.left, corner.x);
        box.right = std::max<double>(box.right, corner.x);
        box.top = std::min<double>(box.top, corner.y);
        box.bottom = std::max<double>(box.bottom, corner.y);
    }
    return box;
}

/// The whole pixels of the polygon's box less `inset` across and `drop` down, if they lie a pixel or
/// more inside the convex polygon.
std::optional<SDL_Rect> inner_rect(std::span<const SDL_FPoint> outline, const Box& box, double inset,
                                   double drop)
{
    const int x0 = static_cast<int>(std::ceil(box.left + inset));
    const int x1 = static_cast<int>(std::floor(box.right - inset));
    const int y0 = static_cast<int>(std::ceil(box.top + drop));
    const int y1 = static_cast<int>(std::floor(box.bottom - drop));
    if (x1 <= x0 || y1 <= y0)
        return std::nullopt;
    // Wherever within its pixels SDL takes a pixel's sample, it lies inside.
    for (const double x : {x0 - 1.0, x1 + 1.0})
        for (const double y : {y0 - 1.0, y1 + 1.0})
            if (!deep_inside(outline, x, y))
                return std::nullopt;
    return SDL_Rect{x0, y0, x1 - x0, y1 - y0};
}

/// The widest such rectangle at that drop, to a pixel or so: the less inset, the more a rectangle within
/// a convex polygon may reach its sides.
std::optional<SDL_Rect> widest_inside(std::span<const SDL_FPoint> outline, const Box& box, double drop)
{
    double low = 0;
    double high = (box.right - box.left) / 2 - 1;
    if (high <= 0 || !inner_rect(outline, box, high, drop))
        return std::nullopt;
    for (int step = 0; step < 10; ++step) {
        const double middle = (low + high) / 2;
        (inner_rect(outline, box, middle, drop) ? high : low) = middle;
    }
    return inner_rect(outline, box, high, drop);
}

}  // namespace

/// A rectangle of whole pixels that a convex polygon covers whole: of those as tall as the polygon less
/// a few rows, as a frame's rounded corners leave, the greatest.
std::optional<SDL_Rect> covered_within(std::span<const SDL_FPoint> outline)
{
    const Box box = box_of(outline);
    std::optional<SDL_Rect> best;
    for (const double drop : {1.0, 2.0, 3.0, 5.0})
        if (const std::optional<SDL_Rect> found = widest_inside(outline, box, drop);
            found && (!best || static_cast<long long>(found->w) * found->h >
                                   static_cast<long long>(best->w) * best->h))
            best = found;
    return best;
}

}  // namespace quorvel::imgui_sdl3
