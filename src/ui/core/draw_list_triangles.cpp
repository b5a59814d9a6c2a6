#include "ui/core/draw_list_triangles.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <span>
#include <vector>

#include <SDL3/SDL.h>

#include "ui/core/draw_list_geometry.h"
#include "ui/core/draw_list_pictures.h"

namespace quorvel::imgui_sdl3 {
namespace {

/// Which vertices SDL is given with a run of triangles.
enum class Given {
    All,    ///< The list's, as the run's indices name them.
    Named,  ///< Only those that the run names: SDL looks at every vertex that it is given, and a run of a
            ///< few triangles between glyphs of a long list names few.
};

void submit_triangles(SDL_Renderer* renderer, SDL_Texture* texture, std::span<const SDL_Vertex> vertices,
                      std::span<const ImDrawIdx> indices, Given given = Given::All)
{
    constexpr int kStride = sizeof(SDL_Vertex);
    if (indices.empty())
        return;
    std::vector<ImDrawIdx> rebased;
    if (const auto [lowest, highest] = std::ranges::minmax(indices);
        given == Given::Named && (lowest > 0 || static_cast<std::size_t>(highest) + 1 < vertices.size())) {
        vertices = vertices.subspan(lowest, static_cast<std::size_t>(highest - lowest) + 1);
        rebased.reserve(indices.size());
        for (const ImDrawIdx index : indices)
            rebased.push_back(static_cast<ImDrawIdx>(index - lowest));
        indices = rebased;
    }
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

/// Submits the triangles that may draw within `clip`: the rest draw nothing there, and are left out a run
/// at a time, where SDL draws the triangles on either side of a cut apart, so that those kept are drawn
/// as they would be among all.
void submit_within(SDL_Renderer* renderer, SDL_Texture* texture, std::span<const SDL_Vertex> vertices,
                   std::span<const ImDrawIdx> indices, const SDL_Rect* clip, std::vector<ImDrawIdx>& kept,
                   Given given = Given::All)
{
    if (!clip) {
        submit_triangles(renderer, texture, vertices, indices, given);
        return;
    }
    kept.clear();
    const auto keep = [&](std::span<const ImDrawIdx> run) {
        if (!kept.empty() && joined(std::span(kept).last(3), run.first(3))) {
            submit_triangles(renderer, texture, vertices, kept, given);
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
        submit_triangles(renderer, texture, vertices, kept, given);
}

/// Draws a convex fan of one opaque colour within `clip`: what it covers whole is filled as the rectangle
/// it is, and the triangles are drawn only around it. SDL lays a triangle over every pixel of its box and
/// tests each, and a frame's fan is of long thin triangles across all of it. Opaque, and the polygon
/// covered once by its triangles, the pixels within are the triangles' colour whichever draws them.
void draw_fan(SDL_Renderer* renderer, std::span<const SDL_Vertex> vertices, std::span<const ImDrawIdx> fan,
              const SDL_Rect& clip, std::vector<ImDrawIdx>& kept)
{
    const std::vector<SDL_FPoint> outline = fan_outline(vertices, fan);
    const std::optional<SDL_Rect> covered = covered_within(outline);
    SDL_Rect inside{};
    if (!covered || !SDL_GetRectIntersection(&*covered, &clip, &inside)) {
        submit_within(renderer, nullptr, vertices, fan, &clip, kept);
        return;
    }
    const SDL_FColor& color = vertices[fan[0]].color;
    SDL_SetRenderDrawColorFloat(renderer, color.r, color.g, color.b, color.a);
    const SDL_FRect filled{static_cast<float>(inside.x), static_cast<float>(inside.y),
                           static_cast<float>(inside.w), static_cast<float>(inside.h)};
    SDL_RenderFillRect(renderer, &filled);
    for (const SDL_Rect& around : outside({clip}, inside)) {
        SDL_SetRenderClipRect(renderer, &around);
        submit_within(renderer, nullptr, vertices, fan, &around, kept);
    }
    SDL_SetRenderClipRect(renderer, &clip);
}

/// Draws a run of opaque triangles within `clip`, the convex fans among them as `draw_fan` does. A fan
/// is drawn apart from the triangles around it only where SDL would not join them into a rectangle.
void draw_opaque(SDL_Renderer* renderer, std::span<const SDL_Vertex> vertices, std::span<const ImDrawIdx> run,
                 const SDL_Rect& clip, std::vector<ImDrawIdx>& kept)
{
    // A fan of fewer is a rectangle or so, which SDL fills as fast.
    constexpr std::size_t kFewestInFan = 4;
    std::size_t plain = 0;
    for (std::size_t at = 0; at + 3 <= run.size();) {
        const std::span<const ImDrawIdx> rest = run.subspan(at);
        const std::size_t length = fan_length(vertices, rest);
        const std::size_t end = at + 3 * length;
        const bool apart = (at == 0 || !joined(run.subspan(at - 3, 3), rest.first(3))) &&
                           (end + 3 > run.size() || !joined(run.subspan(end - 3, 3), run.subspan(end, 3)));
        if (length < kFewestInFan || !apart) {
            at += 3;
            continue;
        }
        submit_within(renderer, nullptr, vertices, run.subspan(plain, at - plain), &clip, kept);
        draw_fan(renderer, vertices, run.subspan(at, end - at), clip, kept);
        at = plain = end;
    }
    submit_within(renderer, nullptr, vertices, run.subspan(plain, run.size() / 3 * 3 - plain), &clip, kept);
}

}  // namespace

/// Draws the triangles in their texture; with `clip`, only those that may draw within it. SDL's software
/// renderer draws a plain triangle of the font atlas as the fill it is when it has no texture, and so reads
/// no texel at each of its pixels; one of a single opaque colour it writes straight to the target, where
/// it would blend a copy of all that the triangle spans. Those take most of the time that painting a bar
/// takes, so they are drawn so. A glyph that the renderer would shrink from the atlas is copied from its
/// own texture, shrunk once.
void draw_triangles(SDL_Renderer* renderer, SDL_Texture* texture, std::span<const SDL_Vertex> vertices,
                    std::span<const ImDrawIdx> indices, const SDL_Rect* clip)
{
    std::vector<ImDrawIdx> kept;
    const ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
    if (!texture || texture != atlas.TexID ||
        std::strcmp(SDL_GetRendererName(renderer), SDL_SOFTWARE_RENDERER) != 0) {
        submit_within(renderer, texture, vertices, indices, clip, kept);
        return;
    }
    // The glyphs are kept with the pictures; without them, each is shrunk anew.
    auto* const pictures = static_cast<ListPictures*>(ImGui::GetIO().BackendRendererUserData);
    GlyphCopies* const glyphs = pictures ? &pictures->glyphs() : nullptr;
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
        const std::span<const ImDrawIdx> run = indices.subspan(start, end - start);
        if (shading == Shading::Sampled && clip && glyphs)
            glyphs->draw(renderer, texture, vertices, run, *clip, [&](std::span<const ImDrawIdx> part) {
                submit_within(renderer, texture, vertices, part, clip, kept, Given::Named);
            });
        else if (shading == Shading::Opaque && clip)
            draw_opaque(renderer, vertices, run, *clip, kept);
        else
            submit_within(renderer, shading == Shading::Sampled ? texture : nullptr, vertices, run, clip,
                          kept);
        start = end;
    }
    SDL_SetRenderDrawBlendMode(renderer, blending);
}

void draw_triangles(SDL_Renderer* renderer, const ImDrawList& list, const ImDrawCmd& command,
                    const std::vector<SDL_Vertex>& vertices, const SDL_Rect* clip)
{
    draw_triangles(renderer, static_cast<SDL_Texture*>(command.GetTexID()),
                   std::span(vertices).subspan(command.VtxOffset),
                   {list.IdxBuffer.Data + command.IdxOffset, command.ElemCount}, clip);
}

}  // namespace quorvel::imgui_sdl3
