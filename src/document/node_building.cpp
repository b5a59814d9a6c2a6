/*
 * Builds image, math and link spans, finds and replaces the title heading of a thread, and reduces
 * loosely written table attributes to a small fixed vocabulary. The functions keep no state
 * between calls: whatever lasts is in the `Document` or the output vector that the caller passes
 * in. The link builder also serves as the pattern against which an image's link is recognised, so
 * the two change together. The attribute readers answer empty text or 0 when they recognise
 * nothing in their input.
 */
#include "document/node_building.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "document/text_scanning.h"
#include "document/tree_walk.h"
#include "foundation/numbers.h"
#include "foundation/text.h"

namespace quorvel {
namespace {

std::uint16_t clamped_image_size(int pixels)
{
    // Clamping must come before the cast: 70000 would wrap to 4464 in 16 bits, whereas here it
    // becomes 4096, and -5 becomes 0, "not given".
    return static_cast<std::uint16_t>(std::clamp(pixels, 0, kMaxInlineImageSize));
}

bool is_in_word_form(std::string_view columns)
{
    // "cent" matches both "center" and "centre".
    constexpr std::string_view kWords[] = {"left", "right", "cent", "decimal", "start", "end"};
    return std::ranges::any_of(kWords, [&](std::string_view word) { return contains(columns, word); });
}

std::string cols_from_words(std::string_view columns)
{
    // A word for which `canonical_align` answers empty adds no letter, so the result can have
    // fewer letters than the input has words.
    std::string letters;
    for (const std::string_view word : split_words(columns, ", "))
        if (const std::string align = canonical_align(word); !align.empty())
            letters += align.front();
    return letters;
}

std::string cols_from_tex_letters(std::string_view columns)
{
    // Braced arguments are skipped so that their letters don't count as columns: "|l|p{3cm}|r|"
    // gives "llr", without a "c" from "cm". Bars and other unlisted characters add nothing.
    std::string letters;
    while (!columns.empty()) {
        const char c = columns.front();
        columns.remove_prefix(1);
        if (c == '{')
            take_until(columns, '}');
        else if (is_one_of(c, "lLpX"))
            letters += 'l';
        else if (is_one_of(c, "cC"))
            letters += 'c';
        else if (is_one_of(c, "rR"))
            letters += 'r';
        else if (is_one_of(c, "dDS"))
            letters += 'd';
    }
    return letters;
}

/// Digits and at most one point: no sign, blank or exponent.
bool is_plain_decimal(std::string_view text)
{
    // Whatever is left over makes the text fail, such as the ".3" of "1.2.3". Empty text and a
    // lone point pass.
    take_while(text, is_ascii_digit);
    consume_prefix(text, ".");
    take_while(text, is_ascii_digit);
    return text.empty();
}

}  // namespace

InlineSpan inline_image(SharedString src, SharedString alt, int width, int height)
{
    return {
        .kind = InlineKind::Image,
        .width = clamped_image_size(width),
        .height = clamped_image_size(height),
        .text = std::string(kObjectReplacement),
        .attributes = SpanAttributes{.src = std::move(src), .alt = std::move(alt)},
    };
}

InlineSpan inline_math(SharedString tex, bool display)
{
    // The TeX source travels in `src`, the attribute that holds an image's address, so readers
    // must check `kind` first.
    return {
        .kind = InlineKind::Math,
        .display = display,
        .text = std::string(kObjectReplacement),
        .attributes = SpanAttributes{.src = std::move(tex)},
    };
}

InlineSpan inline_link(std::string_view text, SharedString href)
{
    return {.kind = InlineKind::Link,
            .text = std::string(text),
            .attributes = SpanAttributes{.href = std::move(href)}};
}

bool rel_has(std::string_view rel, std::string_view token)
{
    while (!(rel = trimmed_left(rel)).empty()) {
        const std::string_view word = before_any(rel, kBlanks);
        // Whole words are compared: "nofollow me" has "me" but not "follow".
        if (word == token)
            return true;
        rel.remove_prefix(word.size());
    }
    return false;
}

const SharedString* image_link_href(NodeView node)
{
    if (node.kind != NodeKind::Image || node.spans.size() != 1)
        return nullptr;
    const InlineSpan& span = node.spans.front();
    // The address is tested first because a link built from an empty one would equal its own
    // pattern. The pointer returned refers into the node's span, so don't keep it across a change
    // to the spans.
    const bool is_bare_link = !span.href().empty() && span == inline_link({}, span.href());
    return is_bare_link ? &span.href() : nullptr;
}

NodeId thread_title(const Document& doc, NodeId thread)
{
    const NodeView node = doc.get(thread);
    if (node.kind != NodeKind::Thread || node.children.empty())
        return kNoNode;
    const NodeView first = doc.get(node.children.front());
    return first.kind == NodeKind::Heading ? first.id : kNoNode;
}

NodeId set_thread_title(Document& doc, NodeId thread, std::string_view title)
{
    NodeId heading = thread_title(doc, thread);
    if (title.empty()) {
        doc.detach(heading);
        return kNoNode;
    }
    if (heading == kNoNode) {
        // Checked just here because a heading that `thread_title` found already proves that the
        // node is a thread.
        if (doc.get(thread).kind != NodeKind::Thread)
            return kNoNode;
        heading = doc.create(NodeKind::Heading);
        // Index 0 matters: `thread_title` looks at the first child alone, so a heading placed
        // elsewhere would be missed and the next call would add another.
        doc.insert_child(thread, 0, heading);
    }
    // One assignment, not a clear and an append: `title` may view the text that it replaces.
    doc.edit(heading).spans = {InlineSpan{.text = std::string(title)}};
    return heading;
}

void collect_unwritten_spans(const Document& doc, bool (*writes_spans)(NodeView), std::vector<NodeId>& out)
{
    // The walk starts at the root, so detached nodes are not reported. `out` is not cleared first.
    for (const NodeView node : TreeWalk(doc, doc.root))
        if (!node.spans.empty() && !writes_spans(node))
            out.push_back(node.id);
}

std::string canonical_cols(std::string_view columns)
{
    // Words must be tested for first, since the letter reader would take "center" as two columns,
    // "cr".
    return is_in_word_form(columns) ? cols_from_words(columns) : cols_from_tex_letters(columns);
}

std::string canonical_valign(std::string_view value)
{
    std::string word = ascii_lower(value);
    // Blanks go from inside the value too, so "Text - Top" is read as "text-top".
    std::erase_if(word, is_ascii_blank);
    if (is_one_of(word, {"top", "before", "t", "text-top"}))
        return "top";
    if (is_one_of(word, {"middle", "center", "centre", "m"}))
        return "middle";
    if (is_one_of(word, {"bottom", "after", "b", "text-bottom"}))
        return "bottom";
    return word == "baseline" ? word : std::string();
}

std::string table_frame_word(std::string_view value)
{
    std::string word = ascii_lower(trimmed(value));
    if (word == "border")
        return "box";
    return is_one_of(word, {"void", "above", "below", "hsides", "vsides", "lhs", "rhs", "box"})
               ? word
               : std::string();
}

std::string table_rules_word(std::string_view value)
{
    std::string word = ascii_lower(trimmed(value));
    return is_one_of(word, {"none", "groups", "rows", "cols", "all"}) ? word : std::string();
}

int table_width_percent(std::string_view value)
{
    constexpr int kFullWidth = 100;
    value = trimmed(value);
    if (value == "full")
        return kFullWidth;
    // The percent sign is required and is stripped before the number is checked, so "50" and "-5%"
    // both give 0.
    if (!consume_suffix(value, "%") || !is_plain_decimal(value))
        return 0;
    const double percent = leading_double(value);
    // Adding 0.5 rounds to the nearest whole number: "12.5%" gives 13. The lower bound of 1 keeps
    // a tiny width such as "0.2%" distinct from 0, which means no width, and "250%" is cut to 100.
    return percent > 0 ? std::clamp(saturate<int>(percent + 0.5), 1, kFullWidth) : 0;
}

}  // namespace quorvel
