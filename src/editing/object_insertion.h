#pragma once

#include <optional>
#include <string_view>

#include "document/anchor_index.h"
#include "document/caret.h"

// Objects placed after the caret's block, or inside its cell. An empty address is refused.

namespace quorvel {

/// Inserts a transclusion of an anchor, path or address, and puts the caret on it.
std::optional<NodeId> insert_transclude(Document& doc, Caret& caret, std::string_view source);

/// An image to insert.
struct ImageReference {
    std::string_view address;
    std::string_view alt{};  ///< The address stands in for an empty one.
};

/// Inserts an image block and, for the caret, an empty paragraph after it.
std::optional<NodeId> insert_image(Document& doc, Caret& caret, const ImageReference& image);

/// Inserts a figure, with the caret in its caption.
std::optional<NodeId> insert_figure(Document& doc, Caret& caret, const ImageReference& image,
                                    std::string_view caption);

/// Adds an entry to the bibliography, which is made if there is none, and moves the caret into the entry.
std::optional<NodeId> insert_biblio_entry(Document& doc, Caret& caret, std::string_view key);

/// Moves a caret from a transclusion of this same document to the passage that it shows, found through
/// `anchors` where it is given, which answers as a walk of the document does.
bool redirect_transclude_caret(const Document& doc, Caret& caret, AnchorIndex* anchors = nullptr);

/// Redirects the caret as above, and tells whether there is then a block at it whose text can be edited.
bool enter_editable_text(const Document& doc, Caret& caret);

}  // namespace quorvel
