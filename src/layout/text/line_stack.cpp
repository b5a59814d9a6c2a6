/*
 * Records where lines of a paragraph begin when no glyphs are set for them, and where its caret
 * stands where no glyph marks the place. Lines left out reach the pass's output one by one or as a
 * view over a stretch of the line table, and both ways mark the output partial and the stack as
 * having left lines out. The caret's places are plain line starts that touch neither mark.
 */
#include "layout/text/line_stack.h"

#include <algorithm>
#include <utility>

namespace quorvel::flow {
namespace {

/// Lines of a paragraph's table that a layout left out, read as line starts from the table itself.
class TableLineStarts final : public KeptLineStarts {
public:
    /// Where the paragraph stands.
    struct Place {
        NodeId node = kNoNode;
        double x = 0;
        double top = 0;
        double ascender = 0;
    };

    TableLineStarts(std::shared_ptr<const LineTable::Lines> lines, std::size_t first, std::size_t end,
                    Place place)
        : lines_(std::move(lines)), first_(first), end_(end), place_(place)
    {
    }

    NodeId node() const override { return place_.node; }
    std::size_t size() const override { return end_ - first_; }
    LineStart operator[](std::size_t index) const override
    {
        const LineTable::Entry entry = (*lines_)[first_ + index];
        // The baseline as `baseline_at` finds it, to the last bit.
        return {place_.node, entry.place.span, entry.place.offset, place_.x,
                place_.top + entry.top + entry.above + place_.ascender};
    }

private:
    // Shared, so the lines live as long as a result holds this view.
    std::shared_ptr<const LineTable::Lines> lines_;
    std::size_t first_;
    std::size_t end_;
    Place place_;
};

}  // namespace

void LineStack::keep_line_starts(const std::shared_ptr<const LineTable::Lines>& lines, std::size_t first,
                                 std::size_t end)
{
    // An empty stretch leaves nothing out, so it must not mark the result partial.
    if (first == end)
        return;
    // Entries hold depths from the paragraph's top, so this passes `top_`; `line_top()` would add
    // `depth_` to them.
    pass_.out->kept_line_starts.push_back(std::make_shared<const TableLineStarts>(
        lines, first, end,
        TableLineStarts::Place{paragraph_.node, column_.x, top_, static_cast<double>(font_.ascender())}));
    pass_.out->partial = true;
    left_lines_out_ = true;
}

void LineStack::add_line_start(TextPlace place, Column column)
{
    // `baseline()` reads `depth_`, so `add_line` calls this before it moves below the line.
    pass_.out->line_starts.push_back({paragraph_.node, place.span, place.offset, column.x, baseline()});
    pass_.out->partial = true;
    left_lines_out_ = true;
}

void LineStack::mark_place_after_closing_break()
{
    const SpanText& text = paragraph_.spans.back().text;
    // The offset counts characters, one past the break: 3 for "ab\n".
    pass_.out->line_starts.push_back({.node = paragraph_.node,
                                      .span = static_cast<std::uint32_t>(paragraph_.spans.size() - 1),
                                      .offset = static_cast<std::uint32_t>(text.length()),
                                      .x = column_.x,
                                      .y = baseline()});
}

void LineStack::mark_place_of_empty_text()
{
    if (paragraph_.node != kNoNode)
        pass_.out->line_starts.push_back({.node = paragraph_.node, .x = column_.x, .y = baseline()});
}

}  // namespace quorvel::flow
