#include <algorithm>
#include <cmath>
#include <concepts>
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "document/kinds.h"
#include "document/node_building.h"
#include "document/spare_room.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "markup/xml.h"
#include "markup/xml/scanner.h"
#include "markup/xml/vocabulary.h"

namespace quorvel::xml {
namespace {

std::optional<BlockKind> block_element(std::string_view tag)
{
    return is_one_of(tag, {"heading", "header"}) ? BlockKind{NodeKind::Heading} : block_kind(tag);
}

std::optional<InlineKind> inline_element(std::string_view tag)
{
    return is_one_of(tag, kRelationTags) ? InlineKind::Text : inline_kind(tag);
}

void add_relation(InlineSpan& span, std::string_view relation)
{
    if (!rel_has(span.rel(), relation)) {
        std::string rel(relation);
        append_separated(rel, " ", span.rel());
        span.set_rel(std::move(rel));
    }
    if (!span.href().empty())
        span.kind = InlineKind::Link;
}

class Reader {
public:
    explicit Reader(std::string_view text) : in_(text) {}

    Document read() &&
    {
        in_.skip_spaces();
        if (in_.next_tag_name() != block_tag(NodeKind::Doc))
            in_.fail("expected <doc> root");
        read_block(kNoNode, 0);
        in_.skip_spaces();
        if (!in_.at_end())
            in_.fail("trailing content");
        resolve_targets();
        fit_long_children(doc_, doc_.root);
        return std::move(doc_);
    }

private:
    void read_block(NodeId parent, int depth)
    {
        if (depth == kMaxDepth)
            in_.fail("nesting too deep");
        const StartTag tag = in_.read_start_tag();
        const std::optional<BlockKind> block = block_element(tag.name);
        if (!block)
            in_.fail("unknown block element: ", tag.name);
        if ((block->kind == NodeKind::Doc) != (parent == kNoNode))
            in_.fail("doc must be the sole root element");

        Node& node = doc_.edit(doc_.create(block->kind, parent));
        node.level = block->level;
        for (const TagAttribute& attribute : tag.attributes)
            apply(attribute, node);
        if (tag.self_closed)
            return;

        if (accepts_inline(node.kind))
            read_mixed_content(node.id, depth);
        else
            read_children(node.id, depth);
        in_.read_end_tag(tag.name);
    }

    bool at_end_tag() const
    {
        if (in_.at_end())
            in_.fail("unclosed element");
        return in_.at("</");
    }

    void read_children(NodeId id, int depth)
    {
        while (!at_end_tag()) {
            if (id == doc_.root && in_.next_tag_name().starts_with(kFrontMatterTag))
                read_front_matter();
            else if (in_.at("<"))
                read_block(id, depth + 1);
            else if (!is_blank(in_.read_content(), kXmlSpaces))
                in_.fail("text is not allowed in this container");
        }
    }

    /// White space beside a child element is indentation; anywhere else it is text.
    void read_mixed_content(NodeId id, int depth)
    {
        bool after_child = false;
        while (!at_end_tag()) {
            if (at_child_element()) {
                read_block(id, depth + 1);
                after_child = true;
            } else if (in_.at("<")) {
                doc_.append_span(id, read_inline());
                after_child = false;
            } else if (std::string text = in_.read_content();
                       !is_blank(text, kXmlSpaces) || !(after_child || at_child_element())) {
                doc_.append_span(id, {.text = std::move(text)});
                after_child = false;
            }
        }
    }

    bool at_child_element() const
    {
        return in_.at("<") && !in_.at("</") && !inline_element(in_.next_tag_name());
    }

    void read_front_matter()
    {
        const StartTag tag = in_.read_start_tag();
        if (tag.name != kFrontMatterTag)
            in_.fail("invalid metadata element");
        if (!tag.attributes.empty())
            in_.fail("front-matter has no attributes");
        if (std::exchange(has_front_matter_, true))
            in_.fail("duplicate front-matter");
        if (tag.self_closed)
            return;
        doc_.meta.front_matter = in_.read_content();
        in_.read_end_tag(tag.name);
    }

    InlineSpan read_inline()
    {
        const StartTag tag = in_.read_start_tag();
        InlineSpan span{.kind = inline_element(tag.name).value()};
        for (const TagAttribute& attribute : tag.attributes)
            apply(attribute, tag.name, span);
        if (is_one_of(tag.name, kRelationTags))
            add_relation(span, tag.name);

        if (is_object(span.kind))
            span.text = kObjectReplacement;
        else if (!tag.self_closed)
            span.text = in_.read_content();
        if (!tag.self_closed)
            in_.read_end_tag(tag.name);
        return span;
    }

    /// A target may lie ahead, so until the end it holds where the file's own number for its node was kept.
    void resolve_targets()
    {
        for (NodeId id = doc_.root; id < doc_.next_id(); ++id) {
            for (InlineSpan& span : doc_.edit(id).spans) {
                if (span.target() == kNoNode)
                    continue;
                const auto known = node_of_nid_.find(target_nids_[span.target() - 1]);
                if (known == node_of_nid_.end())
                    in_.fail("inline target refers to unknown nid");
                span.set_target(known->second);
            }
        }
    }

