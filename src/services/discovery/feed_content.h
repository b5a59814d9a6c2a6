#pragma once

#include <string>
#include <string_view>

#include "document/document.h"
#include "services/discovery/feed_xml.h"

// The blocks that the body of a feed entry is built from.

namespace quorvel::feed {

/// Appends the body node's content by its declared type; untyped content is HTML when `html_default`.
void append_content(Document& doc, NodeId parent, std::string_view source, const XmlNode& node,
                    std::string_view base, bool html_default);

/// Appends plain text as paragraphs, which blank lines separate.
void append_plain_paragraphs(Document& doc, NodeId parent, std::string_view text);

/// Appends a paragraph of one link; of plain text when `href` is empty.
void append_link_para(Document& doc, NodeId parent, std::string_view text, std::string_view href);

/// Inserts a left-floated image as the child at `position`.
void insert_thumb(Document& doc, NodeId parent, std::size_t position, std::string_view src);

/// What two addresses of one picture share, whatever their scheme, query or size suffix.
std::string image_identity(std::string_view url);

/// Whether a node made from `from` on already shows the picture.
bool shows_image(const Document& doc, NodeId from, std::string_view url);

/// Whether a link text only invites the reader to read on.
bool is_read_more(std::string_view text);

/// Lowers the headings made from `from` on so that the highest is at level 3.
void demote_headings(Document& doc, NodeId from);

/// "1234567" as "1,234,567"; any other text unchanged.
std::string group_digits(std::string_view text);

}  // namespace quorvel::feed
