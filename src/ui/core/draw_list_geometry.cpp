#include "ui/core/draw_list_geometry.h"

#include <algorithm>
#include <cmath>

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

}  // namespace quorvel::imgui_sdl3
