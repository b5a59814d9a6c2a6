#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "document/document.h"

namespace quorvel::forum {

/// A range of bytes in a post that is a link, a mention or a tag.
struct TextLink {
    std::uint32_t start = 0;
    std::uint32_t end = 0;
    std::string target;
    std::string_view rel;  ///< A literal.
    std::string label;     ///< Shown instead of the covered text, unless empty.
    bool hidden = false;   ///< The covered text is left out, and no link made.
};

/// Whether a text holds HTML character references.
enum class Entities { Literal, Decoded };

/// Appends a text as nodes of `kind`, one for each stretch between blank lines, with its ranges as links.
/// Ranges that are empty, overlap an earlier one or end beyond the text stay plain.
void add_linked_text(Document& doc, NodeId parent, std::string_view text, std::vector<TextLink> links,
                     NodeKind kind, Entities entities);

}  // namespace quorvel::forum
