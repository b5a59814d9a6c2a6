#pragma once

#include <cstdint>

namespace quorvel {

/// A colour of four bytes. The default is fully transparent, which styles read as "none".
struct Rgba {
    std::uint8_t r = 0;
    std::uint8_t g = 0;
    std::uint8_t b = 0;
    std::uint8_t a = 0;

    static constexpr std::uint8_t kOpaque = 255;

    constexpr Rgba() = default;
    constexpr Rgba(std::uint8_t red, std::uint8_t green, std::uint8_t blue, std::uint8_t alpha = kOpaque)
        : r(red), g(green), b(blue), a(alpha)
    {
    }

    /// The opaque colour 0xRRGGBB.
    static constexpr Rgba from_rgb(std::uint32_t rgb)
    {
        return {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8),
                static_cast<std::uint8_t>(rgb)};
    }

    /// The colour as 0xRRGGBB, without its alpha.
    constexpr std::uint32_t rgb() const { return static_cast<std::uint32_t>(r << 16 | g << 8 | b); }

    constexpr Rgba with_alpha(std::uint8_t alpha) const { return {r, g, b, alpha}; }

    constexpr bool visible() const { return a != 0; }

    friend constexpr bool operator==(Rgba, Rgba) = default;
};

}  // namespace quorvel
