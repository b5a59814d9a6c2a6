#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

#include <SDL3/SDL_rect.h>
#include <SDL3/SDL_render.h>
#include <imgui.h>

#include "layout/drawing/canvas.h"
#include "typeset/sdl_handles.h"
#include "ui/core/draw_list_geometry.h"
#include "ui/core/glyph_blend.h"

// The chrome's glyphs are kept at twice their width in the font atlas, and SDL's software renderer draws
// each one that it is given from there by shrinking it into a surface made for it, then blending that.
namespace quorvel::imgui_sdl3 {

/// Each glyph of the font atlas shrunk as the software renderer shrinks it, kept in a texture of its own,
/// so that a glyph drawn again is blended from there as the renderer would blend what it shrank. Where the
/// renderer draws into its window, a glyph is blended there directly, from its pixels kept tinted in each
/// colour it is drawn in, by the renderer's own arithmetic: the renderer's blit tints and premultiplies
/// every pixel again at every glyph.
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
    /// A glyph's pixels tinted in one colour, as `tinted_for_blend` makes them.
    struct Tinted {
        TintBytes tint;
        std::vector<std::uint32_t> pixels;
    };
    /// A glyph shrunk: its texture, and its ARGB8888 pixels where they could be read, with their tints.
    struct Kept {
        TextureHandle texture;
        std::vector<std::uint32_t> pixels;
        std::vector<Tinted> tints;
    };
    /// The glyph's pixels in `tint`, kept for the first few tints it is drawn in.
    const std::vector<std::uint32_t>& tinted(Kept& glyph, TintBytes tint);
    /// Lets go of the glyphs of another renderer or atlas.
    void use(SDL_Renderer* renderer, SDL_Texture* atlas);
    /// The atlas's rectangle of the two triangles at `at`, when they are one that the renderer would copy
    /// shrunk, and where it goes.
    bool rectangle_at(std::span<const SDL_Vertex> vertices, std::span<const ImDrawIdx> indices,
                      std::size_t at, const SDL_Rect& clip, Key& key, SDL_FRect& onto) const;
    /// Whether the renderer draws the triangles where their vertices say, unscaled, or moved by whole pixels.
    static bool drawn_as_given(SDL_Renderer* renderer);
    /// The glyph, shrunk from the atlas when it is first asked for; null when it cannot be.
    Kept* copy_of(SDL_Renderer* renderer, SDL_Texture* atlas, const Key& key);
    /// The window's surface where the renderer draws straight into it in the format whose blit
    /// `blend_tinted` follows.
    static std::optional<RenderedWindow> window_of(SDL_Renderer* renderer);
    /// Draws a glyph kept at `onto` in `color`: blended into the window where `window` is given and the
    /// renderer would blend it by the arithmetic followed here, else copied by the renderer. Before a
    /// glyph is blended, what the renderer queued is drawn, where `queued` says it may have queued any.
    void draw_copy(SDL_Renderer* renderer, Kept& glyph, const Key& key, const SDL_FRect& onto,
                   const SDL_FColor& color, const RenderedWindow* window, bool& queued);

    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* atlas_ = nullptr;
    float atlas_width_ = 0;
    float atlas_height_ = 0;
    std::unordered_map<Key, Kept, KeyHash> kept_;
    /// A glyph tinted in one more colour than it keeps.
    std::vector<std::uint32_t> tinted_once_;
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
    const std::optional<RenderedWindow> window = window_of(renderer);
    const RenderedWindow* const direct = window ? &*window : nullptr;
    // Whatever was drawn before these may still wait in the renderer's queue.
    bool queued = true;
    for (std::size_t at = 0; at + 6 <= indices.size();) {
        // The renderer takes two triangles for a rectangle only where the first is not the second of a
        // pair that it began before.
        const bool paired = at > run && joined(indices.subspan(at - 3, 3), indices.subspan(at, 3));
        Kept* copy = !paired && rectangle_at(vertices, indices, at, clip, key, onto)
                         ? copy_of(renderer, atlas, key)
                         : nullptr;
        if (!copy) {
            at += 3;
            continue;
        }
        if (at > run) {
            submit(indices.subspan(run, at - run));
            queued = true;
        }
        draw_copy(renderer, *copy, key, onto, vertices[indices[at]].color, direct, queued);
        at += 6;
        run = at;
    }
    if (run < indices.size())
        submit(indices.subspan(run));
}

}  // namespace quorvel::imgui_sdl3
