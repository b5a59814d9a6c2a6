/*
 * Decides whether a list can stand in several columns, and deals its items out to them.
 * list_column_count first makes the tests that need no measuring, then measures the items, and its
 * answer is the count that layout_list_columns is given. Both take their widths from column_width,
 * so an item is measured against the very column it will stand in.
 */
#include "layout/blocks/list_columns.h"

#include <algorithm>
#include <optional>
#include <span>

#include "document/tree_walk.h"
#include "layout/engine/block_dispatch.h"
#include "layout/text/font_roles.h"
#include "layout/text/text_images.h"

namespace quorvel::flow {
namespace {

constexpr std::size_t kMinItemsPerColumn = 4;
constexpr std::size_t kMaxColumns = 4;
constexpr double kGapEm = 2;
constexpr double kMinColumnEm = 14;

// The gaps come off before the division: a width of 640 with an em of 16 gives two columns of (640
// - 32) / 2 = 304, or three of 192.
double column_width(const Pass& pass, Column whole, int count)
{
    return (whole.width - (count - 1) * kGapEm * pass.em()) / count;
}

bool is_plain_words(const InlineSpan& span)
{
    const bool words =
        is_running_text(span.kind) || span.kind == InlineKind::Link || span.kind == InlineKind::Cite;
    // A tab or line break would make the width on the page differ from the sum of the measured
    // words.
    return words && span.text.find_first_of("\t\n\r") == std::string::npos;
}

// Plain means one unnumbered line: no child blocks, style or task box, and no address that would
// be shown as an image.
bool is_plain_bullet(const Pass& pass, const NodeView& item)
{
    return item.kind == NodeKind::ListItem && item.level == 0 && item.children.empty() &&
           item.style().empty() && item.label() != kOpenTask && item.label() != kDoneTask &&
           std::ranges::all_of(item.spans, is_plain_words) &&
           (!pass.settings.auto_images || text_image_urls(item.spans).empty());
}

int text_width(const Pass& pass, const NodeView& item)
{
    const FontRole role = pass.style(BlockRole::ListItem).font;
    const FontRole base = pass.scope.small_text ? small_role(role) : role;
    int width = 0;
    for (const InlineSpan& span : item.spans)
        width += pass.font(span_font(pass.style(), base, span)).measure(span.text);
    return width;
}

/// The width of a column in which no item wraps; nothing if one is not plain or needs more than `limit`.
std::optional<double> needed_width(const Pass& pass, const NodeView& list, double limit)
{
    const double indent = pass.indent(BlockRole::ListItem);
    double needed = std::max(indent + kMinTextWidth, kMinColumnEm * pass.em());
    for (NodeId id : list.children) {
        const NodeView item = pass.doc.get(id);
        const int width = is_plain_bullet(pass, item) ? text_width(pass, item) : 0;
        // One em is kept to spare: an indent of 24 and text of 200 need 240 with an em of 16.
        needed = std::max(needed, indent + width + pass.em());
        // An item that is empty or not plain has a width of 0 and rules out columns for the whole
        // list.
        if (width <= 0 || needed > limit)
            return std::nullopt;
    }
    return needed;
}

bool stands_free(const Pass& pass, const NodeView& list, Column column, double y)
{
    return nearest_ancestor(pass.doc, list.id, NodeKind::Chrome) == kNoNode &&
           nearest_ancestor(pass.doc, list.id, NodeKind::ListItem) == kNoNode &&
           !pass.floats.any_below(y, column);
}

}  // namespace

int list_column_count(const Pass& pass, const NodeView& list, Column column, double y)
{
    // Whole division: 7 items give 1, 8 give 2, and 40 are held to 4. An empty list gives 0 and is
    // turned away below.
    int count = static_cast<int>(std::min(kMaxColumns, list.children.size() / kMinItemsPerColumn));
    const bool allowed = pass.request.web_content && pass.settings.auto_list_columns;
    if (!allowed || list.level != 0 || count < 2 || !stands_free(pass, list, column, y))
        return 1;
    // Two columns are the widest on offer, so items that do not fit there fit in no count.
    const auto needed = needed_width(pass, list, column_width(pass, column, 2));
    if (!needed)
        return 1;
    // Columns widen as the count falls, and the limit above has shown that two are wide enough, so
    // this stops at 2 at the latest.
    while (*needed > column_width(pass, column, count))
        --count;
    return count;
}

double layout_list_columns(Pass& pass, const NodeView& list, int count, Column column, double y)
{
    const double width = column_width(pass, column, count);
    std::span<const NodeId> items = list.children;
    double bottom = y;
    for (int index = 0; index < count; ++index) {
        const std::size_t columns_left = count - index;
        // Rounds up over the columns still to fill: 10 items in three columns go 4, 3, 3.
        const std::size_t share = (items.size() + columns_left - 1) / columns_left;
        const Column own{column.x + index * (width + kGapEm * pass.em()), width};
        // Every column starts at the same y, and the list ends where the longest one does.
        bottom = std::max(bottom, layout_children_sequential(pass, items.first(share), own, y));
        items = items.subspan(share);
    }
    return bottom;
}

}  // namespace quorvel::flow
