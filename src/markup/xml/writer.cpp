/*
 * Turns a document tree into XML text: one pass over the tree checks it and a second writes it.
 * The check throws on a missing node or excessive nesting before anything is written, and notes
 * which nodes the root reaches, which decides later whether a span keeps its target. The second
 * pass goes from each block to its attributes, spans, front matter and children and appends to one
 * string, with the vocabulary's tables fixing which fields are written and in what order. At the
 * end the caller can have the spans collected that found no place in the output.
 */
#include <cmath>
#include <concepts>
#include <cstddef>
#include <stdexcept>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "document/kinds.h"
#include "document/node_building.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "markup/xml.h"
#include "markup/xml/characters.h"
#include "markup/xml/vocabulary.h"

namespace quorvel::xml {
namespace {

[[noreturn]] void refuse(std::string_view reason)
{
    throw std::invalid_argument(concat({"XML export: ", reason}));
}

// A node that takes no inline content still has its span written if that span is an image's link,
// as an href attribute, so it is not reported as unwritten.
bool writes_spans(NodeView node)
{
    return accepts_inline(node.kind) || image_link_href(node);
}

/// A relation becomes the element word only where the reader will derive the same kind from it.
std::string_view element_word(const InlineSpan& span)
{
    // A text run with rel "updated author" becomes an author element, because the order of the
    // table decides and not the order in rel. A run of another kind, such as Math, keeps its own
    // tag and its whole rel.
    if (span.kind == (span.href().empty() ? InlineKind::Text : InlineKind::Link))
        for (const std::string_view relation : kRelationTags)
            if (rel_has(span.rel(), relation))
                return relation;
    return inline_tag(span.kind);
}

std::string without_relation(std::string_view rel, std::string_view relation)
{
    // The element word already states this relation, so only the others remain: "updated author"
    // on an author element leaves "updated", and "author" alone leaves an empty string, which is
    // then not written.
    std::vector<std::string_view> relations = split_words(rel, kBlanks);
    std::erase(relations, relation);
    return join(relations, " ");
}

std::string mark_words(Marks marks)
{
    std::string words;
    // Goes through the table and not the bits, so the words come in table order. No marks give an
    // empty string and thus no attribute.
    for (const auto& [mark, name] : kMarkNames)
        if ((marks & mark) != 0)
            append_separated(words, " ", name);
    return words;
}

/// Where text stands beside elements, added white space would become part of it.
enum class Form { Indented, Compact };

class Writer {
public:
    // Ids index in_tree_ directly, so it gets a slot for each id below next_id, false until the
    // survey reaches that node.
    Writer(const Document& doc, XmlInvalid invalid) : doc_(doc), invalid_(invalid), in_tree_(doc.next_id()) {}

    std::string write() &&
    {
        // Must come first: write_node recurses without a depth check and fetches children without
        // asking whether they exist.
        survey(doc_.root, 0);
        write_node(doc_.get(doc_.root), 0, Form::Indented);
        return std::move(out_);
    }

private:
    /// Checks the shape of the tree, and notes which nodes a span's target can name.
    void survey(NodeId id, int depth)
    {
        // The root is at depth 0, so depths 0 to 255 pass and a 257th level is refused. A child
        // list that leads back to an ancestor ends here too.
        if (depth == kMaxDepth)
            refuse("nesting too deep");
        if (!doc_.has(id))
            refuse("invalid node ID");
        in_tree_[id] = true;
        for (const NodeId child : doc_.get(id).children)
            survey(child, depth + 1);
    }

    void write_node(NodeView node, int depth, Form form)
    {
        const std::string_view tag = block_tag(node);
        if (tag.empty())
            refuse("unknown node kind");

        begin_line(depth, form);
        out_.append("<").append(tag);
        write_attributes(node, tag);
        if (has_text(node) || has_front_matter(node) || !node.children.empty()) {
            out_ += '>';
            // Compact is handed down to all descendants, since a line break added among them could
            // be read back as text. The line end after the end tag still follows the outer form.
            write_content(node, depth, has_text(node) ? Form::Compact : form);
            write_end_tag(tag);
        } else {
            out_ += "/>";
        }
        end_line(form);
    }

    void write_content(NodeView node, int depth, Form form)
    {
        end_line(form);
        if (has_text(node))
            for (const InlineSpan& span : node.spans)
                write_span(span);
        if (has_front_matter(node))
            write_front_matter(depth + 1, form);
        for (const NodeId child : node.children)
            write_node(doc_.get(child), depth + 1, form);
        // Indents the end tag to the depth of its start tag.
        begin_line(depth, form);
    }

    void write_front_matter(int depth, Form form)
    {
        begin_line(depth, form);
        out_.append("<").append(kFrontMatterTag).append(">");
        write_text(doc_.meta.front_matter, Place::Content);
        write_end_tag(kFrontMatterTag);
        end_line(form);
    }

    void write_attributes(NodeView node, std::string_view tag)
    {
        // The level that goes with the tag counts as the default, so a level attribute appears
        // only where the node differs from it.
        const Node usual{.level = block_kind(tag)->level};
        const Node record(node);
        // Written without comparison to a default, so each block carries the id that a span's
        // target can refer to.
        write_attribute(kIdAttribute, std::to_string(node.id));
        for (const Attribute<NodeField>& attribute : kNodeAttributes)
            std::visit([&](auto field) { write_field(attribute.name, field, record, usual); },
                       attribute.field);
        if (node.kind == NodeKind::Doc)
            for (const auto& [name, field] : kMetaAttributes)
                write_attribute(name, doc_.meta.*field);
    }

