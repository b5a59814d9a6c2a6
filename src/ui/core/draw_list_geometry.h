#pragma once

#include <span>
#include <vector>

#include <SDL3/SDL_rect.h>
#include <SDL3/SDL_render.h>
#include <imgui.h>

// The pixels of ImGui's draw lists, as SDL's renderer lays them on a target: what the drawing of a list
// and the finding of what changed in it both measure.
namespace quorvel::imgui_sdl3 {

/// A point of the list, in the target's pixels.
ImVec2 pixel_position(const ImDrawData& data, ImVec2 position);

/// The list's vertices in the target's pixels, as SDL draws them.
void convert_vertices(const ImDrawData& data, const ImDrawList& list, std::vector<SDL_Vertex>& vertices);

/// A command's clip, in the target's pixels, rounded out to whole ones.
SDL_Rect clip_of(const ImDrawData& data, const ImDrawCmd& command);

/// The pixels that a triangle may touch, with one to spare around them for SDL's rounding.
SDL_Rect reach_of(std::span<const SDL_Vertex> vertices, std::span<const ImDrawIdx> triangle);

/// Whether SDL's software renderer may draw two neighbouring triangles as one rectangle, which it asks of
/// those that share two corners. Between triangles that it can't, a command may be cut without changing
/// how either is drawn.
bool joined(std::span<const ImDrawIdx> before, std::span<const ImDrawIdx> after);

/// Whether `inner` lies wholly within `outer`.
bool contains(const SDL_Rect& outer, const SDL_Rect& inner);

/// The parts of `rects` that lie outside `cut`.
std::vector<SDL_Rect> outside(const std::vector<SDL_Rect>& rects, const SDL_Rect& cut);

}  // namespace quorvel::imgui_sdl3
