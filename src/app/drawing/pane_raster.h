#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "document/caret.h"
#include "foundation/rect.h"
#include "typeset/sdl_handles.h"

namespace quorvel::app {

/// The sentence being read aloud in a view. Both are empty when there is none.
struct SpeechPaint {
    Selection rest;
    Selection read;

    bool operator==(const SpeechPaint&) const = default;
};

/// All that the picture of a view's document is drawn from, but for the scroll offset: the layout, and the
/// highlights over it, which are drawn from this alone and from the caches that it names by their
/// generations. Whatever a picture shows is named here, so that a picture whose key holds shows it still.
struct RasterKey {
    std::uint64_t layout = 0;
    Selection selection;
    SpeechPaint speech;
    bool find_current = false;
    std::uint64_t find_hits = 0;
    std::uint64_t author_ranges = 0;
    std::uint64_t visited_links = 0;

    bool operator==(const RasterKey&) const = default;
};

/// What a picture was painted with, or is to be: the view's content and its scroll offset.
struct PictureStamp {
    RasterKey key;
    double scroll = 0;

    bool operator==(const PictureStamp&) const = default;
};

/// A picture that the window shows before the picture itself is painted: where the window holds it, from the
/// frame that painted it there on, the picture takes the window's pixels but where anything drew over them.
struct LatePicture {
    PictureStamp stamp;
    Rect area;                   ///< Where the window holds it.
    std::uint64_t frame = 0;     ///< The frame of the window's copies that painted it there.
    std::size_t drawn_from = 0;  ///< How much that frame had drawn by then.
    /// What the picture took from the window as soon as it was painted there, where the windows that float
    /// over the view were then to draw; in the picture's own place.
    Rect taken;
};

/// Where the page painted ahead differs from the picture whose place it would take, as that picture was
/// when the page was painted.
struct PageDifference {
    PictureStamp picture;
    std::vector<Rect> parts;  ///< In the pictures' own place.
};

/// The offscreen picture of a view, and what it shows.
struct PaneRaster {
    TextureHandle texture;
    /// Takes the picture when it is scrolled, as none can be copied onto itself; made at the first scroll.
    TextureHandle spare;
    int w = 0;
    int h = 0;
    bool valid = false;
    RasterKey key;
    double scroll = 0;
    /// Set while the window shows what the picture is yet to be painted with.
    std::optional<LatePicture> late;
    /// The lines between pages that the window shows over the picture.
    std::vector<Rect> gutters;
    /// Set while the spare holds the page that a page key would show next, painted while nothing happened.
    std::optional<PictureStamp> ahead;
    /// Set with `ahead` where the window keeps its pixels: a page key that finds the picture as it was then
    /// copies the page into the window, and sends it, only where the two differ.
    std::optional<PageDifference> ahead_differs;
};

}  // namespace quorvel::app
