/*
 * Appends boxes, fills and rules to a pass's result, narrows columns beside floats, and keeps
 * character widths by font. Band sizes follow the body font, and what is drawn follows the style
 * of the scope in force, so the scope must be set before a band is added.
 */
#include "layout/engine/pass.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "foundation/hash_mix.h"

namespace quorvel::flow {
namespace {

constexpr double kBandSideEm = 0.35;
constexpr double kBandEdgeEm = 0.2;

}  // namespace

std::size_t fonts_hash(const FontSet& fonts)
{
    std::size_t hash = 0;
    for (std::size_t number = 0; number < kFontRoleCount; ++number) {
        const Font& font = fonts.pick(static_cast<FontRole>(number));
        mix_hash(hash, font.size());
        mix_hash(hash, std::hash<std::string>{}(font.face().path));
    }
    return hash;
}

// Rows are reused in turn: a fifth font takes the oldest row and resets it to -1, so a row held
// from an earlier call may then carry another font's widths.
AsciiWidths::Row& AsciiWidths::of(const Font& font)
{
    for (Kept& kept : kept_) {
        if (kept.font == &font)
            return kept.widths;
    }
    Kept& taken = kept_[next_];
    next_ = (next_ + 1) % kFonts;
    taken.font = &font;
    taken.widths.fill(-1);
    return taken.widths;
}

double Pass::add_box(NodeId id, Column column, double top, double bottom)
{
    out->boxes.push_back(box_between(id, column, top, bottom));
    return bottom;
}

// A background or border with zero alpha adds nothing. With an em of 20 the edge is 4, so a block
// from 100 to 140 is filled from 96 to 144 and its rule stands at 144.
void Pass::add_role_band(BlockRole role, NodeId id, Column column, double top, double bottom)
{
    const double edge = kBandEdgeEm * em();
    if (style(role).background.a != 0) {
        const Column band = column.inset(-kBandSideEm * em());
        out->role_fills.push_back(role_box(box_between(id, band, top - edge, bottom + edge), role));
    }
    if (style(role).border.a != 0)
        out->role_rules.push_back(
            {id, column.x, bottom + edge, column.width, std::max(scaled(1), 1.0), role});
}

Column Pass::beside_left_floats(Column column, double y) const
{
    // Only floats within one em below `y` count.
    const Column band = floats.band(column, y, y + em());
    return band.x > column.x ? wide_enough_or(column.indented(band.x - column.x), column) : column;
}

std::vector<NodeId> children_of_kind(const Document& doc, const NodeView& node, NodeKind kind)
{
    std::vector<NodeId> found;
    std::ranges::copy_if(node.children, std::back_inserter(found),
                         [&](NodeId child) { return doc.get(child).kind == kind; });
    return found;
}

}  // namespace quorvel::flow
