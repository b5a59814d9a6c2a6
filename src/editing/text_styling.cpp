#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "editing/block_text.h"
#include "editing/span_surgery.h"
#include "editing/text_editing.h"

namespace quorvel {
namespace {

bool is_stylable(const InlineSpan& span)
{
    return !span.text.empty() && !is_object(span);
}

/// Each stretch of text between objects as one span like `style`.
std::vector<InlineSpan> restyled(InlineSpansView spans, const InlineSpan& style)
{
    std::vector<InlineSpan> result;
    for (const InlineSpan& span : spans) {
        if (is_object(span)) {
            result.push_back(span);
        } else if (!span.text.empty()) {
            if (result.empty() || is_object(result.back()))
                result.push_back(style);
            result.back().text += span.text;
        }
    }
    return result;
}

/// The style for whole spans. Applied to one span that has it already, a style is taken off, though a link or
/// a citation is kept for its target to be edited.
InlineSpan toggled_style(InlineSpansView spans, const InlineSpan& style)
{
    const auto has_text = [](const InlineSpan& span) { return !span.text.empty(); };
    InlineSpan present = *std::ranges::find_if(spans, has_text);
    if (present.kind != style.kind || std::ranges::count_if(spans, has_text) > 1)
        return style;
    present.text.clear();
    return present.href().empty() ? InlineSpan{} : present;
}

/// Answers the start of the first span that was styled, if the range had any text to style.
std::optional<Caret> apply_style_one_node(Node& node, CaretRange range, const InlineSpan& style)
{
    const std::size_t spans_before = node.spans.size();
    InlineSpans tail = take_spans_after(node, range.end);
    InlineSpans covered = take_spans_after(node, range.start);
    const bool covers_whole_spans = node.spans.size() + covered.size() + tail.size() == spans_before;

    std::optional<Caret> first_styled;
    if (std::ranges::any_of(covered, is_stylable)) {
        covered = restyled(covered, covers_whole_spans ? toggled_style(covered, style) : style);
        const auto objects_ahead = std::ranges::find_if(covered, is_stylable) - covered.begin();
        first_styled = Caret{node.id, static_cast<std::uint32_t>(std::ssize(node.spans) + objects_ahead)};
    }
    append_spans(node, std::move(covered));
    append_spans(node, std::move(tail));
    return first_styled;
}

}  // namespace

void apply_style_to_selection(Document& doc, Selection& selection, InlineKind kind, std::string_view argument)
{
    if (selection.empty())
        return;
    const CaretRange whole = ordered_range(doc, selection);
    const InlineSpan style{.kind = kind, .attributes = SpanAttributes{.href = argument}};

    std::optional<Caret> first_styled;
    for (const CaretRange& range : ranges_by_block(doc, whole)) {
        const std::optional<Caret> styled = apply_style_one_node(doc.edit(range.start.node), range, style);
        if (!first_styled)
            first_styled = styled;
    }
    Caret start = first_styled.value_or(whole.start);
    ensure_valid_caret(doc, start);
    selection = selection_at(start);
}

}  // namespace quorvel
