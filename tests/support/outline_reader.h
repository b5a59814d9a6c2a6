/*
 * Reads an outline by recursive descent into a document with its selection, and prints such a pair
 * back with the selection marked. The reading steps take their parts off the front of one shared
 * view, so the order in which they try things decides how the text is understood. A block calls
 * back into the content loop for its children, while a span gathers its text and notes where the
 * marks stood in it. Printing puts the marks into the text of a copy and leaves the rest to
 * `document_outline`.
 */
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "document/caret.h"
#include "document/kinds.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "foundation/utf8.h"
#include "support/document_outline.h"

// Documents for tests, written as `document_outline` prints them. In a text "|" is the caret, and "^" the
// anchor of a selection:
//
//     ul(li("one ^two" strong"thr|ee")) p("four")

namespace quorvel {

struct MarkedDocument {
    Document doc;
    Selection selection;
};

class OutlineReader {
public:
    // Only a view is kept, so the outline's text has to outlive the reader. Reading uses the view
    // up: one reader serves one outline.
    explicit OutlineReader(std::string_view outline) : rest_(outline) {}

    MarkedDocument read()
    {
        read_content(doc_.create(NodeKind::Doc));
        // Without a "^" the anchor still has no node, and the selection collapses onto the caret.
        if (anchor_.node == kNoNode)
            anchor_ = caret_;
        return {doc_, {anchor_, caret_}};
    }

private:
    void read_content(NodeId parent)
    {
        // The ")" is taken here, by the level that its "(" opened. The end of the outline closes
        // whatever is still open.
        for (rest_ = trimmed_left(rest_); !rest_.empty() && !consume_prefix(rest_, ")");
             rest_ = trimmed_left(rest_)) {
            // A bare mark outside quotes puts the caret on the block itself and adds no span,
            // which is how an empty block holds it.
            if (consume_prefix(rest_, "|")) {
                caret_ = {.node = parent};
                continue;
            }
            const std::string_view tag = take_while(rest_, is_ascii_alnum);
            const std::string_view attributes = consume_prefix(rest_, "[") ? take_until(rest_, ']') : "";
            if (const auto block = block_kind(tag))
                read_block(parent, *block, attributes);
            else
                read_span(parent, tag.empty() ? InlineKind::Text : inline_kind(tag).value(), attributes);
        }
    }

    void read_block(NodeId parent, BlockKind kind, std::string_view attributes)
    {
        const NodeId id = doc_.create(kind.kind, parent);
        // The tag's own level goes in first, so that a `level=` attribute can replace it.
        doc_.edit(id).level = kind.level;
        for (const std::string_view attribute : split_words(attributes))
            set(doc_.edit(id), split_once(attribute, '=').value());
        if (consume_prefix(rest_, "("))
            read_content(id);
    }

    void read_span(NodeId parent, InlineKind kind, std::string_view attributes)
    {
        // The span is appended last, so the count of spans so far is its index. In `p("one ^two"
        // strong"thr|ee")` the anchor gets span 0, offset 4, and the caret span 1, offset 3.
        Caret place{parent, static_cast<std::uint32_t>(doc_.get(parent).spans.size())};
        InlineSpan span{.kind = kind};
        for (const std::string_view attribute : split_words(attributes))
            set(span, split_once(attribute, '=').value());

        if (kind == InlineKind::Image || kind == InlineKind::Math) {
            span.text = kObjectReplacement;
        } else if (consume_prefix(rest_, "\"")) {
            // Escaped line breaks are replaced before the walk, so that each counts as one
            // character. Offsets are measured on the text gathered so far, which leaves the marks
            // themselves out.
            for (const char c : replace_all(take_until(rest_, '"'), "\\n", "\n")) {
                place.offset = span_length(span);
                if (c == '|' || c == '^')
                    (c == '|' ? caret_ : anchor_) = place;
                else
                    span.text += c;
            }
        } else {
            throw std::invalid_argument(concat({"no text at: ", rest_}));
        }
        doc_.append_span(parent, span);
    }

    static void set(Node& node, TextHalves attribute)
    {
        const auto [name, value] = attribute;
        if (name == "level")
            node.level = leading_int(value);
        else if (name == "colspan")
            node.set_colspan(leading_int(value));
        else if (name == "rowspan")
            node.set_rowspan(leading_int(value));
        else if (name == "expanded")
            node.expanded = value == "true";
        else if (name == "label")
            node.set_label(value);
        else if (name == "src")
            node.set_src(value);
        else if (name == "alt")
            node.set_alt(value);
        else if (name == "summary")
            node.set_summary(value);
        else
            throw std::invalid_argument(std::string(name));
    }

    static void set(InlineSpan& span, TextHalves attribute)
    {
        const auto [name, value] = attribute;
        if (name == "href")
            span.set_href(value);
        else if (name == "src")
            span.set_src(value);
        else if (name == "rel")
            span.set_rel(value);
        else if (name == "datetime")
            span.set_datetime(value);
        else
            throw std::invalid_argument(std::string(name));
    }

    std::string_view rest_;
    Document doc_;
    Caret anchor_;
    Caret caret_;
};

inline MarkedDocument read_outline(std::string_view outline)
{
    return OutlineReader(outline).read();
}

/// The outline of a document with its selection marked. The caret in a block without spans shows as `"|"`.
inline std::string marked_outline(Document doc, const Selection& selection)
{
    const auto mark = [&](Caret caret, std::string_view sign) {
        Node& node = doc.edit(caret.node);
        // A block without spans has no text to put a mark in, so the copy gets an empty span
        // first.
        if (node.spans.empty())
            node.spans.emplace_back();
        SpanText& text = node.spans.at(caret.span).text;
        text.insert(text.byte_offset(caret.offset), sign);
    };
    // The later end comes first, so that it does not move the other.
    const auto [start, end] = ordered_range(doc, selection);
    // With the anchor at 4 and the caret at 7, "one two" becomes "one two|" and then "one ^two|".
    // A collapsed selection gets the "|" alone.
    mark(end, end == selection.active ? "|" : "^");
    if (start != end)
        mark(start, start == selection.active ? "|" : "^");
    return document_outline(doc);
}

}  // namespace quorvel
