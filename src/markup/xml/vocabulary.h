#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "document/document.h"

// The names that the XML reader and writer agree on. Attributes are listed in the order in which they are
// written, and one that is left out stands for its field's default.

namespace quorvel::xml {

/// How many levels of block elements a file may have, the root included.
inline constexpr int kMaxDepth = 256;

inline constexpr std::string_view kFrontMatterTag = "front-matter";
inline constexpr std::string_view kIdAttribute = "nid";

/// Inline elements that stand for a text or link run with that word in its `rel`.
inline constexpr std::array<std::string_view, 3> kRelationTags{"author", "published", "updated"};

template <class Field>
struct Attribute {
    std::string_view name;
    Field field;
};

/// The address that an image links to, which is kept as its one span rather than in a field.
struct ImageLink {};

using NodeField = std::variant<int Node::*, bool Node::*, int NodeAttributes::*, float NodeAttributes::*,
                               SharedString NodeAttributes::*, ImageLink>;

inline constexpr auto kNodeAttributes = std::to_array<Attribute<NodeField>>({
    {"level", &Node::level},
    {"colspan", &NodeAttributes::colspan},
    {"rowspan", &NodeAttributes::rowspan},
    {"width", &NodeAttributes::width},
    {"height", &NodeAttributes::height},
    {"alt", &NodeAttributes::alt},
    {"src", &NodeAttributes::src},
    {"href", ImageLink{}},
    {"expanded", &Node::expanded},
    {"summary", &NodeAttributes::summary},
    {"float", &NodeAttributes::float_side},
    {"align", &NodeAttributes::align},
    {"valign", &NodeAttributes::valign},
    {"cols", &NodeAttributes::cols},
    {"frame", &NodeAttributes::frame},
    {"rules", &NodeAttributes::rules},
    {"scale", &NodeAttributes::scale},
    {"label", &NodeAttributes::label},
    {"tags", &NodeAttributes::tags},
    {"style", &NodeAttributes::style},
});

using MetaField = std::string DocumentMeta::*;

/// The further attributes of the root.
inline constexpr auto kMetaAttributes = std::to_array<Attribute<MetaField>>({
    {"title", &DocumentMeta::title},
    {"lang", &DocumentMeta::lang},
    {"author", &DocumentMeta::author},
});

using SpanField = std::variant<InlineRole InlineSpan::*, Marks InlineSpan::*, SharedString SpanAttributes::*,
                               NodeId SpanAttributes::*, std::uint16_t InlineSpan::*, bool InlineSpan::*>;

inline constexpr auto kSpanAttributes = std::to_array<Attribute<SpanField>>({
    {"role", &InlineSpan::role},
    {"marks", &InlineSpan::marks},
    {"href", &SpanAttributes::href},
    {"rel", &SpanAttributes::rel},
    {"datetime", &SpanAttributes::datetime},
    {"target", &SpanAttributes::target},
    {"src", &SpanAttributes::src},
    {"alt", &SpanAttributes::alt},
    {"width", &InlineSpan::width},
    {"height", &InlineSpan::height},
    {"display", &InlineSpan::display},
});

/// What an attribute is called on this inline element: an author has a "ref" in place of an "href".
constexpr std::string_view name_on(std::string_view tag, const Attribute<SpanField>& attribute)
{
    return tag == "author" && attribute.name == "href" ? "ref" : attribute.name;
}

/// Whether runs of this kind are written as empty elements, their text being only a placeholder.
constexpr bool is_object(InlineKind kind)
{
    return kind == InlineKind::Image || kind == InlineKind::Math;
}

}  // namespace quorvel::xml
