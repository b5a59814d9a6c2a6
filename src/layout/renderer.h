#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "foundation/rect.h"
#include "foundation/rgba.h"
#include "layout/caret_geometry.h"
#include "layout/drawing/screen_copy.h"
#include "layout/highlight_rects.h"
#include "layout/layout_result.h"

struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Window;

namespace quorvel {

class Font;
class ImageCache;
class TranslucentTiles;

/// One translucent layer of highlighting, between the backgrounds and the text.
struct SelectionWash {
    std::vector<SelRect> rects{};
    Rgba color{};
};

/// What a view adds to its layout. The washes are drawn in this order.
struct Highlights {
    SelectionWash author_marks{};
    SelectionWash find_matches{};
    SelectionWash spoken_passage{};
    SelectionWash spoken_part{};  ///< Of that passage, so far.
    SelectionWash selection{};
    /// For each glyph, whether it is of a visited link. Glyphs beyond its end are not.
    std::span<const std::uint8_t> visited{};
};

/// Draws on the current render target, and only what meets its clip rectangle. `scroll` is taken from every
/// document y and `x_offset` added to every x.
class Renderer {
public:
    /// Without an image cache, pictures are left out.
    Renderer(SDL_Renderer* sdl, FontSet& fonts, ImageCache* images);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    /// Sets the style, which the caller keeps alive and may change in place; null for the default.
    void set_style(const DocStyle* style) { style_ = style ? style : &default_style(); }
    const DocStyle& style() const { return *style_; }
    Rgba selection_color() const { return style_->selection; }

    /// How the parts of a frame go to the screen.
    enum class Sending {
        /// Only the rows of them that look otherwise than the screen shows, which ends the frame.
        WhatChanged,
        /// The same, as the first of a frame's sends, whose rows the frame's end takes in: what looks as the
        /// screen shows it costs the screen no request before the frame's end.
        First,
    };

    /// What the presents of the latest frame sent to the screen.
    struct Sent {
        bool whole = false;
        std::vector<Rect> parts;
        /// When the first send of them returned; none while nothing has gone.
        std::optional<std::chrono::steady_clock::time_point> first_at;
        std::size_t first_parts = 0;  ///< How many of `parts` the first send took.
    };

    void clear(Rgba color);
    /// Shows the frame: all of it, or only the parts given, where the renderer draws into the window's own
    /// pixels and the window keeps them from frame to frame.
    void present(const std::optional<std::vector<Rect>>& parts = std::nullopt,
                 Sending sending = Sending::WhatChanged);
    const Sent& sent() const { return sent_; }

    /// Fills an area with the page, and with the desk around it if the style has one.
    void draw_backdrop(const LayoutResult& layout, const SDL_Rect& area, double scroll, float x_offset);

    /// Draws all of a layout but its backdrop.
    void draw(const LayoutResult& layout, double scroll, float x_offset, const Highlights& highlights = {});

    void draw_selection(std::span<const SelRect> rects, float x_offset, Rgba color);
    void draw_selection(std::span<const SelRect> rects, float x_offset);
    /// Fills an area of the target, blending a translucent colour as the washes are, and leaves blending
    /// switched off.
    void fill(const Rect& area, Rgba color);

    /// Answers the pixels it painted, which reach a little below the baseline; none for an invalid caret.
    Rect draw_caret(const CaretScreenPos& caret, float x_offset);

    /// Draws one line of text, always opaque. Bytes that are not UTF-8 are left out.
    void draw_text(const Font& font, float x, float baseline, std::string_view utf8, Rgba color);

    /// The extents of the fonts in which a layout is drawn.
    std::vector<GlyphExtent> glyph_extents(const LayoutResult& layout) const;

private:
    FontSet& fonts_of(const LayoutResult& layout) const { return layout.fonts ? *layout.fonts : fonts_; }
    void send(SDL_Window* window, const std::vector<Rect>& parts);
    void present_whole();
    void note_sent_now();

    SDL_Renderer* sdl_;
    FontSet& fonts_;
    ImageCache* images_;
    const DocStyle* style_ = &default_style();
    std::unique_ptr<TranslucentTiles> tiles_;
    /// Whether the renderer draws into the window's own pixels, which the screen is sent from.
    bool draws_into_window_ = false;
    ScreenCopy screen_;
    std::vector<Rect> unchecked_;  ///< Sent as painted in this frame, and not yet taken in.
    Sent sent_;
    bool frame_ended_ = true;  ///< Whether the latest present ended a frame.
};

}  // namespace quorvel