    void apply(const TagAttribute& attribute, Node& node)
    {
        const auto own = std::ranges::find(kNodeAttributes, attribute.name, &Attribute<NodeField>::name);
        const auto meta = std::ranges::find(kMetaAttributes, attribute.name, &Attribute<MetaField>::name);
        if (attribute.name == kIdAttribute)
            note_nid(attribute, node.id);
        else if (own != kNodeAttributes.end())
            std::visit([&](auto field) { set_field(node, field, attribute); }, own->field);
        else if (meta != kMetaAttributes.end() && node.kind == NodeKind::Doc)
            doc_.meta.*meta->field = attribute.value;
        else
            fail_on_node_attribute(attribute);
    }

    void apply(const TagAttribute& attribute, std::string_view tag, InlineSpan& span)
    {
        const auto known = std::ranges::find(kSpanAttributes, attribute.name,
                                             [=](const auto& row) { return name_on(tag, row); });
        if (known == kSpanAttributes.end())
            in_.fail("unknown inline attribute: ", attribute.name);
        std::visit([&](auto field) { set_field(span, field, attribute); }, known->field);
    }

    void note_nid(const TagAttribute& attribute, NodeId id)
    {
        std::uint64_t nid = 0;
        decode(attribute, nid);
        if (nid == 0 || !node_of_nid_.emplace(nid, id).second)
            in_.fail("duplicate or zero nid");
    }

    template <class Record, class Value>
    void set_field(Record& record, Value Record::*field, const TagAttribute& attribute) const
    {
        decode(attribute, record.*field);
    }

    /// A field of the attributes that a node or a span keeps apart.
    template <class Record, class Fields, class Value>
    requires std::same_as<decltype(Record::attributes), RareFields<Fields>>
    void set_field(Record& record, Value Fields::*field, const TagAttribute& attribute) const
    {
        Value value{};
        decode(attribute, value);
        record.attributes.set(field, std::move(value));
    }

    /// A file numbers its nodes as it likes, up to 64 bits, and a target may come before the node it names.
    void set_field(InlineSpan& span, NodeId SpanAttributes::*, const TagAttribute& attribute)
    {
        std::uint64_t nid = 0;
        decode(attribute, nid);
        if (nid == 0)
            return;
        if (target_nids_.size() + 1 >= kIdBound)
            in_.fail("too many inline targets");
        target_nids_.push_back(nid);
        span.set_target(static_cast<NodeId>(target_nids_.size()));
    }

    void set_field(Node& node, ImageLink, const TagAttribute& attribute) const
    {
        if (node.kind != NodeKind::Image)
            fail_on_node_attribute(attribute);
        if (!attribute.value.empty())
            node.spans.push_back(inline_link({}, attribute.value));
    }

    [[noreturn]] void fail_on_node_attribute(const TagAttribute& attribute) const
    {
        in_.fail("unknown node attribute: ", attribute.name);
    }

    static void decode(const TagAttribute& attribute, SharedString& text) { text = attribute.value; }

    void decode(const TagAttribute& attribute, bool& flag) const
    {
        if (!is_one_of(attribute.value, {"true", "false"}))
            in_.fail("expected true or false");
        flag = attribute.value == "true";
    }

    void decode(const TagAttribute& attribute, int& number) const
    {
        const auto value = parse_int<std::int64_t>(attribute.value);
        if (!value || !std::in_range<int>(*value) || attribute.value.starts_with('+'))
            in_.fail("invalid integer attribute");
        number = static_cast<int>(*value);
    }

    template <std::unsigned_integral Number>
    void decode(const TagAttribute& attribute, Number& number) const
    {
        const std::optional<Number> value = parse_digits<Number>(attribute.value);
        if (!value)
            in_.fail("invalid unsigned attribute: ", attribute.name);
        number = *value;
    }

    void decode(const TagAttribute& attribute, float& scale) const
    {
        // Not the largest float, whose nine digits lie just above it, but the first number that rounds past
        // it.
        constexpr double kOverflow = 0x1.ffffffp127;
        if (std::abs(parse_double(attribute.value).value_or(kOverflow)) >= kOverflow)
            in_.fail("invalid scale attribute");
        scale = leading_float(attribute.value);
    }

    void decode(const TagAttribute& attribute, InlineRole& role) const
    {
        if (!is_one_of(attribute.value, {"normal", "metadata"}))
            in_.fail("unknown inline role");
        role = attribute.value == "metadata" ? InlineRole::Metadata : InlineRole::Normal;
    }

    void decode(const TagAttribute& attribute, Marks& marks) const
    {
        for (const std::string_view word : split_nonempty(attribute.value, ' ')) {
            const auto known = std::ranges::find(kMarkNames, word, &MarkName::name);
            if (known == kMarkNames.end())
                in_.fail("unknown inline mark: ", word);
            marks |= known->mark;
        }
    }

    Scanner in_;
    Document doc_;
    std::unordered_map<std::uint64_t, NodeId> node_of_nid_;
    /// The numbers of the targets read, which their runs hold the places of, counted from 1.
    std::vector<std::uint64_t> target_nids_;
    bool has_front_matter_ = false;
};

}  // namespace
}  // namespace quorvel::xml

namespace quorvel {

Document parse_xml(std::string_view text)
{
    return xml::Reader(text).read();
}

}  // namespace quorvel
