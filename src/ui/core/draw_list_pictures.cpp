#include "ui/core/draw_list_pictures.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <ranges>
#include <span>
#include <utility>

#include <SDL3/SDL.h>

namespace quorvel::imgui_sdl3 {
namespace {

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

void submit_triangles(SDL_Renderer* renderer, SDL_Texture* texture, std::span<const SDL_Vertex> vertices,
                      std::span<const ImDrawIdx> indices)
{
    constexpr int kStride = sizeof(SDL_Vertex);
    const SDL_Vertex& first = vertices.front();
    SDL_RenderGeometryRaw(renderer, texture, &first.position.x, kStride, &first.color, kStride,
                          &first.tex_coord.x, kStride, static_cast<int>(vertices.size()), indices.data(),
                          static_cast<int>(indices.size()), sizeof(ImDrawIdx));
}

/// How the software renderer is to draw a triangle of the chrome.
enum class Shading {
    Sampled,  ///< From the font atlas, as a glyph or an icon.
    Blended,  ///< In its vertices' colours alone, blended, as an edge's soft fringe.
    Opaque,   ///< In one opaque colour, which covers what lies under it.
};

/// A triangle that takes its colour from the font atlas's white texel alone, as every fill and line of the
/// chrome does, is drawn as the fill it is.
Shading shading_of(ImVec2 white, std::span<const SDL_Vertex> vertices, const ImDrawIdx* corners)
{
    for (int corner = 0; corner < 3; ++corner) {
        const SDL_FPoint& uv = vertices[corners[corner]].tex_coord;
        if (uv.x != white.x || uv.y != white.y)
            return Shading::Sampled;
    }
    const SDL_FColor& first = vertices[corners[0]].color;
    for (int corner = 1; corner < 3; ++corner)
        if (std::memcmp(&vertices[corners[corner]].color, &first, sizeof first) != 0)
            return Shading::Blended;
    return first.a == 1.0F ? Shading::Opaque : Shading::Blended;
}

SDL_Rect reach_of(std::span<const SDL_Vertex> vertices, std::span<const ImDrawIdx> triangle);
bool joined(std::span<const ImDrawIdx> before, std::span<const ImDrawIdx> after);

/// Submits the triangles that may draw within `clip`: the rest draw nothing there, and are left out a run
/// at a time, where SDL draws the triangles on either side of a cut apart, so that those kept are drawn
/// as they would be among all.
void submit_within(SDL_Renderer* renderer, SDL_Texture* texture, std::span<const SDL_Vertex> vertices,
                   std::span<const ImDrawIdx> indices, const SDL_Rect* clip, std::vector<ImDrawIdx>& kept)
{
    if (!clip) {
        submit_triangles(renderer, texture, vertices, indices);
        return;
    }
    kept.clear();
    const auto keep = [&](std::span<const ImDrawIdx> run) {
        if (!kept.empty() && joined(std::span(kept).last(3), run.first(3))) {
            submit_triangles(renderer, texture, vertices, kept);
            kept.clear();
        }
        kept.insert(kept.end(), run.begin(), run.end());
    };
    std::size_t run = 0;
    bool meets = false;
    for (std::size_t at = 0; at + 3 <= indices.size(); at += 3) {
        const std::span<const ImDrawIdx> triangle = indices.subspan(at, 3);
        if (at > run && !joined(indices.subspan(at - 3, 3), triangle)) {
            if (meets)
                keep(indices.subspan(run, at - run));
            run = at;
            meets = false;
        }
        if (!meets) {
            const SDL_Rect reach = reach_of(vertices, triangle);
            meets = SDL_HasRectIntersection(&reach, clip);
        }
    }
    if (meets)
        keep(indices.subspan(run, indices.size() / 3 * 3 - run));
    if (!kept.empty())
        submit_triangles(renderer, texture, vertices, kept);
}

/// Draws the triangles in their texture; with `clip`, only those that may draw within it. SDL's software
/// renderer draws a plain triangle of the font atlas as the fill it is when it has no texture, and so reads
/// no texel at each of its pixels; one of a single opaque colour it writes straight to the target, where
/// it would blend a copy of all that the triangle spans. Those take most of the time that painting a bar
/// takes, so they are drawn so.
void draw_triangles(SDL_Renderer* renderer, SDL_Texture* texture, std::span<const SDL_Vertex> vertices,
                    std::span<const ImDrawIdx> indices, const SDL_Rect* clip = nullptr)
{
    std::vector<ImDrawIdx> kept;
    const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    if (!texture || texture != atlas.TexID ||
        std::strcmp(SDL_GetRendererName(renderer), SDL_SOFTWARE_RENDERER) != 0) {
        submit_within(renderer, texture, vertices, indices, clip, kept);
        return;
    }
    // Without a texture the renderer blends as its own drawing says, which others may have set otherwise.
    SDL_BlendMode blending = SDL_BLENDMODE_BLEND;
    SDL_GetRenderDrawBlendMode(renderer, &blending);
    // In runs of one shading, in the order that the list draws them.
    const auto shading_at = [&](std::size_t at) {
        return shading_of(atlas.TexUvWhitePixel, vertices, &indices[at]);
    };
    for (std::size_t start = 0; start + 3 <= indices.size();) {
        const Shading shading = shading_at(start);
        std::size_t end = start + 3;
        while (end + 3 <= indices.size() && shading_at(end) == shading)
            end += 3;
        SDL_SetRenderDrawBlendMode(renderer,
                                   shading == Shading::Opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        submit_within(renderer, shading == Shading::Sampled ? texture : nullptr, vertices,
                      indices.subspan(start, end - start), clip, kept);
        start = end;
    }
    SDL_SetRenderDrawBlendMode(renderer, blending);
}

void draw_triangles(SDL_Renderer* renderer, const ImDrawList& list, const ImDrawCmd& command,
                    const std::vector<SDL_Vertex>& vertices, const SDL_Rect* clip = nullptr)
{
    draw_triangles(renderer, static_cast<SDL_Texture*>(command.GetTexID()),
                   std::span(vertices).subspan(command.VtxOffset),
                   {list.IdxBuffer.Data + command.IdxOffset, command.ElemCount}, clip);
}

Rect rect_of(const SDL_Rect& rect)
{
    return {rect.x, rect.y, rect.w, rect.h};
}

SDL_FRect float_rect_of(const Rect& rect)
{
    return {static_cast<float>(rect.x), static_cast<float>(rect.y), static_cast<float>(rect.w),
            static_cast<float>(rect.h)};
}

bool whole(float value)
{
    return value == std::floor(value);
}

/// A solid fill, as SDL fills it.
struct Fill {
    SDL_Rect rect{};
    ImU32 color = 0;
};

/// The solid fill that a list begins with, if it begins so.
std::optional<Fill> leading_fill(const ImDrawData& data, const ImDrawList& list)
{
    const ImDrawCmd& first = list.CmdBuffer[0];
    if (first.UserCallback || first.ElemCount < 6)
        return std::nullopt;
    const std::span indices(list.IdxBuffer.Data + first.IdxOffset, 6);
    // ImGui writes a rectangle as its corners clockwise from the top left, in two triangles.
    const unsigned corner = indices[0];
    const ImDrawIdx expected[] = {0, 1, 2, 0, 2, 3};
    for (std::size_t at = 0; at < indices.size(); ++at)
        if (indices[at] != corner + expected[at])
            return std::nullopt;
    if (first.VtxOffset + corner + 4 > static_cast<unsigned>(list.VtxBuffer.Size))
        return std::nullopt;
    const std::span corners(list.VtxBuffer.Data + first.VtxOffset + corner, 4);
    for (const ImDrawVert& vertex : corners)
        if (vertex.col != corners[0].col || vertex.uv.x != corners[0].uv.x || vertex.uv.y != corners[0].uv.y)
            return std::nullopt;
    if ((corners[0].col & IM_COL32_A_MASK) != IM_COL32_A_MASK)
        return std::nullopt;
    const ImVec2 min = pixel_position(data, corners[0].pos);
    const ImVec2 max = pixel_position(data, corners[2].pos);
    const bool rectangle = corners[1].pos.x == corners[2].pos.x && corners[1].pos.y == corners[0].pos.y &&
                           corners[3].pos.x == corners[0].pos.x && corners[3].pos.y == corners[2].pos.y;
    if (!rectangle || !whole(min.x) || !whole(min.y) || !whole(max.x) || !whole(max.y) || max.x <= min.x ||
        max.y <= min.y)
        return std::nullopt;
    return Fill{{static_cast<int>(min.x), static_cast<int>(min.y), static_cast<int>(max.x - min.x),
                 static_cast<int>(max.y - min.y)},
                corners[0].col};
}

bool contains(const SDL_Rect& outer, const SDL_Rect& inner)
{
    SDL_Rect both{};
    return SDL_GetRectIntersection(&outer, &inner, &both) && SDL_RectsEqual(&both, &inner);
}

/// Where a list's picture goes on the target.
struct Placement {
    SDL_Rect area{};      ///< What the list's leading fill covers of the target.
    ImU32 fill = 0;       ///< Its colour, which is opaque.
    SDL_Rect output{};    ///< The whole target.
    bool spills = false;  ///< Whether anything may be drawn around the area, such as a border's soft edge.
};

/// Where the list's picture would go, if it begins with a fill under all that it draws on the fill.
std::optional<Placement> placement_of(const ImDrawData& data, const ImDrawList& list, SDL_Renderer* renderer)
{
    if (list.CmdBuffer.empty() || list.IdxBuffer.empty())
        return std::nullopt;
    Placement placement;
    SDL_GetCurrentRenderOutputSize(renderer, &placement.output.w, &placement.output.h);
    const std::optional<Fill> fill = leading_fill(data, list);
    SDL_Rect& area = placement.area;
    if (!fill || !SDL_GetRectIntersection(&fill->rect, &placement.output, &area))
        return std::nullopt;
    placement.fill = fill->color;
    for (const ImDrawCmd& command : list.CmdBuffer) {
        if (command.UserCallback)
            return std::nullopt;
        const SDL_Rect unclipped = clip_of(data, command);
        SDL_Rect clip{};
        if (command.ElemCount == 0 || !SDL_GetRectIntersection(&unclipped, &placement.output, &clip))
            continue;
        // The fill is the first thing drawn; unless it covers all of the area, what is under it shows.
        if (&command == list.CmdBuffer.Data && !contains(clip, area))
            return std::nullopt;
        placement.spills = placement.spills || !contains(area, clip);
    }
    return placement;
}

/// Where the list's picture goes, if it is drawn from one.
std::optional<Placement> picture_placement(const ImDrawData& data, const ImDrawList& list,
                                           SDL_Renderer* renderer)
{
    // A card draws the chrome faster than it would copy it, and rounds as it pleases.
    if (SDL_strcmp(SDL_GetRendererName(renderer), SDL_SOFTWARE_RENDERER) != 0)
        return std::nullopt;
    return placement_of(data, list, renderer);
}

template <typename Item>
bool same_items(const std::vector<Item>& kept, const ImVector<Item>& now)
{
    return kept.size() == static_cast<std::size_t>(now.Size) &&
           (kept.empty() || std::memcmp(kept.data(), now.Data, kept.size() * sizeof(Item)) == 0);
}

/// A list on its way to a target, with its vertices in the target's pixels.
struct Painting {
    const ImDrawData& data;
    const ImDrawList& list;
    SDL_Renderer* renderer;
    const std::vector<SDL_Vertex>& vertices;
};

/// Paints the commands, each only within the limits.
void paint_commands(const Painting& painting, std::span<const SDL_Rect> limits)
{
    for (const ImDrawCmd& command : painting.list.CmdBuffer) {
        if (command.UserCallback) {
            if (command.UserCallback != ImDrawCallback_ResetRenderState)
                command.UserCallback(&painting.list, &command);
            continue;
        }
        const SDL_Rect whole_clip = clip_of(painting.data, command);
        for (const SDL_Rect& limit : limits) {
            SDL_Rect clip{};
            if (command.ElemCount == 0 || !SDL_GetRectIntersection(&whole_clip, &limit, &clip))
                continue;
            SDL_SetRenderClipRect(painting.renderer, &clip);
            draw_triangles(painting.renderer, painting.list, command, painting.vertices, &clip);
        }
    }
}

/// The parts of the output around an area of it.
std::vector<SDL_Rect> surroundings(const SDL_Rect& area, const SDL_Rect& output)
{
    const int right = area.x + area.w;
    const int bottom = area.y + area.h;
    std::vector<SDL_Rect> parts;
    for (const SDL_Rect part :
         {SDL_Rect{0, 0, output.w, area.y}, SDL_Rect{0, bottom, output.w, output.h - bottom},
          SDL_Rect{0, area.y, area.x, area.h}, SDL_Rect{right, area.y, output.w - right, area.h}})
        if (!SDL_RectEmpty(&part))
            parts.push_back(part);
    return parts;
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

/// A list's triangles one by one, as they are drawn: each with its command's clip and texture.
template <typename Command>
class Triangles {
public:
    Triangles(std::span<const Command> commands, std::span<const ImDrawVert> vertices,
              std::span<const ImDrawIdx> indices)
        : commands_(commands), vertices_(vertices), indices_(indices)
    {
        firsts_.reserve(commands.size());
        for (const Command& command : commands) {
            firsts_.push_back(count_);
            count_ += command.elements / 3;
        }
    }

    std::size_t size() const { return count_; }

    /// Whether the triangle at `at` is drawn as `other`'s at `other_at` is. Their clips may differ where
    /// they cut it alike, as when a bar's clip grows with a wider label beside the triangle.
    bool same(std::size_t at, const Triangles& other, std::size_t other_at, const ImDrawData& data) const
    {
        const auto [mine, first] = find(at);
        const auto [theirs, other_first] = other.find(other_at);
        if (mine.texture != theirs.texture || mine.texture_identity != theirs.texture_identity)
            return false;
        for (std::size_t corner = 0; corner < 3; ++corner)
            if (std::memcmp(&vertex(mine, first + corner), &other.vertex(theirs, other_first + corner),
                            sizeof(ImDrawVert)) != 0)
                return false;
        if (SDL_RectsEqual(&mine.clip, &theirs.clip))
            return true;
        // What SDL draws of a triangle, fill or glyph, follows from the part of its reach within the clip.
        const SDL_Rect reached = unclipped_reach(mine, first, data);
        SDL_Rect in_mine{};
        SDL_Rect in_theirs{};
        const bool meets_mine = SDL_GetRectIntersection(&reached, &mine.clip, &in_mine);
        const bool meets_theirs = SDL_GetRectIntersection(&reached, &theirs.clip, &in_theirs);
        return meets_mine == meets_theirs && (!meets_mine || SDL_RectsEqual(&in_mine, &in_theirs));
    }

    /// Whether the triangle samples its texture at more than one place, as a glyph does and a fill does not.
    bool samples(std::size_t at) const
    {
        const auto [command, first] = find(at);
        const ImVec2 uv = vertex(command, first).uv;
        for (std::size_t corner = 1; corner < 3; ++corner)
            if (const ImVec2 other = vertex(command, first + corner).uv; other.x != uv.x || other.y != uv.y)
                return true;
        return false;
    }

    /// The pixels over which SDL's software renderer lays the triangle, or the rectangle of it and its
    /// neighbour, within its clip: from the pixel of its least corner to that past its greatest, as it
    /// rounds a rectangle's corner and size toward zero and keeps a triangle within those bounds.
    SDL_Rect laid_over(std::size_t at, const ImDrawData& data) const
    {
        const auto [command, first] = find(at);
        ImVec2 low{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
        ImVec2 high{std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
        for (std::size_t corner = 0; corner < 3; ++corner) {
            const ImVec2 position = pixel_position(data, vertex(command, first + corner).pos);
            low = {std::min(low.x, position.x), std::min(low.y, position.y)};
            high = {std::max(high.x, position.x), std::max(high.y, position.y)};
        }
        const int left = static_cast<int>(std::floor(low.x));
        const int top = static_cast<int>(std::floor(low.y));
        const SDL_Rect laid{left, top, static_cast<int>(std::ceil(high.x)) - left,
                            static_cast<int>(std::ceil(high.y)) - top};
        SDL_Rect clipped{};
        SDL_GetRectIntersection(&laid, &command.clip, &clipped);
        return clipped;
    }

    /// All that the triangle may touch, in the target's pixels, within its clip.
    SDL_Rect reach(std::size_t at, const ImDrawData& data) const
    {
        const auto [command, first] = find(at);
        const SDL_Rect reached = unclipped_reach(command, first, data);
        SDL_Rect clipped{};
        SDL_GetRectIntersection(&reached, &command.clip, &clipped);
        return clipped;
    }

private:
    struct Found {
        const Command& command;
        std::size_t first_index;  ///< Of the triangle's first corner.
    };

    Found find(std::size_t at) const
    {
        const auto after = std::ranges::upper_bound(firsts_, at);
        const auto command = static_cast<std::size_t>(after - firsts_.begin()) - 1;
        return {commands_[command], commands_[command].index_offset + 3 * (at - firsts_[command])};
    }

    const ImDrawVert& vertex(const Command& command, std::size_t index) const
    {
        return vertices_[command.vertex_offset + indices_[index]];
    }

    /// All that the triangle of the command whose first corner is at `first` may touch, whatever its clip.
    SDL_Rect unclipped_reach(const Command& command, std::size_t first, const ImDrawData& data) const
    {
        std::array<SDL_Vertex, 3> corners{};
        for (std::size_t corner = 0; corner < 3; ++corner) {
            const ImVec2 position = pixel_position(data, vertex(command, first + corner).pos);
            corners[corner].position = {position.x, position.y};
        }
        constexpr ImDrawIdx kCorners[] = {0, 1, 2};
        return reach_of(corners, kCorners);
    }

    std::span<const Command> commands_;
    std::span<const ImDrawVert> vertices_;
    std::span<const ImDrawIdx> indices_;
    std::vector<std::size_t> firsts_;  ///< The number of each command's first triangle.
    std::size_t count_ = 0;
};

/// Adds `rect` to `all`, the smallest rectangle around both.
void take_in(SDL_Rect& all, const SDL_Rect& rect)
{
    if (SDL_RectEmpty(&rect))
        return;
    if (SDL_RectEmpty(&all)) {
        all = rect;
        return;
    }
    SDL_Rect both{};
    SDL_GetRectUnion(&all, &rect, &both);
    all = both;
}

/// All that each of the triangles which `now` draws otherwise than `before` may touch, in either. Those of
/// the longest run that both begin with and of the longest that both end with are drawn alike; between
/// them, so is each that stands as far from the end in both, as the line along a bar's foot does when a
/// tab before it grows. Where nothing else drawn there differs, a pixel under such triangles alone is
/// drawn by the same triangles in the same order.
template <typename Command>
std::vector<SDL_Rect> differing_reaches(const Triangles<Command>& before, const Triangles<Command>& now,
                                        const ImDrawData& data)
{
    const std::size_t shorter = std::min(before.size(), now.size());
    std::size_t head = 0;
    while (head < shorter && now.same(head, before, head, data))
        ++head;
    std::size_t tail = 0;
    while (tail < shorter - head && now.same(now.size() - 1 - tail, before, before.size() - 1 - tail, data))
        ++tail;
    std::vector<SDL_Rect> reaches;
    const auto take = [&](const Triangles<Command>& triangles, std::size_t at) {
        if (const SDL_Rect reach = triangles.reach(at, data); !SDL_RectEmpty(&reach))
            reaches.push_back(reach);
    };
    // Of the triangles between, those of `before` that one of `now` as far from the end draws alike.
    const std::size_t before_end = before.size() - tail;
    std::vector<bool> alike(before_end - head, false);
    for (std::size_t at = head; at + tail < now.size(); ++at) {
        const std::size_t from_end = now.size() - at;
        if (from_end <= before.size() - head) {
            const std::size_t then = before.size() - from_end;
            if (now.same(at, before, then, data)) {
                alike[then - head] = true;
                continue;
            }
        }
        take(now, at);
    }
    for (std::size_t at = head; at < before_end; ++at)
        if (!alike[at - head])
            take(before, at);
    return reaches;
}

long long area_of(const SDL_Rect& rect)
{
    return SDL_RectEmpty(&rect) ? 0 : static_cast<long long>(rect.w) * rect.h;
}

/// Whether two parts are better painted as the box around both: where it covers little more than they
/// do, as the letters of a line do, but not a thin line across a bar and the tab that it passes.
bool worth_joining(const SDL_Rect& one, const SDL_Rect& other)
{
    SDL_Rect both{};
    SDL_Rect box{};
    SDL_GetRectIntersection(&one, &other, &both);
    SDL_GetRectUnion(&one, &other, &box);
    const long long apart = area_of(one) + area_of(other) - area_of(both);
    constexpr long long kSmall = 64;
    return area_of(box) - apart <= std::max(kSmall, apart / 2);
}

/// Parts apart from one another that cover all of the reaches, those that lie close taken in the box
/// around them.
std::vector<SDL_Rect> gathered(const std::vector<SDL_Rect>& reaches)
{
    std::vector<SDL_Rect> boxes;
    for (const SDL_Rect& reach : reaches) {
        SDL_Rect grown = reach;
        // The newest boxes first, as the triangles of a line come one after another.
        for (bool joined_one = true; joined_one;) {
            joined_one = false;
            for (auto box = boxes.rbegin(); box != boxes.rend(); ++box)
                if (worth_joining(*box, grown)) {
                    SDL_GetRectUnion(&*box, &grown, &grown);
                    boxes.erase(std::next(box).base());
                    joined_one = true;
                    break;
                }
        }
        boxes.push_back(grown);
    }
    std::vector<SDL_Rect> parts;
    for (const SDL_Rect& box : boxes) {
        std::vector<SDL_Rect> pieces{box};
        for (const SDL_Rect& part : parts)
            pieces = outside(pieces, part);
        parts.insert(parts.end(), pieces.begin(), pieces.end());
    }
    return parts;
}

/// `part`, grown to take in whole each triangle that samples its texture and that `part` would cut. SDL's
/// software renderer draws such a triangle, or the rectangle of two, from other texels where a clip cuts
/// it, so that a glyph on the edge of a part painted again would differ from one painted whole.
SDL_Rect uncut(const std::vector<SDL_Rect>& samplers, SDL_Rect part)
{
    if (SDL_RectEmpty(&part))
        return part;
    bool grew = true;
    const auto take_in_cut = [&](const SDL_Rect& reach) {
        if (SDL_HasRectIntersection(&reach, &part) && !contains(part, reach)) {
            SDL_GetRectUnion(&part, &reach, &part);
            grew = true;
        }
    };
    // The letters of a line touch one another, and the part grows along them both ways.
    while (grew) {
        grew = false;
        std::ranges::for_each(samplers, take_in_cut);
        std::ranges::for_each(samplers | std::views::reverse, take_in_cut);
    }
    return part;
}

/// The parts, grown as `uncut` grows one, so that each triangle that samples its texture and that they
/// meet lies whole within one of them; still apart from one another.
std::vector<SDL_Rect> uncut(const std::vector<SDL_Rect>& samplers, std::vector<SDL_Rect> parts)
{
    // Each round joins parts, and a part joined takes in what it covers of the rest; should the parts keep
    // cutting glyphs after that many, the box around all is grown instead.
    constexpr int kRounds = 16;
    for (int round = 0; round < kRounds; ++round) {
        bool grew = false;
        for (const SDL_Rect& reach : samplers) {
            SDL_Rect joined_part = reach;
            std::vector<SDL_Rect> rest;
            int met = 0;
            bool within = false;
            for (const SDL_Rect& part : parts) {
                if (!SDL_HasRectIntersection(&part, &reach)) {
                    rest.push_back(part);
                    continue;
                }
                ++met;
                within = contains(part, reach);
                SDL_GetRectUnion(&joined_part, &part, &joined_part);
            }
            if (met == 0 || (met == 1 && within))
                continue;
            parts = outside(rest, joined_part);
            parts.push_back(joined_part);
            grew = true;
        }
        if (!grew)
            return parts;
    }
    SDL_Rect all{};
    for (const SDL_Rect& part : parts)
        take_in(all, part);
    return {uncut(samplers, all)};
}

/// What SDL lays each triangle that samples its texture over, which a part must not cut.
template <typename Command>
std::vector<SDL_Rect> sampler_reaches(const Triangles<Command>& triangles, const ImDrawData& data)
{
    std::vector<SDL_Rect> reaches;
    for (std::size_t at = 0; at < triangles.size(); ++at)
        if (triangles.samples(at))
            reaches.push_back(triangles.laid_over(at, data));
    return reaches;
}

}  // namespace

/// Keeps of each command the runs of triangles that reach beyond the area, cut only where SDL draws the
/// triangles on either side apart; those wholly inside draw nothing around the area.
void ListPictures::find_spills(Picture& picture, const ImDrawData& data, const ImDrawList& list,
                               const SDL_Rect& output)
{
    picture.spill_vertices.clear();
    picture.spills.clear();
    picture.spill_reach = {};
    convert_vertices(data, list, picture.spill_vertices);
    const SDL_Rect& area = picture.area;
    const std::span<const SDL_Vertex> vertices = picture.spill_vertices;
    std::vector<Spill>& spills = picture.spills;
    bool reached = false;
    for (const ImDrawCmd& command : list.CmdBuffer) {
        const SDL_Rect clip = clip_of(data, command);
        SDL_Rect shown{};
        if (command.ElemCount < 3 || !SDL_GetRectIntersection(&clip, &output, &shown) ||
            contains(area, shown))
            continue;
        const std::span<const ImDrawIdx> indices(list.IdxBuffer.Data + command.IdxOffset,
                                                 command.ElemCount - command.ElemCount % 3);
        const std::span<const SDL_Vertex> corners = vertices.subspan(command.VtxOffset);
        Spill spill{clip, command.GetTexID(), command.VtxOffset, {}};
        std::size_t run = 0;
        bool reaches_out = false;
        const auto close_run = [&](std::size_t end) {
            if (!reaches_out)
                return;
            const std::span<const ImDrawIdx> kept = indices.subspan(run, end - run);
            if (!spill.indices.empty() && joined(std::span(spill.indices).last(3), kept.first(3))) {
                spills.push_back(std::move(spill));
                spill = {clip, command.GetTexID(), command.VtxOffset, {}};
            }
            spill.indices.insert(spill.indices.end(), kept.begin(), kept.end());
            for (std::size_t at = 0; at < kept.size(); at += 3) {
                const SDL_Rect reach = reach_of(corners, kept.subspan(at, 3));
                if (SDL_RectEmpty(&spill.reach))
                    spill.reach = reach;
                else
                    SDL_GetRectUnion(&spill.reach, &reach, &spill.reach);
            }
        };
        for (std::size_t at = 0; at < indices.size(); at += 3) {
            const std::span<const ImDrawIdx> triangle = indices.subspan(at, 3);
            if (at > 0 && !joined(indices.subspan(at - 3, 3), triangle)) {
                close_run(at);
                run = at;
                reaches_out = false;
            }
            const SDL_Rect reach = reach_of(corners, triangle);
            if (contains(area, reach))
                continue;
            reaches_out = true;
            SDL_Rect shown_reach{};
            if (!SDL_GetRectIntersection(&reach, &shown, &shown_reach))
                continue;
            if (reached)
                SDL_GetRectUnion(&picture.spill_reach, &shown_reach, &picture.spill_reach);
            else
                picture.spill_reach = shown_reach;
            reached = true;
        }
        close_run(indices.size());
        if (!spill.indices.empty())
            spills.push_back(std::move(spill));
    }
}

namespace {

/// Copies a part of the target from a picture of its area.
void copy_part(SDL_Renderer* renderer, SDL_Texture* texture, const Rect& area, const Rect& part)
{
    const SDL_FRect from = float_rect_of({part.x - area.x, part.y - area.y, part.w, part.h});
    const SDL_FRect to = float_rect_of(part);
    SDL_RenderTexture(renderer, texture, &from, &to);
}

bool meet(const SDL_Rect& rect, const Rect& other)
{
    const SDL_Rect sdl_other{other.x, other.y, other.w, other.h};
    return SDL_HasRectIntersection(&rect, &sdl_other);
}

}  // namespace

std::vector<Rect> ListPictures::copy_picture(const Picture& picture, SDL_Renderer* renderer,
                                             WindowCopies* copies, std::uint64_t answered_for)
{
    const Rect area = rect_of(picture.area);
    if (!copies) {
        const SDL_FRect place = float_rect_of(area);
        SDL_RenderTexture(renderer, picture.texture.get(), nullptr, &place);
        return {area};
    }
    std::vector<Rect> copied = picture_rows_to_copy(*copies, picture.number, area, answered_for);
    for (const Rect& rows : copied)
        copy_part(renderer, picture.texture.get(), area, rows);
    return copied;
}

void ListPictures::paint_spills(const Picture& picture, SDL_Renderer* renderer,
                                std::span<const SDL_Rect> limits)
{
    const std::span<const SDL_Vertex> vertices = picture.spill_vertices;
    for (const Spill& spill : picture.spills) {
        for (const SDL_Rect& limit : limits) {
            SDL_Rect clip{};
            // The renderer would go over every pixel of a triangle that the clip leaves nothing of.
            if (!SDL_GetRectIntersection(&spill.clip, &limit, &clip) ||
                !SDL_HasRectIntersection(&clip, &spill.reach))
                continue;
            SDL_SetRenderClipRect(renderer, &clip);
            draw_triangles(renderer, static_cast<SDL_Texture*>(spill.texture),
                           vertices.subspan(spill.vertex_offset), spill.indices);
        }
    }
}

namespace {

void fill_exactly(SDL_Renderer* renderer, const SDL_Rect& area, ImU32 color)
{
    const auto channel = [color](int shift) { return static_cast<Uint8>((color >> shift) & 0xFF); };
    const SDL_FRect rect{static_cast<float>(area.x), static_cast<float>(area.y), static_cast<float>(area.w),
                         static_cast<float>(area.h)};
    SDL_SetRenderClipRect(renderer, nullptr);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer, channel(IM_COL32_R_SHIFT), channel(IM_COL32_G_SHIFT),
                           channel(IM_COL32_B_SHIFT), channel(IM_COL32_A_SHIFT));
    SDL_RenderFillRect(renderer, &rect);
}

}  // namespace

void paint_list(const ImDrawData& data, const ImDrawList& list, SDL_Renderer* renderer)
{
    SDL_Rect output{};
    SDL_GetCurrentRenderOutputSize(renderer, &output.w, &output.h);
    std::vector<SDL_Vertex> vertices;
    convert_vertices(data, list, vertices);
    paint_commands({data, list, renderer, vertices}, {&output, 1});
}

std::optional<SDL_Rect> drawn_area(const ImDrawData& data, const ImDrawList& list, const SDL_Rect& output)
{
    std::optional<SDL_Rect> clips;
    for (const ImDrawCmd& command : list.CmdBuffer) {
        if (command.UserCallback && command.UserCallback != ImDrawCallback_ResetRenderState)
            return output;
        const SDL_Rect whole_clip = clip_of(data, command);
        SDL_Rect clip{};
        if (command.UserCallback || command.ElemCount == 0 ||
            !SDL_GetRectIntersection(&whole_clip, &output, &clip))
            continue;
        if (clips)
            SDL_GetRectUnion(&*clips, &clip, &*clips);
        else
            clips = clip;
    }
    if (!clips || list.VtxBuffer.empty())
        return clips;
    // A clip is often the whole window, where the triangles keep to the list's own window.
    ImVec2 low = list.VtxBuffer[0].pos;
    ImVec2 high = low;
    for (const ImDrawVert& vertex : list.VtxBuffer) {
        low = {std::min(low.x, vertex.pos.x), std::min(low.y, vertex.pos.y)};
        high = {std::max(high.x, vertex.pos.x), std::max(high.y, vertex.pos.y)};
    }
    const ImVec2 corner = pixel_position(data, low);
    const ImVec2 far_corner = pixel_position(data, high);
    const int left = static_cast<int>(std::floor(corner.x));
    const int top = static_cast<int>(std::floor(corner.y));
    const SDL_Rect vertices{left, top, static_cast<int>(std::ceil(far_corner.x)) - left + 1,
                            static_cast<int>(std::ceil(far_corner.y)) - top + 1};
    SDL_Rect area{};
    if (!SDL_GetRectIntersection(&*clips, &vertices, &area))
        return std::nullopt;
    return area;
}

std::vector<ListPictures::Command> ListPictures::commands_of(const ImDrawData& data, const ImDrawList& list)
{
    std::vector<Command> commands;
    commands.reserve(static_cast<std::size_t>(list.CmdBuffer.Size));
    for (const ImDrawCmd& command : list.CmdBuffer) {
        auto* texture = static_cast<SDL_Texture*>(command.GetTexID());
        commands.push_back({clip_of(data, command), command.GetTexID(),
                            texture ? SDL_GetTextureProperties(texture) : 0, command.VtxOffset,
                            command.IdxOffset, command.ElemCount});
    }
    return commands;
}

bool ListPictures::Command::operator==(const Command& other) const
{
    return SDL_RectsEqual(&clip, &other.clip) && texture == other.texture &&
           texture_identity == other.texture_identity && vertex_offset == other.vertex_offset &&
           index_offset == other.index_offset && elements == other.elements;
}

std::optional<SDL_Rect> ListPictures::cover(const ImDrawData& data, const ImDrawList& list,
                                            SDL_Renderer* renderer)
{
    const std::optional<Placement> found = picture_placement(data, list, renderer);
    return found ? std::optional(found->area) : std::nullopt;
}

namespace {

std::string_view name_of(const ImDrawList& list)
{
    return list._OwnerName ? list._OwnerName : "";
}

}  // namespace

std::uint64_t ListPictures::spills_to_answer_for(std::string_view name, const Picture& picture,
                                                 const WindowCopies* copies, const ImDrawList* next) const
{
    if (!copies || !next)
        return 0;
    const auto found = pictures_.find(name_of(*next));
    if (found == pictures_.end())
        return 0;
    const Picture& after = found->second;
    const Held& held = after.held;
    // Its own copies are told under the same number, and must count where they lie on this picture.
    const bool apart = !SDL_HasRectIntersection(&after.area, &picture.area);
    return held.number != 0 && held.under == name && held.frame + 1 == copies->frame && apart ? held.number
                                                                                              : 0;
}

void ListPictures::uncover_held(const Picture& picture, const Previous& before, SDL_Renderer* renderer,
                                WindowCopies* copies)
{
    const Held& held = picture.held;
    if (!copies || held.number == 0 || before.frame != copies->frame || before.answered_for != held.number ||
        before.name != held.under)
        return;
    const auto under = pictures_.find(before.name);
    if (under == pictures_.end())
        return;
    const Picture& below = under->second;
    SDL_Rect part{};
    if (!SDL_GetRectIntersection(&held.rect, &below.area, &part))
        return;
    SDL_SetRenderClipRect(renderer, nullptr);
    copy_part(renderer, below.texture.get(), rect_of(below.area), rect_of(part));
    copies->drawn.push_back({rect_of(part), below.number});
    note_repainted(*copies, rect_of(part));
}

void ListPictures::draw_spills(Picture& picture, Before found, std::vector<SDL_Rect> around,
                               SDL_Renderer* renderer, WindowCopies* copies)
{
    const Previous& before = found.list;
    const bool adjacent = found.adjacent;
    // The part on the picture of the list right before this one.
    const auto under = adjacent ? pictures_.find(before.name) : pictures_.end();
    SDL_Rect on_under{};
    if (under != pictures_.end()) {
        std::vector<SDL_Rect> parts;
        for (const SDL_Rect& part : around)
            if (SDL_Rect both{}; SDL_GetRectIntersection(&part, &under->second.area, &both) &&
                                 SDL_GetRectIntersection(&both, &picture.spill_reach, &both))
                parts.push_back(both);
        if (parts.size() == 1) {
            on_under = parts.front();
            around = outside(around, under->second.area);
        }
    }
    Held& held = picture.held;
    const bool shows =
        !SDL_RectEmpty(&on_under) && copies->kept && before.answered_for == held.number &&
        held.number == picture.number && held.under == before.name && held.frame + 1 == copies->frame &&
        SDL_RectsEqual(&held.rect, &on_under) &&
        std::ranges::none_of(before.copied, [&](const Rect& rows) { return meet(on_under, rows); });
    if (!shows) {
        uncover_held(picture, before, renderer, copies);
        if (!SDL_RectEmpty(&on_under)) {
            paint_spills(picture, renderer, {&on_under, 1});
            if (copies)
                note_repainted(*copies, rect_of(on_under));
        }
    }
    held = {};
    if (!SDL_RectEmpty(&on_under)) {
        held = {before.name, on_under, picture.number, copies->frame};
        copies->drawn.push_back({rect_of(on_under), picture.number});
    }
    paint_spills(picture, renderer, around);
    // The spills are drawn only around the picture, never on it.
    for (const SDL_Rect& part : around)
        if (SDL_Rect reached{}; copies && SDL_GetRectIntersection(&picture.spill_reach, &part, &reached))
            note_drawn(*copies, rect_of(reached));
}

bool ListPictures::draw(const ImDrawData& data, const ImDrawList& list, SDL_Renderer* renderer, int frame,
                        WindowCopies* copies, ListNeighbours neighbours)
{
    let_go_of_unused(frame);
    const std::string_view name = name_of(list);
    const Previous before = std::exchange(previous_, {});
    // Only a list drawn right before this one in the same pass, with nothing told between them, counts.
    const bool adjacent =
        copies && before.frame == copies->frame && before.told == copies->drawn.size() && before.next == name;
    const std::optional<Placement> placement = picture_placement(data, list, renderer);
    if (!placement) {
        if (const auto found = pictures_.find(name); found != pictures_.end()) {
            uncover_held(found->second, before, renderer, copies);
            pictures_.erase(found);
        }
        return false;
    }
    auto found = pictures_.find(name);
    if (found == pictures_.end())
        found = pictures_.emplace(std::string(name), Picture{}).first;
    Picture& picture = found->second;
    picture.frame = frame;
    const std::vector<Command> commands = commands_of(data, list);
    const SDL_Rect& area = placement->area;
    const bool same_output = SDL_RectsEqual(&picture.output, &placement->output);
    const bool same_target = picture.renderer == renderer && same_output;
    if (!(same_target && shows(picture, data, list, area, commands))) {
        const std::vector<SDL_Rect> parts = parts_to_paint(picture, same_target, data, list, area, commands);
        if (!paint(picture, data, list, renderer, area, parts)) {
            uncover_held(picture, before, renderer, copies);
            pictures_.erase(found);
            // The area is still covered whole, as `cover` said it would be, before the list is drawn on it.
            fill_exactly(renderer, area, placement->fill);
            if (copies)
                note_repainted(*copies, rect_of(area));
            return false;
        }
        picture.commands = commands;
        picture.output = placement->output;
        picture.number = new_picture_number();
        if (placement->spills) {
            find_spills(picture, data, list, placement->output);
        } else {
            picture.spill_vertices.clear();
            picture.spills.clear();
        }
    }
    SDL_SetRenderClipRect(renderer, nullptr);
    const std::uint64_t answered_for = spills_to_answer_for(name, picture, copies, neighbours.next);
    std::vector<Rect> copied = copy_picture(picture, renderer, copies, answered_for);
    if (picture.spills.empty()) {
        uncover_held(picture, before, renderer, copies);
        picture.held = {};
    } else {
        // What a list drawn later paints over whole would hide the spills there.
        std::vector<SDL_Rect> around = surroundings(area, placement->output);
        for (const SDL_Rect& cover : neighbours.covered_later)
            around = outside(around, cover);
        if (copies)
            draw_spills(picture, {before, adjacent}, std::move(around), renderer, copies);
        else
            paint_spills(picture, renderer, around);
    }
    if (copies && neighbours.next)
        previous_ = {std::string(name),    std::string(name_of(*neighbours.next)),
                     answered_for,         std::move(copied),
                     copies->drawn.size(), copies->frame};
    return true;
}

bool ListPictures::shows(const Picture& picture, const ImDrawData& data, const ImDrawList& list,
                         const SDL_Rect& area, const std::vector<Command>& commands)
{
    return SDL_RectsEqual(&picture.area, &area) && picture.display_pos.x == data.DisplayPos.x &&
           picture.display_pos.y == data.DisplayPos.y && picture.scale.x == data.FramebufferScale.x &&
           picture.scale.y == data.FramebufferScale.y && picture.commands == commands &&
           same_items(picture.vertices, list.VtxBuffer) && same_items(picture.indices, list.IdxBuffer);
}

std::vector<SDL_Rect> ListPictures::parts_to_paint(const Picture& picture, bool same_target,
                                                   const ImDrawData& data, const ImDrawList& list,
                                                   const SDL_Rect& area, const std::vector<Command>& commands)
{
    if (!same_target || !picture.texture || !SDL_RectsEqual(&picture.area, &area) ||
        picture.display_pos.x != data.DisplayPos.x || picture.display_pos.y != data.DisplayPos.y ||
        picture.scale.x != data.FramebufferScale.x || picture.scale.y != data.FramebufferScale.y)
        return {area};
    const Triangles<Command> before(picture.commands, picture.vertices, picture.indices);
    const Triangles<Command> now(commands,
                                 {list.VtxBuffer.Data, static_cast<std::size_t>(list.VtxBuffer.Size)},
                                 {list.IdxBuffer.Data, static_cast<std::size_t>(list.IdxBuffer.Size)});
    const std::vector<SDL_Rect> reaches = differing_reaches(before, now, data);
    if (reaches.empty())
        return {};
    std::vector<SDL_Rect> parts;
    for (const SDL_Rect& reach : uncut(sampler_reaches(now, data), gathered(reaches)))
        if (SDL_Rect part{}; SDL_GetRectIntersection(&reach, &area, &part))
            parts.push_back(part);
    return parts;
}

bool ListPictures::paint(Picture& picture, const ImDrawData& data, const ImDrawList& list,
                         SDL_Renderer* renderer, const SDL_Rect& area, std::span<const SDL_Rect> parts)
{
    if (picture.renderer != renderer || picture.area.w != area.w || picture.area.h != area.h) {
        picture.texture = make_drawing_texture(renderer, area.w, area.h);
        if (!picture.texture)
            return false;
        picture.renderer = renderer;
    }
    if (!parts.empty()) {
        SDL_Rect output{};
        SDL_GetCurrentRenderOutputSize(renderer, &output.w, &output.h);
        SDL_Texture* target = SDL_GetRenderTarget(renderer);
        if (!SDL_SetRenderTarget(renderer, picture.texture.get()))
            return false;
        // The view is moved rather than the vertices: SDL moves it after it has rounded them to whole
        // pixels.
        const SDL_Rect view{-area.x, -area.y, output.w, output.h};
        SDL_SetRenderViewport(renderer, &view);
        std::vector<SDL_Vertex> vertices;
        convert_vertices(data, list, vertices);
        paint_commands({data, list, renderer, vertices}, parts);
        SDL_SetRenderClipRect(renderer, nullptr);
        SDL_SetRenderViewport(renderer, nullptr);
        SDL_SetRenderTarget(renderer, target);
    }
    picture.area = area;
    picture.display_pos = data.DisplayPos;
    picture.scale = data.FramebufferScale;
    picture.vertices.assign(list.VtxBuffer.begin(), list.VtxBuffer.end());
    picture.indices.assign(list.IdxBuffer.begin(), list.IdxBuffer.end());
    return true;
}

void ListPictures::let_go_of_unused(int frame)
{
    if (frame == swept_frame_)
        return;
    swept_frame_ = frame;
    std::erase_if(pictures_, [frame](const auto& entry) { return entry.second.frame < frame - 1; });
}

}  // namespace quorvel::imgui_sdl3
