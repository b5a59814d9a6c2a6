#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The feed reader's own XML tree: forgiving, flat, and with names matched as written, prefix included.
// It is unrelated to the reader of our XML document format.

namespace quorvel::feed {

/// One element. Node 0 is the document itself: it has no name, and its text is what stands outside
/// every element. A node follows its parent in the vector.
struct XmlNode {
    std::string name;   ///< Lower-cased, prefix included ("media:thumbnail").
    std::string attrs;  ///< The start tag after the name, undecoded, without the "/" of an empty element.
    std::vector<std::int32_t> child_indices;
    std::string text;                 ///< The element's own character data, decoded; CDATA verbatim.
    std::uint32_t content_begin = 0;  ///< Just past the start tag.
    std::uint32_t content_end = 0;    ///< At the "<" of the end tag; the source's end if none came.
};

using XmlNodes = std::vector<XmlNode>;

/// Reads any text; what is malformed gives a partial tree.
XmlNodes parse_xml(std::string_view source);

/// The ">" that closes a tag opened before `from`, quoted runs taken whole; `npos` when there is none.
std::size_t tag_close(std::string_view source, std::size_t from);

/// The ">" that ends a declaration opened before `from`, with "[" and "]" nesting; `npos` when none does.
std::size_t declaration_close(std::string_view source, std::size_t from);

/// The lower-cased name at the start of a tag's text, after "<" or "</".
std::string xml_name(std::string_view tag_text);

/// The first direct child with the name, or null.
const XmlNode* child(const XmlNodes& nodes, const XmlNode& node, std::string_view name);

/// Every direct child with the name, in order.
std::vector<const XmlNode*> children(const XmlNodes& nodes, const XmlNode& node, std::string_view name);

/// The `trimmed` text of `child`; empty when there is none.
std::string child_text(const XmlNodes& nodes, const XmlNode& node, std::string_view name);

/// The text with each run of XML white space made one blank, and none at either end.
std::string trimmed(std::string_view text);

/// The markup between an element's tags in the source; empty when the offsets do not fit it.
std::string_view inner_markup(std::string_view source, const XmlNode& node);

/// The plain text of an Atom text construct; empty for null.
std::string text_construct(std::string_view source, const XmlNode* node);

}  // namespace quorvel::feed