    void write_span(const InlineSpan& span)
    {
        const std::string_view tag = element_word(span);
        if (tag.empty())
            refuse("unknown inline kind");

        const InlineSpan attributes = attributes_of(span, tag);
        const InlineSpan usual;
        // A run with nothing left for attributes to say becomes bare text; otherwise even a Text
        // run needs an element to carry them.
        if (tag == inline_tag(InlineKind::Text) && attributes == usual) {
            write_text(span.text, Place::Content);
            return;
        }

        out_.append("<").append(tag);
        for (const Attribute<SpanField>& attribute : kSpanAttributes)
            std::visit([&](auto field) { write_field(name_on(tag, attribute), field, attributes, usual); },
                       attribute.field);
        if (is_object(span.kind)) {
            out_ += "/>";
        } else {
            out_ += '>';
            write_text(span.text, Place::Content);
            write_end_tag(tag);
        }
    }

    /// What is left for attributes to say of a span, beside its element word and its text.
    InlineSpan attributes_of(InlineSpan span, std::string_view tag) const
    {
        // The tag implies this mark already, so it is not repeated in the marks attribute.
        span.marks &= static_cast<Marks>(~implied_mark(span.kind));
        if (is_one_of(tag, kRelationTags))
            span.set_rel(without_relation(span.rel(), tag));
        // The reader refuses a whole file for one target that it cannot find.
        if (span.target() >= in_tree_.size() || !in_tree_[span.target()])
            span.set_target(kNoNode);
        // Tag and content speak for these two. With both reset, comparing with a default span
        // shows whether any attribute is left.
        span.kind = InlineKind::Text;
        span.text.clear();
        return span;
    }

    template <class Record, class Value>
    void write_field(std::string_view name, Value Record::*field, const Record& record, const Record& usual)
    {
        if (record.*field != usual.*field)
            write_attribute(name, value_text(record.*field));
    }

    /// A field of the attributes that a node or a span keeps apart.
    template <class Record, class Fields, class Value>
    requires std::same_as<decltype(Record::attributes), RareFields<Fields>>
    void write_field(std::string_view name, Value Fields::*field, const Record& record, const Record& usual)
    {
        // Unwraps the separate records on both sides and ends in the overload above, as the field
        // now belongs to the record itself.
        write_field(name, field, record.attributes.get(), usual.attributes.get());
    }

    // The last parameter only lets the visitor call all overloads alike; a link is written
    // whenever there is one.
    void write_field(std::string_view name, ImageLink, NodeView node, NodeView)
    {
        if (const SharedString* href = image_link_href(node))
            write_attribute(name, *href);
    }

    static std::string_view value_text(const SharedString& text) { return text; }
    static std::string_view value_text(bool flag) { return flag ? "true" : "false"; }
    static std::string_view value_text(InlineRole role)
    {
        // Other roles give an empty value, which write_attribute drops.
        return role == InlineRole::Metadata ? "metadata" : "";
    }
    static std::string value_text(Marks marks) { return mark_words(marks); }
    static std::string value_text(std::integral auto number) { return std::to_string(number); }

    /// Nine digits bring back the same float.
    static std::string value_text(float scale)
    {
        if (!std::isfinite(scale))
            refuse("non-finite scale");
        return fmt::format("{:.9g}", static_cast<double>(scale));
    }

    void write_attribute(std::string_view name, std::string_view value)
    {
        // This is how unset metadata, unnamed roles and an emptied rel fall away.
        if (value.empty())
            return;
        out_.append(" ").append(name).append("=\"");
        write_text(value, Place::AttributeValue);
        out_ += '"';
    }

    void write_text(std::string_view text, Place place)
    {
        // Attribute values pass through here as well as content, so escaping and the choice
        // between repair and refusal are made in one place.
        if (is_valid_text(text))
            append_escaped(out_, text, place);
        else if (invalid_ == XmlInvalid::Replace)
            append_escaped(out_, repaired(text), place);
        else
            refuse("invalid UTF-8 or XML character");
    }

    void write_end_tag(std::string_view tag) { out_.append("</").append(tag).append(">"); }

    void begin_line(int depth, Form form)
    {
        if (form == Form::Indented)
            out_.append(2 * static_cast<std::size_t>(depth), ' ');
    }

    void end_line(Form form)
    {
        if (form == Form::Indented)
            out_ += '\n';
    }

    // An image's link span does not count as text, so it gives the element no content and does not
    // make it compact.
    static bool has_text(NodeView node) { return accepts_inline(node.kind) && !node.spans.empty(); }

    bool has_front_matter(NodeView node) const
    {
        return node.kind == NodeKind::Doc && !doc_.meta.front_matter.empty();
    }

    // Borrowed, so the document must outlive the writer.
    const Document& doc_;
    XmlInvalid invalid_;
    /// Indexed by id.
    std::vector<bool> in_tree_;
    std::string out_;
};

}  // namespace
}  // namespace quorvel::xml

namespace quorvel {

std::string serialize_xml(const Document& doc, std::vector<NodeId>* unwritten, XmlInvalid invalid)
{
    if (doc.get(doc.root).kind != NodeKind::Doc)
        xml::refuse("missing document root");
    // A refusal throws here, before the caller's list of unwritten spans is touched.
    std::string text = xml::Writer(doc, invalid).write();
    if (unwritten)
        collect_unwritten_spans(doc, xml::writes_spans, *unwritten);
    return text;
}

bool path_uses_xml(std::string_view path)
{
    return path_ends_with_ci(path, ".xml");
}

}  // namespace quorvel
