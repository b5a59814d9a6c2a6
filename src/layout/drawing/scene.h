#pragma once

#include <cstdint>
#include <span>

#include "layout/drawing/canvas.h"
#include "layout/layout_result.h"

// The layers of a drawn layout, from the back to the front.

namespace quorvel {

class ImageCache;

/// The colour of the caret, and of the handle by which a picture is resized.
inline constexpr Rgba kEditingBlue{25, 90, 170};

/// A layout and what it is drawn with.
struct Scene {
    const Canvas& canvas;
    const LayoutResult& layout;
    const DocStyle& style;
    FontSet& fonts;
    ImageCache* images;  ///< May be null.

    /// The style variant under which a node was laid out, else `style`.
    const DocStyle& style_of(NodeId node) const
    {
        const auto variant = layout.node_styles.find(node);
        return variant == layout.node_styles.end() ? style : layout.styles[variant->second - 1];
    }
};

/// The page, and the desk around it, over an area of the target.
void draw_page_and_desk(const Scene& scene, const SDL_Rect& area);

/// The backgrounds and frames of block roles and messages.
void draw_bands(const Scene& scene);

void draw_pictures(const Scene& scene);

/// Header cells, code blocks, the bars beside blocks, and rules.
void draw_block_decorations(const Scene& scene);

/// The patches behind inline code, for the glyphs of these numbers.
void draw_code_backgrounds(const Scene& scene, std::span<const std::uint32_t> numbers);

/// The glyphs of these numbers, with their underlines and strike-throughs.
void draw_glyphs(const Scene& scene, std::span<const std::uint32_t> numbers,
                 std::span<const std::uint8_t> visited);

void draw_formulas(const Scene& scene);

}  // namespace quorvel
