/*
 * Builds the document for a Bluesky listing: a profile, a custom feed, a hashtag, a search or a
 * list of feeds. The path in the `ForumRef` and the optional `about` object decide the title and
 * header, while the entries come from whichever arrays the answer in `view` holds. Below them
 * follow a note if there were none, a link to the next page if the answer has a cursor, and the
 * link to the web page.
 */
#include <string>

#include "foundation/percent_coding.h"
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

bool is_hashtag_page(std::string_view path)
{
    return path.size() > 7 && path.starts_with("hashtag/");
}

bool is_feed_page(std::string_view path)
{
    return contains(path, "/feed/");
}

/// The first author of the feed that the path's actor names.
std::string author_in_feed(const Json& view, std::string_view actor)
{
    for (const Json& item : arr(view, "feed")) {
        const Json& post = item["post"];
        // Entries without a post or an author cannot name anyone and are passed over.
        if (!post.is_object() || !post.has("author"))
            continue;
        const Json& author = post["author"];
        // The path may name the actor by handle or by DID, so both are compared. The feed can hold
        // other people's posts, as reposts do, hence the search for a match instead of taking the
        // first entry.
        if (handle_of(author) == actor || str(author, "did") == actor)
            return display_of(author);
    }
    // With no post by the actor, the name from the path has to do.
    return concat({"@", actor});
}

// The path is tested before `about`, because a hashtag, search or feed page must not be titled
// like a profile. A profile whose details are absent gets its name from the posts instead.
std::string feed_title(const Json& view, const ForumRef& ref, const Json* about)
{
    const std::string_view path = ref.path;
    // Eight is the length of "hashtag/", so hashtag/new%20york gives "#new york".
    if (is_hashtag_page(path))
        return "#" + percent_decode(path.substr(8));
    if (path == "search")
        return "search: " + ref.query;
    if (is_feed_page(path)) {
        // Without details or a display name the last part of the path serves:
        // alice.example/feed/cats becomes "cats (feed)".
        const std::string_view name = about ? std::string_view(str(*about, "displayName")) : "";
        return concat({name.empty() ? after_last(path, '/') : name, " (feed)"});
    }
    if (about && about->has("did"))
        return display_of(*about);
    return author_in_feed(view, before_any(path, "/"));
}

void add_feed_header(Document& doc, NodeId thread, const Json& feed)
{
    const NodeId line = doc.create(NodeKind::Paragraph, thread);
    add_meta(doc, line, "Custom feed by ");
    if (feed.has("creator")) {
        const Json& creator = feed["creator"];
        add_link(doc, line, display_of(creator), bsky_ref(handle_of(creator)), InlineRole::Metadata);
    }
    // A count of zero is left out together with its separator, so the line does not end in a
    // dangling one.
    if (const std::int64_t likes = num(feed, "likeCount"); likes > 0) {
        add_sep(doc, line);
        add_meta(doc, line, compact_count(likes, "like", "likes"));
    }
    add_rich_text(doc, thread, str(feed, "description"), arr(feed, "descriptionFacets"), NodeKind::Paragraph);
}

void add_profile_header(Document& doc, NodeId thread, const Json& profile)
{
    append_plain(doc, thread, str(profile, "description"));
    const NodeId line = doc.create(NodeKind::Paragraph, thread);
    add_meta(doc, line, compact_count(num(profile, "followersCount"), "follower", "followers"));
    add_sep(doc, line);
    add_meta(doc, line, compact_count(num(profile, "followsCount"), "follow", "follows"));
    add_sep(doc, line);
    add_meta(doc, line, compact_count(num(profile, "postsCount"), "post", "posts"));
}

void add_feed_entry(Document& doc, NodeId parent, const Json& generator)
{
    const NodeId article = doc.create(NodeKind::Article, parent);
    const NodeId line = doc.create(NodeKind::Paragraph, article);
    // The record key taken from the feed's URI forms the end of its address, and also stands in
    // for a missing display name.
    const std::string_view key = rkey_of(str(generator, "uri"));
    const std::string& owner =
        generator.has("creator") ? handle_of(generator["creator"]) : str(generator, "did");
    add_link(doc, line, first_nonempty({str(generator, "displayName"), key}),
             bsky_ref(concat({owner, "/feed/", key})));
    add_meta(doc, line, " · " + compact_count(num(generator, "likeCount"), "like", "likes"));
    add_rich_text(doc, article, str(generator, "description"), arr(generator, "descriptionFacets"),
                  NodeKind::Paragraph);
}

