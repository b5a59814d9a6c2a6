#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "document/document.h"
#include "services/usenet/nntp_article.h"

// The body of an article as blocks: paragraphs, quotations, code, an attached patch and a signature.
// Lines keep their breaks; nothing in the text becomes a link or a style.

namespace quorvel {

/// One line of a body, without its quote markers.
struct BodyLine {
    int depth = 0;  ///< How many ">" stood in front of it.
    std::string text;
};

/// Appends the blocks of a plain-text body, rejoining format=flowed lines when `flowed` is set.
void append_usenet_body(Document& doc, NodeId parent, std::string_view body, bool flowed);

/// Appends the body, plain or HTML, and a note for each attachment.
void add_article_body(Document& doc, NodeId parent, const NntpArticle& article);

/// The texts joined by line feeds, the quote depths left out.
std::string join_lines(const std::vector<BodyLine>& lines);

}  // namespace quorvel
