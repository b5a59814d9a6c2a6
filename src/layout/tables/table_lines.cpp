/*
 * Turns a table's frame and rules words into flags for the lines to draw, and separately tells
 * whether two rules would cover the same pixels.
 */
#include "layout/tables/table_lines.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "document/node_building.h"

namespace quorvel::flow {

TableLines lines_of(const NodeView& table)
{
    TableLines lines;
    if (const std::string frame = table_frame_word(table.frame()); !frame.empty() && frame != "box") {
        lines.top = frame == "above" || frame == "hsides";
        lines.bottom = frame == "below" || frame == "hsides";
        lines.left = frame == "lhs" || frame == "vsides";
        lines.right = frame == "rhs" || frame == "vsides";
    }
    // "groups" leaves only the lines at head and foot, while "cols" turns those off too.
    if (const std::string rules = table_rules_word(table.rules()); !rules.empty() && rules != "all") {
        lines.rows = rules == "rows";
        lines.cols = rules == "cols";
        lines.groups = rules == "rows" || rules == "groups";
    }
    return lines;
}

bool fill_the_same_pixels(const LayoutBox& one, const LayoutBox& other)
{
    constexpr double kRoundingMargin = 1.0 / 256;
    const auto pixel_width = [](double width) { return std::max(std::trunc(width), 1.0); };
    // An x of 10.998 fails, being within 1/256 of 11; 10.2 and 10.7 pass and share pixel 10, and
    // widths 0.4 and 1.9 both count as 1.
    const auto clear_of_edge = [&](double x) { return x >= 0 && x - std::floor(x) < 1 - kRoundingMargin; };
    return std::floor(one.x) == std::floor(other.x) && clear_of_edge(one.x) && clear_of_edge(other.x) &&
           pixel_width(one.w) == pixel_width(other.w);
}

}  // namespace quorvel::flow
