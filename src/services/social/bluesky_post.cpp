/*
 * Turns one post of a Bluesky answer into a message of the document and, for a listing, adds the
 * link to its thread. `add_post` creates the message first, hangs the text and the embed below it
 * in that order, and returns its node, which `add_comments_link` can take as the place for the
 * link. Author and time links are built from the handle, so they depend on the author data in the
 * answer.
 */
#include <string>

#include "foundation/text.h"
#include "services/common/forum_builders.h"
#include "services/common/forum_values.h"
#include "services/forums/bluesky_addresses.h"
#include "services/social/bluesky_posts.h"

namespace quorvel::forum::bluesky {
namespace {

// The likes are given even at zero, replies and reposts only above zero. A post with 5 likes, 2
// replies and 1 repost gets three parts; in a listing the replies drop out and two remain.
std::string counts_text(const Json& post, bool listing)
{
    std::string counts = count(num(post, "likeCount"), "like", "likes");
    if (const std::int64_t replies = num(post, "replyCount"); replies > 0 && !listing)
        counts += " · " + count(replies, "reply", "replies");
    if (const std::int64_t reposts = num(post, "repostCount"); reposts > 0)
        counts += " · " + count(reposts, "repost", "reposts");
    return counts;
}

std::string thread_ref(const Json& author, const Json& post)
{
    return bsky_ref(concat({handle_of(author), "/post/", rkey_of(str(post, "uri"))}));
}

}  // namespace

NodeId add_post(Document& doc, NodeId parent, const Json& post, std::string_view answered, bool nest,
                bool listing)
{
    const bool has_author = post.has("author");
    const Json& author = post["author"];
    // Both links below begin with this handle, so when it is empty the author and the time stay
    // plain text.
    const std::string& actor = handle_of(author);
    const Json& record = post["record"];
    // The label is the record key from the post's `uri`. The thread page derives `answered` in the
    // same way, so the two must stay alike for a reply to find its post.
    const NodeId message =
        add_message(doc, parent,
                    {.label = std::string(rkey_of(str(post, "uri"))),
                     .author = has_author ? display_of(author) : std::string(),
                     .author_ref = actor.empty() ? std::string() : bsky_ref(actor),
                     .time = std::string(first_nonempty({str(record, "createdAt"), str(post, "indexedAt")})),
                     .time_ref = actor.empty() ? std::string() : thread_ref(author, post),
                     .parent = std::string(answered),
                     .nest = nest,
                     .score = counts_text(post, listing)});
    if (post.has("record"))
        add_rich_text(doc, message, str(record, "text"), arr(record, "facets"), NodeKind::Paragraph);
    if (post.has("embed"))
        add_embed(doc, message, post["embed"]);
    return message;
}

void add_comments_link(Document& doc, NodeId message, const Json& post)
{
    if (!post.has("author"))
        return;
    // A post without replies still gets its link, worded "discuss" instead of "0 comments".
    const std::int64_t n = num(post, "replyCount");
    add_link_block(doc, message, NodeKind::Caption, n > 0 ? count(n, "comment", "comments") : "discuss",
                   thread_ref(post["author"], post), InlineRole::Metadata);
}

}  // namespace quorvel::forum::bluesky
