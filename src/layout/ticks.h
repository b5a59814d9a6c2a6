#pragma once

namespace quorvel {

/// The grain of the long column that pages are cut from: 2^-16 of a pixel. Whole numbers of ticks below
/// 2^36 pixels add and subtract exactly in a double, in whatever order, so a stretch of the column moved
/// down by a whole number of ticks is cut into pages as it was, moved by as much, to the bit.
inline constexpr double kTicksPerPixel = 65536;

/// The whole number of ticks nearest to `pixels`, below 2^35 pixels either way. The column rounds one for
/// every glyph, so it takes two additions rather than a call: a sum with a number whose last bit is worth
/// one tick keeps no bit below it, ties going to the even tick.
constexpr double to_ticks(double pixels)
{
    constexpr double kRounder = 0x1.8p52 / kTicksPerPixel;
    return pixels + kRounder - kRounder;
}

}  // namespace quorvel
