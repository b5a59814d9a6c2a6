#pragma once

#include <cstddef>
#include <optional>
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

/// The triangles from the first of a run that fan out from its first corner, each from the corner and the
/// last edge of the one before, in one opaque colour. ImGui fills a rounded frame so.
std::size_t fan_length(std::span<const SDL_Vertex> vertices, std::span<const ImDrawIdx> run);

/// The corners of the polygon that a fan of triangles lays over, in order: its first corner, then the far
/// corners of its triangles.
std::vector<SDL_FPoint> fan_outline(std::span<const SDL_Vertex> vertices, std::span<const ImDrawIdx> fan);

/// A rectangle of whole pixels that a convex polygon covers whole: of those as tall as the polygon less
/// a few rows, as a frame's rounded corners leave, the greatest.
std::optional<SDL_Rect> covered_within(std::span<const SDL_FPoint> outline);

}  // namespace quorvel::imgui_sdl3