/// Appends a caption of a label and a link.
void add_byline(Document& doc, NodeId message, std::string_view label, const Json& actor,
                std::string_view target)
{
    const NodeId caption = doc.create(NodeKind::Caption, message);
    add_meta(doc, caption, label);
    add_link(doc, caption, display_of(actor), target, InlineRole::Metadata);
}

void add_feed_item(Document& doc, NodeId thread, const Json& item)
{
    const Json& post = item["post"];
    const NodeId message = add_post(doc, thread, post, {}, false, true);
    // An item may carry a reason of another kind, so the type is compared; only a repost gets this
    // caption.
    if (const Json& reason = item["reason"]; str(reason, "$type") == "app.bsky.feed.defs#reasonRepost") {
        const NodeId caption = doc.create(NodeKind::Caption, message);
        add_meta(doc, caption, "Reposted by ");
        // Without the reposter's details the caption keeps its label but has no link.
        if (reason.has("by"))
            add_link(doc, caption, display_of(reason["by"]), bsky_ref(handle_of(reason["by"])),
                     InlineRole::Metadata);
    }
    // A parent without an author, or an item that answers nothing, gets no byline.
    if (const Json& answered = item["reply"]["parent"]; answered.has("author")) {
        const Json& author = answered["author"];
        add_byline(doc, message, "Reply to ", author,
                   bsky_ref(concat({handle_of(author), "/post/", rkey_of(str(answered, "uri"))})));
    }
    add_comments_link(doc, message, post);
}

/// Appends the entries of the answer, and tells how many there were.
std::size_t add_entries(Document& doc, NodeId thread, const Json& view)
{
    // The three arrays are read one after another, and one that is absent adds nothing. "feeds"
    // holds feed descriptions and "posts" bare posts, while each item of "feed" wraps its post
    // with the reason and the reply it belongs to.
    std::size_t entries = 0;
    for (const Json& generator : arr(view, "feeds")) {
        add_feed_entry(doc, thread, generator);
        ++entries;
    }
    for (const Json& post : arr(view, "posts")) {
        add_comments_link(doc, add_post(doc, thread, post, {}, false, true), post);
        ++entries;
    }
    for (const Json& item : arr(view, "feed")) {
        // Items without a post are not counted either, so a page of nothing else still gets its
        // note.
        if (item.has("post")) {
            add_feed_item(doc, thread, item);
            ++entries;
        }
    }
    return entries;
}

void add_next_page(Document& doc, const ForumRef& ref, std::string_view cursor)
{
    // A copy keeps the path and query, so the next page shows the same listing. The cursor alone
    // marks the position, which is why the page number goes back to 1, and it is encoded because
    // it becomes part of an address. A fragment would point into the current page.
    ForumRef next = ref;
    next.page = 1;
    next.cursor = url_encode(cursor);
    next.fragment.clear();
    add_link_block(doc, doc.root, NodeKind::Paragraph,
                   is_hashtag_page(ref.path) ? "More posts →" : "Older posts →", forum_ref_string(next));
}

}  // namespace

Document bsky_feed_document(const Json& view, const ForumRef& ref, const Json* about)
{
    Document doc;
    const NodeId thread = start_document(doc, "Bluesky — " + feed_title(view, ref, about));
    // `about` describes a feed or a profile depending on the path, and the two have different
    // fields. When it is null the page has no header.
    if (about && is_feed_page(ref.path))
        add_feed_header(doc, thread, *about);
    else if (about)
        add_profile_header(doc, thread, *about);
    // The count decides, not the arrays, since an answer may hold items that produce no entry.
    if (add_entries(doc, thread, view) == 0)
        add_note(doc, doc.root, profile_tab(ref) == "feeds" ? "No custom feeds." : "No posts.");
    // Independent of the count: a page without entries can still lead to a further one.
    if (const std::string& cursor = str(view, "cursor"); !cursor.empty())
        add_next_page(doc, ref, cursor);
    // Runs before the web link is added, so that link is left out of this pass.
    native_links(doc);
    add_web_link(doc, doc.root, ref);
    return doc;
}

}  // namespace quorvel
