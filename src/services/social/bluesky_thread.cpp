/*
 * Lays out one thread in reading order: the posts above from the top down, the post asked for,
 * then its replies depth first. Parents come nested in one another, so they are collected from the
 * nearest outwards and then walked backwards. Each message is given the key of the post it
 * follows, which is what ties the thread together. An answer without a post gives a page with just
 * a note and the web link.
 */
#include <string>
#include <vector>

#include "foundation/text.h"
#include "services/common/forum_builders.h"
#include "services/common/forum_values.h"
#include "services/forums/bluesky_addresses.h"
#include "services/forums/forum_page.h"
#include "services/social/bluesky_pages.h"
#include "services/social/bluesky_posts.h"

namespace quorvel {
namespace {

using namespace forum;
using namespace forum::bluesky;

// An entry without a type counts as a post if it holds one. A typed entry is accepted on its type
// alone, so the callers still check for `post` before they add it.
bool is_post_view(const Json& entry)
{
    const std::string& type = str(entry, "$type");
    return type == "app.bsky.feed.defs#threadViewPost" || (type.empty() && entry.has("post"));
}

/// The posts above, the nearest first, as far as they are posts.
std::vector<const Json*> ancestors(const Json& entry)
{
    // The pointers lead into the caller's `Json`, which must outlive the chain unchanged. The walk
    // stops at the first parent that is not a post, so nothing above a deleted one is shown.
    std::vector<const Json*> chain;
    for (const Json* above = entry.has("parent") ? &entry["parent"] : nullptr; above && is_post_view(*above);
         above = above->has("parent") ? &(*above)["parent"] : nullptr)
        chain.push_back(above);
    return chain;
}

std::string key_of(const Json& post)
{
    return std::string(rkey_of(str(post, "uri")));
}

/// Each reply follows the post it answers, and its own replies follow it.
void add_replies(Document& doc, NodeId parent, const Json& entry, std::string_view parent_key)
{
    for (const Json& reply : arr(entry, "replies")) {
        if (!is_post_view(reply) || !reply.has("post"))
            continue;
        // Every reply goes to the same document parent, however deep it is; its place in the tree
        // is carried by `parent_key` and the nest flag.
        add_post(doc, parent, reply["post"], parent_key, true, false);
        add_replies(doc, parent, reply, key_of(reply["post"]));
    }
}

}  // namespace

Document bsky_thread_document(const Json& view, const ForumRef& ref)
{
    Document doc;
    const Json& entry = view["thread"];
    if (!view.has("thread") || !is_post_view(entry)) {
        start_document(doc, "Bluesky");
        add_note(doc, doc.root, "Post not found (deleted, or hidden from logged-out viewers).");
        add_web_link(doc, doc.root, ref);
        return doc;
    }
    const Json& post = entry["post"];
    const NodeId thread = start_document(
        doc, "Bluesky — " + (post.has("author") ? display_of(post["author"]) : std::string("post")));

    const std::vector<const Json*> chain = ancestors(entry);
    // Empty for the topmost post, which follows nothing shown. If the chain holds C, B, A, the
    // loop adds A, then B after A, then C after B, and the post asked for follows C.
    std::string previous;
    for (auto above = chain.rbegin(); above != chain.rend(); ++above) {
        if ((*above)->has("post")) {
            add_post(doc, thread, (**above)["post"], previous, false, false);
            previous = key_of((**above)["post"]);
        }
    }
    if (entry.has("post")) {
        add_post(doc, thread, post, previous, false, false);
        add_replies(doc, thread, entry, key_of(post));
    }
    native_links(doc);
    add_web_link(doc, doc.root, ref);
    return doc;
}

}  // namespace quorvel
