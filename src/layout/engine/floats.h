#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "layout/layout_engine.h"

namespace quorvel::flow {

/// Two edges closer than this count as one.
inline constexpr double kHalfPixel = 0.5;

/// A block that would be narrower than this does not double.
inline constexpr double kMinFloatEm = 6;

/// The room that a floated block takes, the gap to the text included.
struct FloatBox {
    double top = 0;
    double bottom = 0;
    double left = 0;
    double right = 0;
    FloatSide side = FloatSide::Left;

    bool overlaps(Column column) const { return column.x < right && left < column.right(); }
    bool meets(double from, double to) const { return from < bottom && top < to; }
};

/// The floated blocks that text has to keep clear of.
class Floats {
public:
    /// Adds a block, with a gap on the side of the text.
    void add(FloatSide side, Column column, double top, double bottom, double gap);

    std::size_t size() const { return floats_.size(); }

    /// The lowest edge of any double; 0 without one.
    double bottom() const { return floats_.empty() ? 0 : floats_.back().lowest_so_far; }

    bool any_below(double y) const { return !floats_.empty() && bottom() > y; }
    bool any_below(double y, Column column) const;

    /// What the floats leave of a column between two heights.
    Column band(Column column, double top, double bottom) const;

    /// Where the first of the floats ends that narrow such a band.
    std::optional<double> first_end(Column column, double top, double bottom) const;

    /// The y below the floats that a block starting at `y` would run into.
    double clear(Column column, double y) const;

    /// The first y from `y` on at which a new double does not begin inside another.
    double free_top(Column column, double y) const;

    /// Ends the floats added since `size` was `mark`, and answers `y` or their lowest edge.
    double contain(std::size_t mark, double y);

    /// Moves every double down the page by `dy`, as a part of a flow laid out from a top of its own is moved
    /// to where it stands.
    void move_down(double dy)
    {
        for (Entry& entry : floats_) {
            entry.top += dy;
            entry.bottom += dy;
            entry.lowest_so_far += dy;
        }
    }

private:
    struct Entry : FloatBox {
        double lowest_so_far = 0;  ///< The lowest bottom of this double and those before it.
    };

    /// The floats without the leading ones that all end at or above `y`.
    std::span<const Entry> reaching_below(double y) const;

    std::vector<Entry> floats_;
};

/// The side that "left" or "right" names; `None` for any other word.
FloatSide side_named(std::string_view word);

/// The widest that a double may be in a column.
inline double max_float_width(Column column)
{
    return 0.45 * column.width;
}

/// Whether a double of this width leaves the text beside it enough room.
inline bool leaves_room_for_text(Column column, double width, double em)
{
    constexpr double kMinTextEm = 10;
    return column.width - width - em >= kMinTextEm * em;
}

/// The part of a column that a double of this width takes.
Column float_column(Column column, FloatSide side, double width);

}  // namespace quorvel::flow
