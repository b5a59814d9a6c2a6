#pragma once

#include <string>
#include <string_view>

#include "document/document.h"
#include "foundation/json.h"

// What the thread and the catalog of a board both show of a post: its file and its comment.

namespace quorvel::forum::fourchan {

/// The time stamp that names a post's file; empty when the post has none.
std::string tim_str(const Json& post);

/// The comment's HTML without the word-break hints that the service scatters in long words.
std::string clean_comment(std::string_view html);

/// The address of a file without its extension: the thumbnail adds "s.jpg", the file its extension.
std::string file_base(std::string_view board, std::string_view tim);

/// Appends the thumbnail, floating left, linked to the file unless the extension is empty.
void add_thumb(Document& doc, NodeId parent, std::string_view base, std::string_view ext);

/// Appends the thumbnail and a caption of name, size and dimensions, if the post has a file.
void add_file(Document& doc, NodeId parent, const Json& post, std::string_view board);

}  // namespace quorvel::forum::fourchan
