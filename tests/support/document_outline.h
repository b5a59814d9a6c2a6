#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "document/document.h"
#include "document/kinds.h"
#include "foundation/text.h"

// A tree on one line, for tests to compare against:
//
//     h[level=1]("Title") ul(li("plain " strong"bold" a[href=/x]"link")) image[src=a.png] hr
//
// A block is its element word, the attributes that differ from their defaults in square brackets, and its
// spans and children in round ones. A plain span is just its quoted text; image and math runs show no text.

namespace quorvel {

/// Which attributes an outline shows: all of them, or those named, as in `Attributes::only("href label")`.
class Attributes {
public:
    static Attributes all() { return Attributes(true, {}); }
    static Attributes none() { return Attributes(false, {}); }
    static Attributes only(std::string_view names) { return Attributes(false, names); }
    static Attributes except(std::string_view names) { return Attributes(true, names); }

    bool shows(std::string_view name) const
    {
        return is_one_of(name, split_words(names_)) != shown_by_default_;
    }

private:
    Attributes(bool shown_by_default, std::string_view names)
        : shown_by_default_(shown_by_default), names_(names)
    {
    }

    bool shown_by_default_;
    std::string names_;
};

namespace outline_detail {

class AttributeList {
public:
    explicit AttributeList(const Attributes& shown) : shown_(shown) {}

    template <class T>
    void add(std::string_view name, const T& value, const T& usual = {})
    {
        if (value != usual && shown_.shows(name))
            append_separated(text_, " ", fmt::format("{}={}", name, value));
    }

    std::string bracketed() const { return text_.empty() ? "" : "[" + text_ + "]"; }

private:
    const Attributes& shown_;
    std::string text_;
};

inline std::string quoted_text(std::string_view text)
{
    return '"' + replace_all(replace_all(text, "\n", "\\n"), "\t", "\\t") + '"';
}

inline std::string mark_names(const InlineSpan& span)
{
    std::string names;
    for (const auto& [mark, name] : kMarkNames)
        if ((span.marks & mark) != 0 && mark != implied_mark(span.kind))
            append_separated(names, "+", name);
    return names;
}

inline std::string span_attributes(const InlineSpan& span, const Attributes& shown)
{
    AttributeList list(shown);
    list.add<std::string_view>("role", span.role == InlineRole::Metadata ? "metadata" : "");
    list.add("marks", mark_names(span));
    list.add("href", span.href());
    list.add("rel", span.rel());
    list.add("datetime", span.datetime());
    list.add("target", span.target());
    list.add("src", span.src());
    list.add("alt", span.alt());
    list.add("width", span.width);
    list.add("height", span.height);
    list.add("display", span.display);
    return list.bracketed();
}

inline std::string node_attributes(NodeView node, const Attributes& shown)
{
    AttributeList list(shown);
    list.add("level", node.level, block_kind(block_tag(node)).value_or(BlockKind{}).level);
    list.add("colspan", node.colspan(), 1);
    list.add("rowspan", node.rowspan(), 1);
    list.add("width", node.width());
    list.add("height", node.height());
    list.add("alt", node.alt());
    list.add("src", node.src());
    list.add("expanded", node.expanded, true);
    list.add("summary", node.summary());
    list.add("float", node.float_side());
    list.add("align", node.align());
    list.add("valign", node.valign());
    list.add("cols", node.cols());
    list.add("frame", node.frame());
    list.add("rules", node.rules());
    list.add("scale", node.scale(), 1.0f);
    list.add("label", node.label());
    list.add("tags", node.tags());
    list.add("style", node.style());
    return list.bracketed();
}

}  // namespace outline_detail

/// One run.
inline std::string span_outline(const InlineSpan& span, const Attributes& shown = Attributes::all())
{
    const std::string attributes = outline_detail::span_attributes(span, shown);
    const bool is_plain = span.kind == InlineKind::Text && attributes.empty();
    const bool is_object = span.kind == InlineKind::Image || span.kind == InlineKind::Math;
    return concat({is_plain ? "" : inline_tag(span.kind), attributes,
                   is_object ? "" : outline_detail::quoted_text(span.text)});
}

/// Runs, with a blank between them.
inline std::string spans_outline(InlineSpansView spans, const Attributes& shown = Attributes::all())
{
    std::string outline;
    for (const InlineSpan& span : spans)
        append_separated(outline, " ", span_outline(span, shown));
    return outline;
}

/// A block and all below it.
inline std::string node_outline(const Document& doc, NodeId id, const Attributes& shown = Attributes::all());

/// The spans and children of a block, without the block itself.
inline std::string content_outline(const Document& doc, NodeId id,
                                   const Attributes& shown = Attributes::all())
{
    std::string outline = spans_outline(doc.get(id).spans, shown);
    for (const NodeId child : doc.get(id).children)
        append_separated(outline, " ", node_outline(doc, child, shown));
    return outline;
}

inline std::string node_outline(const Document& doc, NodeId id, const Attributes& shown)
{
    if (!doc.has(id))
        return fmt::format("<no node {}>", id);
    const NodeView node = doc.get(id);
    const std::string head = concat({block_tag(node), outline_detail::node_attributes(node, shown)});
    const std::string content = content_outline(doc, id, shown);
    return content.empty() ? head : head + "(" + content + ")";
}

/// All that is below the root.
inline std::string document_outline(const Document& doc, const Attributes& shown = Attributes::all())
{
    return content_outline(doc, doc.root, shown);
}

}  // namespace quorvel
