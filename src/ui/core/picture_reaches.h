#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include <SDL3/SDL_properties.h>
#include <SDL3/SDL_rect.h>
#include <imgui.h>

// Where the triangles of a list drawn from a picture reach: the parts of the picture that a changed list
// paints again, on what the picture showed before.
//
// - `DrawCommand`, `Triangles`: a list's triangles one by one, with what each command's pixels depend on.
// - `differing_reaches`: all that the triangles drawn otherwise than before may touch.
// - `gathered`: those as parts apart from one another, the near ones taken in one box.
// - `sampler_reaches`, `uncut`: the parts grown so that none cuts a glyph.
// - `ListPictures::find_spills`, declared with the pictures, is defined here too: the runs of triangles
//   that reach beyond the picture's area.
namespace quorvel::imgui_sdl3 {

/// What a command's pixels depend on, besides the vertices and indices.
struct DrawCommand {
    SDL_Rect clip{};
    ImTextureID texture = nullptr;
    SDL_PropertiesID texture_identity = 0;  ///< Tells a new texture at an old address.
    unsigned vertex_offset = 0;
    unsigned index_offset = 0;
    unsigned elements = 0;

    bool operator==(const DrawCommand&) const;
};

/// A list's triangles one by one, as they are drawn: each with its command's clip and texture.
class Triangles {
public:
    Triangles(std::span<const DrawCommand> commands, std::span<const ImDrawVert> vertices,
              std::span<const ImDrawIdx> indices);

    std::size_t size() const { return count_; }

    /// Whether the triangle at `at` is drawn as `other`'s at `other_at` is. Their clips may differ where
    /// they cut it alike, as when a bar's clip grows with a wider label beside the triangle.
    bool same(std::size_t at, const Triangles& other, std::size_t other_at, const ImDrawData& data) const;

    /// Whether the triangle samples its texture at more than one place, as a glyph does and a fill does not.
    bool samples(std::size_t at) const;

    /// The pixels over which SDL's software renderer lays the triangle, or the rectangle of it and its
    /// neighbour, within its clip: from the pixel of its least corner to that past its greatest, as it
    /// rounds a rectangle's corner and size toward zero and keeps a triangle within those bounds.
    SDL_Rect laid_over(std::size_t at, const ImDrawData& data) const;

    /// All that the triangle may touch, in the target's pixels, within its clip.
    SDL_Rect reach(std::size_t at, const ImDrawData& data) const;

private:
    struct Found {
        const DrawCommand& command;
        std::size_t first_index;  ///< Of the triangle's first corner.
    };

    Found find(std::size_t at) const;
    const ImDrawVert& vertex(const DrawCommand& command, std::size_t index) const;
    /// All that the triangle of the command whose first corner is at `first` may touch, whatever its clip.
    SDL_Rect unclipped_reach(const DrawCommand& command, std::size_t first, const ImDrawData& data) const;

    std::span<const DrawCommand> commands_;
    std::span<const ImDrawVert> vertices_;
    std::span<const ImDrawIdx> indices_;
    std::vector<std::size_t> firsts_;  ///< The number of each command's first triangle.
    std::size_t count_ = 0;
};

/// All that each of the triangles which `now` draws otherwise than `before` may touch, in either. Those of
/// the longest run that both begin with and of the longest that both end with are drawn alike; between
/// them, so is each that stands as far from the end in both, as the line along a bar's foot does when a
/// tab before it grows. Where nothing else drawn there differs, a pixel under such triangles alone is
/// drawn by the same triangles in the same order.
std::vector<SDL_Rect> differing_reaches(const Triangles& before, const Triangles& now,
                                        const ImDrawData& data);

/// Parts apart from one another that cover all of the reaches, those that lie close taken in the box
/// around them.
std::vector<SDL_Rect> gathered(const std::vector<SDL_Rect>& reaches);

/// What SDL lays each triangle that samples its texture over, which a part must not cut.
std::vector<SDL_Rect> sampler_reaches(const Triangles& triangles, const ImDrawData& data);

/// The parts, grown so that each triangle that samples its texture and that they meet lies whole within
/// one of them; still apart from one another. SDL's software renderer draws such a triangle, or the
/// rectangle of two, from other texels where a clip cuts it, so that a glyph on the edge of a part painted
/// again would differ from one painted whole.
std::vector<SDL_Rect> uncut(const std::vector<SDL_Rect>& samplers, std::vector<SDL_Rect> parts);

}  // namespace quorvel::imgui_sdl3
