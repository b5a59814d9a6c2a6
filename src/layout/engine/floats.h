#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "layout/layout_engine.h"

namespace quorvel::flow {

/// Two edges closer than this count as one.
inline constexpr float kHalfPixel = 0.5f;

/// A block that would be narrower than this does not float.
inline constexpr float kMinFloatEm = 6;

/// The room that a floated block takes, the gap to the text included.
struct FloatBox {
    float top = 0;
    float bottom = 0;
    float left = 0;
    float right = 0;
    FloatSide side = FloatSide::Left;

    bool overlaps(Column column) const { return column.x < right && left < column.right(); }
    bool meets(float from, float to) const { return from < bottom && top < to; }
};

/// The floated blocks that text has to keep clear of.
class Floats {
public:
    /// Adds a block, with a gap on the side of the text.
    void add(FloatSide side, Column column, float top, float bottom, float gap);

    std::size_t size() const { return floats_.size(); }

    /// The lowest edge of any float; 0 without one.
    float bottom() const { return floats_.empty() ? 0 : floats_.back().lowest_so_far; }

    bool any_below(float y) const { return !floats_.empty() && bottom() > y; }
    bool any_below(float y, Column column) const;

    /// What the floats leave of a column between two heights.
    Column band(Column column, float top, float bottom) const;

    /// Where the first of the floats ends that narrow such a band.
    std::optional<float> first_end(Column column, float top, float bottom) const;

    /// The y below the floats that a block starting at `y` would run into.
    float clear(Column column, float y) const;

    /// The first y from `y` on at which a new float does not begin inside another.
    float free_top(Column column, float y) const;

    /// Ends the floats added since `size` was `mark`, and answers `y` or their lowest edge.
    float contain(std::size_t mark, float y);

private:
    struct Entry : FloatBox {
        float lowest_so_far = 0;  ///< The lowest bottom of this float and those before it.
    };

    /// The floats without the leading ones that all end at or above `y`.
    std::span<const Entry> reaching_below(float y) const;

    std::vector<Entry> floats_;
};

/// The side that "left" or "right" names; `None` for any other word.
FloatSide side_named(std::string_view word);

/// The widest that a float may be in a column.
inline float max_float_width(Column column)
{
    return 0.45f * column.width;
}

/// Whether a float of this width leaves the text beside it enough room.
inline bool leaves_room_for_text(Column column, float width, float em)
{
    constexpr float kMinTextEm = 10;
    return column.width - width - em >= kMinTextEm * em;
}

/// The part of a column that a float of this width takes.
Column float_column(Column column, FloatSide side, float width);

}  // namespace quorvel::flow
