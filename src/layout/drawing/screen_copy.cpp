/*
 * Keeps a packed copy of the pixels last sent to the screen and compares a window with it, row by
 * row, to find what has to be sent again. Taking the whole window sets the size and makes the copy
 * known, after which parts can be compared and then taken in once they have been sent. When the
 * copy is forgotten or the window's size or pixel width changes, every part is answered whole
 * until the whole window is taken again.
 */
#include "layout/drawing/screen_copy.h"

#include <algorithm>
#include <cstring>

namespace quorvel {
namespace {

bool meets(const Rect& a, const Rect& b)
{
    return a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
}

/// The part cut to the window.
Rect inside(const Rect& part, const WindowPixels& window)
{
    // A part from -5 that is 20 wide becomes 0 to 15. One wholly outside gets a width or height of
    // zero instead of a negative one.
    const int left = std::max(part.x, 0);
    const int top = std::max(part.y, 0);
    const int right = std::min(part.right(), window.w);
    const int bottom = std::min(part.bottom(), window.h);
    return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

}  // namespace

bool ScreenCopy::knows(const WindowPixels& window) const
{
    return known_ && window.w == w_ && window.h == h_ && window.pixel == pixel_;
}

std::vector<Rect> ScreenCopy::differing(const WindowPixels& window, std::span<const Rect> parts,
                                        std::span<const Rect> unchecked) const
{
    // With nothing to compare against, the parts go back as they came, not even cut to the window.
    if (!knows(window))
        return {parts.begin(), parts.end()};
    std::vector<Rect> runs;
    for (const Rect& whole : parts) {
        const Rect part = inside(whole, window);
        if (part.w == 0 || part.h == 0)
            continue;
        // Here the copy may be out of date, and a row that seems equal to it could still differ
        // from the screen.
        if (std::ranges::any_of(unchecked, [&](const Rect& sent) { return meets(part, sent); })) {
            runs.push_back(part);
            continue;
        }
        const auto row_bytes = static_cast<std::size_t>(part.w) * static_cast<std::size_t>(pixel_);
        // The copy has no padding between rows, while the window's pitch may be larger, so each
        // side needs its own row offset.
        const std::size_t copy_pitch = static_cast<std::size_t>(w_) * static_cast<std::size_t>(pixel_);
        const std::size_t left = static_cast<std::size_t>(part.x) * static_cast<std::size_t>(pixel_);
        for (int y = part.y; y < part.bottom(); ++y) {
            const std::byte* now =
                window.data + static_cast<std::size_t>(y) * static_cast<std::size_t>(window.pitch) + left;
            const std::byte* shown = pixels_.data() + static_cast<std::size_t>(y) * copy_pitch + left;
            if (std::memcmp(now, shown, row_bytes) == 0)
                continue;
            // A differing row directly below the last run, in the same columns, extends it. If
            // rows 1, 2 and 4 of a part {10, 0, 50, 5} differ, the result is {10, 1, 50, 2} and
            // {10, 4, 50, 1}.
            if (!runs.empty() && runs.back().x == part.x && runs.back().w == part.w &&
                runs.back().bottom() == y)
                ++runs.back().h;
            else
                runs.push_back({part.x, y, part.w, 1});
        }
    }
    return runs;
}

void ScreenCopy::take(const WindowPixels& window, std::span<const Rect> parts)
{
    // Parts alone cannot make an unknown copy known, since the rest of it would still be stale.
    if (!knows(window))
        return;
    const std::size_t copy_pitch = static_cast<std::size_t>(w_) * static_cast<std::size_t>(pixel_);
    for (const Rect& whole : parts) {
        const Rect part = inside(whole, window);
        const std::size_t left = static_cast<std::size_t>(part.x) * static_cast<std::size_t>(pixel_);
        const std::size_t row_bytes = static_cast<std::size_t>(part.w) * static_cast<std::size_t>(pixel_);
        for (int y = part.y; y < part.bottom(); ++y)
            std::memcpy(pixels_.data() + static_cast<std::size_t>(y) * copy_pitch + left,
                        window.data + static_cast<std::size_t>(y) * static_cast<std::size_t>(window.pitch) +
                            left,
                        row_bytes);
    }
}

void ScreenCopy::take_whole(const WindowPixels& window)
{
    w_ = window.w;
    h_ = window.h;
    pixel_ = window.pixel;
    // A window without pixels, or with a pitch too short for its rows, leaves the copy unknown.
    known_ = window.data != nullptr && window.w > 0 && window.h > 0 && window.pixel > 0 &&
             window.pitch >= window.w * window.pixel;
    if (!known_)
        return;
    pixels_.resize(static_cast<std::size_t>(w_) * static_cast<std::size_t>(h_) *
                   static_cast<std::size_t>(pixel_));
    const Rect all{0, 0, w_, h_};
    // This relies on the size and the known flag set above, without which take() would return at
    // once.
    take(window, {&all, 1});
}

void ScreenCopy::forget()
{
    // The pixels are kept but no longer used; only take_whole() can make the copy known again.
    known_ = false;
}

}  // namespace quorvel
