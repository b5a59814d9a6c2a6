#include "editing/span_surgery.h"

#include <algorithm>
#include <cstddef>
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

/// Runs read through on each compaction: a block of fewer lies in a chunk or a few.
constexpr std::size_t kLongRuns = 4 * kRunsChunk;

/// Where void runs may lie: among the runs from `first` to `end`, and at `extra`.
struct Unswept {
    std::size_t first = 0;
    std::size_t end = 0;
    std::optional<std::size_t> extra;
};

Unswept unswept(const InlineSpans& spans, const SweptRuns& swept)
{
    if (spans.size() < kLongRuns)
        return {0, spans.size(), std::nullopt};
    const InlineSpans& before = swept.runs;
    const std::size_t leading = spans.shared_at_start(before);
    const std::size_t trailing =
        std::min(spans.shared_at_end(before), std::min(spans.size(), before.size()) - leading);
    Unswept where{leading, spans.size() - trailing, std::nullopt};
    if (const std::optional<std::size_t> kept = swept.void_run; kept && *kept < leading)
        where.extra = *kept;
    else if (kept && *kept >= before.size() - trailing)
        where.extra = *kept - before.size() + spans.size();
    return where;
}

/// Removes the void runs from `first` to `end` but the caret's.
void erase_voids(InlineSpans& spans, Caret& caret, std::size_t first, std::size_t end)
{
    spans.erase_where(std::max<std::size_t>(first, caret.span + 1), end, is_void);
    caret.span -=
        static_cast<std::uint32_t>(spans.erase_where(first, std::min<std::size_t>(end, caret.span), is_void));
}

/// Removes every void span but the caret's.
void compact_around(InlineSpans& spans, Caret& caret, const SweptRuns& swept)
{
    // Only the chunks of runs that hold a void one are written, so that the runs of a long block stay shared
    // with the states that undo keeps; the later place is swept first, so that the earlier keeps its index.
    const Unswept where = unswept(spans, swept);
    const bool extra_after = where.extra && *where.extra >= where.end;
    if (extra_after)
        erase_voids(spans, caret, *where.extra, *where.extra + 1);
    erase_voids(spans, caret, where.first, where.end);
    if (where.extra && !extra_after && *where.extra < where.first)
        erase_voids(spans, caret, *where.extra, *where.extra + 1);
}

void remember_swept(const InlineSpans& spans, Caret caret, SweptRuns& swept)
{
    if (spans.size() < kLongRuns)
        return;
    swept.runs = spans;
    swept.void_run = is_void(spans[caret.span]) ? std::optional<std::size_t>(caret.span) : std::nullopt;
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

void compact_spans(Node& node, Caret& caret, SweptRuns& swept)
{
    if (caret.span >= node.spans.size() || std::ranges::all_of(std::as_const(node.spans), is_void)) {
        compact_spans(node);
        caret = caret_at_end(node);
        return;
    }
    compact_around(node.spans, caret, swept);
    // The caret's run is then the only void one: it goes where the caret can leave it for a plain neighbour.
    if (const std::uint32_t emptied = caret.span; is_void(std::as_const(node.spans)[emptied])) {
        if (enter_plain_neighbour(node.spans, caret)) {
            node.spans.erase(node.spans.begin() + emptied);
            caret.span -= caret.span > emptied ? 1 : 0;
        } else {
            node.spans[emptied] = {};
        }
    }
    remember_swept(node.spans, caret, swept);
}

void note_swept_runs(Document& doc)
{
    const std::optional<std::size_t> longest = doc.nodes.most_runs(kLongRuns);
    if (!longest)
        return;
    const InlineSpans& runs = doc.nodes[*longest].runs_kept();
    if (std::ranges::none_of(runs, is_void))
        doc.swept_runs = {.runs = runs, .void_run = std::nullopt};
}

}  // namespace quorvel
