#pragma once

#include <span>
#include <vector>

#include <SDL3/SDL_rect.h>
#include <SDL3/SDL_render.h>
#include <imgui.h>

// The triangles of ImGui's draw lists laid on a target by SDL's renderer: under the software renderer, the
// fills, the opaque fans and the shrunk glyphs drawn as what they are, for less than SDL's own triangles.
namespace quorvel::imgui_sdl3 {

/// Draws the triangles in their texture; with `clip`, only those that may draw within it. Under SDL's
/// software renderer, a plain triangle of the font atlas is drawn as the fill it is, a fan of one opaque
/// colour as the rectangle it covers and its edges, and a glyph that would be shrunk from the atlas is
/// copied from its own texture, shrunk once.
void draw_triangles(SDL_Renderer* renderer, SDL_Texture* texture, std::span<const SDL_Vertex> vertices,
                    std::span<const ImDrawIdx> indices, const SDL_Rect* clip = nullptr);

/// Draws one command of a list, its vertices given in the target's pixels.
void draw_triangles(SDL_Renderer* renderer, const ImDrawList& list, const ImDrawCmd& command,
                    const std::vector<SDL_Vertex>& vertices, const SDL_Rect* clip = nullptr);

}  // namespace quorvel::imgui_sdl3
