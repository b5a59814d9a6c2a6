#include "markup/sexpr/inline_reader.h"

#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "document/kinds.h"
#include "document/node_building.h"

namespace quorvel::sexpr {
namespace {

bool is_atom(const SExpr& item, std::string_view text)
{
    return item.is_atom() && item.text == text;
}

InlineSpan literal_run(InlineKind kind, Items items)
{
    InlineSpan span{.kind = kind};
    for (const SExpr& item : items)
        span.text += item.text;
    return span;
}

void add_style(InlineSpan& span, InlineKind style)
{
    if (span.kind == InlineKind::Text)
        span.kind = style;
    else if (span.kind != style)
        span.marks |= implied_mark(style);
}

void append_styled(InlineSpans& spans, InlineKind style, Items items)
{
    std::string text;
    const auto end_run = [&] {
        if (!text.empty())
            spans.push_back({.kind = style, .text = std::exchange(text, {})});
    };
    for (const SExpr& item : items) {
        text += item.text;
        if (!item.is_list())
            continue;
        end_run();
        const std::size_t first_nested = spans.size();
        append_inline(spans, item);
        for (std::size_t nested = first_nested; nested < spans.size(); ++nested)
            add_style(spans[nested], style);
    }
    end_run();
}

InlineSpan link_run(Items items)
{
    InlineSpan span{.kind = InlineKind::Link};
    if (!items.empty() && !is_keyword(items.front()))
        span.set_href(take_first(items).text);

    const Keywords keywords = Keywords::take_leading(items);
    if (const SExpr* href = keywords.find({":href"}))
        span.set_href(href->text);
    span.set_rel(keywords.text({":rel", ":relation"}));
    span.set_datetime(keywords.text({":datetime"}));
    span.text = joined_content(items, "");
    return span;
}

InlineSpan citation_run(Items items)
{
    std::string_view key = Keywords::take_leading(items).text({":key", ":id"});
    if (key.empty() && !items.empty())
        key = take_first(items).text;
    const std::string text = joined_content(items, " ");
    return {.kind = InlineKind::Cite,
            .text = text.empty() ? std::string(key) : text,
            .attributes = SpanAttributes{.href = key}};
}

void append_footnote_ref(InlineSpans& spans, Items items)
{
    std::string key;
    std::string text;
    while (!items.empty()) {
        const SExpr& item = take_first(items);
        if (is_atom(item, ":key") && !items.empty())
            key = take_first(items).text;
        else if (key.empty())
            key = item.text;
        else
            text += item.text;
    }
    if (!key.empty())
        spans.push_back({.kind = InlineKind::FootnoteRef,
                         .text = text.empty() ? key : text,
                         .attributes = SpanAttributes{.href = key}});
}

void append_image(InlineSpans& spans, Items items)
{
    const auto [keywords, others] = sort_arguments(items);
    std::string_view source = keywords.text({":src"});
    for (const SExpr* item : others)
        if (source.empty())
            source = item->text;
    if (source.empty())
        return;

    spans.push_back(inline_image(source, keywords.text({":alt"}), keywords.integer(":width", 0),
                                 keywords.integer(":height", 0)));
    spans.back().set_href(keywords.text({":href"}));
}

void append_math(InlineSpans& spans, Items items)
{
    std::string_view tex;
    bool display = false;
    while (!items.empty()) {
        const SExpr& item = take_first(items);
        if (is_atom(item, ":display")) {
            const bool has_value = !items.empty() && items.front().is_atom() && !is_keyword(items.front());
            display = !has_value || !is_one_of(take_first(items).text, {"nil", "false"});
        } else if (tex.empty()) {
            tex = item.text;
        }
    }
    if (!tex.empty())
        spans.push_back(inline_math(tex, display));
}

InlineSpan metadata_run(std::string_view relation, Items items)
{
    const auto [keywords, others] = sort_arguments(items);
    InlineSpan span{.attributes = SpanAttributes{.href = keywords.text({":ref", ":href"}),
                                                 .datetime = keywords.text({":datetime"})}};
    std::string rel(relation);
    for (const auto& [keyword, value] : keywords)
        if (keyword == ":rel")
            rel.append(" ").append(value.text);
    span.set_rel(std::move(rel));
    for (const SExpr* item : others)
        span.text += item->text;
    if (!span.href().empty())
        span.kind = InlineKind::Link;
    return span;
}

std::optional<InlineKind> element_kind(std::string_view word)
{
    if (word == "s")
        return InlineKind::Strike;
    return word == "image" ? InlineKind::Image : inline_kind(word);
}

void append_element(InlineSpans& spans, InlineKind kind, Items items)
{
    using enum InlineKind;
    switch (kind) {
    case Text:
    case Code: spans.push_back(literal_run(kind, items)); break;
    case Em:
    case Strong:
    case Strike: append_styled(spans, kind, items); break;
    case Link: spans.push_back(link_run(items)); break;
    case Cite: spans.push_back(citation_run(items)); break;
    case FootnoteRef: append_footnote_ref(spans, items); break;
    case Image: append_image(spans, items); break;
    case Math: append_math(spans, items); break;
    }
}

}  // namespace

bool is_inline_word(std::string_view word)
{
    return element_kind(word).has_value();
}

void append_inline(InlineSpans& spans, const SExpr& value)
{
    if (const std::optional<InlineKind> kind = element_kind(value.head()))
        append_element(spans, *kind, value.arguments());
    else if (is_one_of(value.head(), {"author", "published", "updated"}))
        spans.push_back(metadata_run(value.head(), value.arguments()));
    else if (!value.text.empty() && !is_keyword(value))
        spans.push_back({.text = value.text});
}

void append_inlines(InlineSpans& spans, Items items)
{
    for (const SExpr* item : content_of(items))
        append_inline(spans, *item);
}

}  // namespace quorvel::sexpr
