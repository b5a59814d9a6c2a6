#pragma once

#include <string_view>

#include "document/document.h"
#include "foundation/json.h"

// The pieces of which the feed and thread pages of Bluesky are made.

namespace quorvel::forum::bluesky {

/// Appends a text as paragraphs of `kind`, its facets as links. A facet that does not fall on the
/// boundaries of characters within the text is left out.
void add_rich_text(Document& doc, NodeId parent, std::string_view text, const std::vector<Json>& facets,
                   NodeKind kind);

/// Appends a picture, linked to `link` where that differs from the picture itself.
void add_image(Document& doc, NodeId parent, std::string_view src, std::string_view alt,
               std::string_view link);

/// Appends what a post embeds: pictures, a video, a link card or a quoted post.
void add_embed(Document& doc, NodeId parent, const Json& embed);

/// Appends a quoted post: who wrote it, its text and what it embeds.
void add_quoted(Document& doc, NodeId parent, const Json& record);

/// Appends a post as a message, and answers it. `answered` is the key of the post it follows, if that is
/// shown; a listing leaves the replies to `add_comments_link`.
NodeId add_post(Document& doc, NodeId parent, const Json& post, std::string_view answered, bool nest,
                bool listing);

/// Appends the link from a listed post to its thread.
void add_comments_link(Document& doc, NodeId message, const Json& post);

}  // namespace quorvel::forum::bluesky
