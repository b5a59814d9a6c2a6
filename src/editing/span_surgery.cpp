#include "editing/span_surgery.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <utility>

#include "foundation/utf8.h"

namespace quorvel {
namespace {

bool is_void(const InlineSpan& span)
{
    return span.text.empty() && span.href().empty();
}

bool is_plain(const InlineSpan& span)
{
    return span.kind == InlineKind::Text;
}

/// Moves a caret from a void span into a plain one next to it, if there is one.
bool enter_plain_neighbour(const InlineSpans& spans, Caret& caret)
{
    if (caret.span + 1 < spans.size() && is_plain(spans[caret.span + 1]))
        caret = {caret.node, caret.span + 1, 0};
    else if (caret.span > 0 && is_plain(spans[caret.span - 1]))
        caret = {caret.node, caret.span - 1, span_length(spans[caret.span - 1])};
    else
        return false;
    return true;
}

/// Removes every void span but the caret's.
void compact_around(InlineSpans& spans, Caret& caret)
{
    // Only the chunks of runs that hold a void one are written, so that the runs of a long block stay shared
    // with the states that undo keeps.
    spans.erase_where(caret.span + 1, spans.size(), is_void);
    caret.span -= static_cast<std::uint32_t>(spans.erase_where(0, caret.span, is_void));
}

}  // namespace

bool is_object(const InlineSpan& span)
{
    return span.kind == InlineKind::Image || span.kind == InlineKind::Math ||
           span.kind == InlineKind::FootnoteRef;
}

bool outlives_its_text(const InlineSpan& span)
{
    return is_object(span) || !span.href().empty();
}

void insert_in_span(Node& node, Caret& caret, std::string_view text)
{
    SpanText& target = node.spans[caret.span].text;
    const std::optional<std::size_t> place = target.place_of(caret.offset);
    const std::size_t at = place.value_or(target.size());
    target.insert(at, text);
    // Whole characters put in where one began leave those before them as they were, so that the caret need
    // not count them again, which in a long paragraph would take a while.
    if (place && is_valid_utf8(text))
        caret.offset += static_cast<std::uint32_t>(utf8_length(text));
    else
        caret.offset = static_cast<std::uint32_t>(target.char_index(at + text.size()));
}

std::size_t split_span(Node& node, Caret caret)
{
    if (caret.span >= node.spans.size())
        return node.spans.size();
    if (caret.offset == 0)
        return caret.span;

    InlineSpan& head = node.spans[caret.span];
    const std::size_t cut = head.text.byte_offset(caret.offset);
    if (cut < head.text.size() && !is_object(head)) {
        InlineSpan tail = head;
        tail.text.erase(0, cut);
        head.text.erase(cut);
        node.spans.insert(node.spans.begin() + caret.span + 1, std::move(tail));
    }
    return caret.span + 1;
}

InlineSpans take_spans_after(Node& node, Caret caret)
{
    const std::size_t kept = split_span(node, caret);
    InlineSpans taken;
    std::ranges::move(node.spans.begin() + static_cast<std::ptrdiff_t>(kept), node.spans.end(),
                      std::back_inserter(taken));
    node.spans.resize(kept);
    return taken;
}

void append_spans(Node& node, InlineSpans spans)
{
    std::ranges::move(spans, std::back_inserter(node.spans));
}

void erase_range_in_node(Node& node, CaretRange range)
{
    const auto [start, end] = range;
    for (std::size_t index = start.span; index <= end.span && index < node.spans.size(); ++index) {
        InlineSpan& span = node.spans[index];
        const std::size_t from = index == start.span ? span.text.byte_offset(start.offset) : 0;
        const std::size_t to = index == end.span ? span.text.byte_offset(end.offset) : span.text.size();
        if (from >= to)
            continue;
        span.text.erase(from, to - from);
        if (span.text.empty() && outlives_its_text(span))
            span = {};
    }
}

void compact_spans(Node& node)
{
    erase_if(node.spans, is_void);
}

void compact_spans(Node& node, Caret& caret)
{
    if (caret.span >= node.spans.size() || std::ranges::all_of(std::as_const(node.spans), is_void)) {
        compact_spans(node);
        caret = caret_at_end(node);
        return;
    }
    compact_around(node.spans, caret);
    if (!is_void(node.spans[caret.span]))
        return;
    if (enter_plain_neighbour(node.spans, caret))
        compact_around(node.spans, caret);
    else
        node.spans[caret.span] = {};
}

}  // namespace quorvel
