#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <unordered_map>

#include <SDL3/SDL_rect.h>
#include <SDL3/SDL_render.h>
#include <imgui.h>

#include "typeset/sdl_handles.h"
#include "ui/core/draw_list_geometry.h"

// The chrome's glyphs are kept at twice their width in the font atlas, and SDL's software renderer draws
// each one that it is given from there by shrinking it into a surface made for it, then blending that.
namespace quorvel::imgui_sdl3 {

/// Each glyph of the font atlas shrunk as the software renderer shrinks it, kept in a texture of its own,
/// so that a glyph drawn again is blended from there as the renderer would blend what it shrank.
class GlyphCopies {
public:
    /// Draws the triangles as `submit` would have the renderer draw them all, each rectangle of the atlas
    /// that lies wholly within `clip` copied from its glyph's own texture. `submit` draws a run of the
    /// triangles as they are.
    template <typename Submit>
    void draw(SDL_Renderer* renderer, SDL_Texture* atlas, std::span<const SDL_Vertex> vertices,
              std::span<const ImDrawIdx> indices, const SDL_Rect& clip, Submit&& submit);

    /// How many glyphs are kept.
    std::size_t size() const { return kept_.size(); }

private:
    /// A glyph's rectangle in the atlas and its size on the target, in whole pixels.
    struct Key {
        int from_x = 0;
        int from_y = 0;
        int from_w = 0;
        int from_h = 0;
        int width = 0;
        int height = 0;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const;
    };

    /// Lets go of the glyphs of another renderer or atlas.
    void use(SDL_Renderer* renderer, SDL_Texture* atlas);
    /// The atlas's rectangle of the two triangles at `at`, when they are one that the renderer would copy
    /// shrunk, and where it goes.
    bool rectangle_at(std::span<const SDL_Vertex> vertices, std::span<const ImDrawIdx> indices,
                      std::size_t at, const SDL_Rect& clip, Key& key, SDL_FRect& onto) const;
    /// Whether the renderer draws the triangles where their vertices say, unscaled, or moved by whole pixels.
    static bool drawn_as_given(SDL_Renderer* renderer);
    /// The glyph's own texture, shrunk from the atlas when it is first asked for; null when none can be.
    SDL_Texture* copy_of(SDL_Renderer* renderer, SDL_Texture* atlas, const Key& key);

    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* atlas_ = nullptr;
    float atlas_width_ = 0;
    float atlas_height_ = 0;
    std::unordered_map<Key, TextureHandle, KeyHash> kept_;
};

template <typename Submit>
void GlyphCopies::draw(SDL_Renderer* renderer, SDL_Texture* atlas, std::span<const SDL_Vertex> vertices,
                       std::span<const ImDrawIdx> indices, const SDL_Rect& clip, Submit&& submit)
{
    std::size_t run = 0;
    Key key;
    SDL_FRect onto{};
    if (!drawn_as_given(renderer)) {
        submit(indices);
        return;
    }
    use(renderer, atlas);
    for (std::size_t at = 0; at + 6 <= indices.size();) {
        // The renderer takes two triangles for a rectangle only where the first is not the second of a
        // pair that it began before.
        const bool paired = at > run && joined(indices.subspan(at - 3, 3), indices.subspan(at, 3));
        SDL_Texture* copy = !paired && rectangle_at(vertices, indices, at, clip, key, onto)
                                ? copy_of(renderer, atlas, key)
                                : nullptr;
        if (!copy) {
            at += 3;
            continue;
        }
        if (at > run)
            submit(indices.subspan(run, at - run));
        const SDL_FColor& color = vertices[indices[at]].color;
        SDL_SetTextureColorModFloat(copy, color.r, color.g, color.b);
        SDL_SetTextureAlphaModFloat(copy, color.a);
        const SDL_FRect whole{0, 0, static_cast<float>(key.width), static_cast<float>(key.height)};
        SDL_RenderTexture(renderer, copy, &whole, &onto);
        at += 6;
        run = at;
    }
    if (run < indices.size())
        submit(indices.subspan(run));
}

}  // namespace quorvel::imgui_sdl3
