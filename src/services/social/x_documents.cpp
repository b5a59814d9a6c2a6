/*
 * Builds the readable pages for X: an account's timeline, a single post, and a conversation with
 * its replies. Each builder reads its JSON into XPost values, starts a document, adds the posts in
 * reading order and ends with finish, also when there is nothing to show but a note. Timelines and
 * single posts are read with from_v1, conversations with from_fx, and the two expect different
 * names for the id. x_next_data extracts the JSON embedded in a web page.
 */
#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

#include "foundation/html_entities.h"
#include "foundation/text.h"
#include "services/common/forum_builders.h"
#include "services/common/forum_values.h"
#include "services/common/hosts.h"
#include "services/forums/forum_page.h"
#include "services/social/x_pages.h"
#include "services/social/x_posts.h"

namespace quorvel {
namespace {

using namespace forum;
using namespace forum::x;

constexpr std::string_view kTitle = "X — ";

void native_links(Document& doc)
{
    map_links(doc, [](std::string& target) { make_native(target, "twitter:"); });
}

/// The web link closes every page.
void finish(Document& doc, const ForumRef& ref, bool native)
{
    // The order matters: the web link is added after the mapping, so it keeps its web address
    // while links in the posts become native.
    if (native)
        native_links(doc);
    add_web_link(doc, doc.root, ref);
}

void add_profile(Document& doc, NodeId thread, const Json& user)
{
    // The description arrives with HTML entities and is decoded, since it is added as plain text.
    append_plain(doc, thread, html_decode_entities(str(user, "description")));
    const NodeId line = doc.create(NodeKind::Paragraph, thread);
    add_meta(doc, line, compact_count(num(user, "followers_count"), "follower", "followers"));
    add_sep(doc, line);
    add_meta(doc, line, compact(num(user, "friends_count")) + " following");
    add_sep(doc, line);
    add_meta(doc, line, compact_count(num(user, "statuses_count"), "post", "posts"));
    if (const std::string& location = str(user, "location"); !location.empty()) {
        add_sep(doc, line);
        add_meta(doc, line, location);
    }
}

}  // namespace

std::optional<Json> x_next_data(std::string_view html)
{
    // Three cuts isolate the JSON: after the id attribute, after the ">" that closes the opening
    // tag, and before the closing tag. If one of these marks is missing, the result is empty.
    const auto marked = split_once(html, R"(id="__NEXT_DATA__")");
    const auto tag = marked ? split_once(marked->after, '>') : std::nullopt;
    const auto script = tag ? split_once(tag->after, "</script>") : std::nullopt;
    return script ? json_parse(script->before) : std::nullopt;
}

Document x_timeline_document(const Json& data, const ForumRef& ref)
{
    // Only the first part of the path names the account: "abc/media" gives "abc".
    const std::string_view handle = before_any(ref.path, "/");
    std::vector<XPost> posts;
    // Points into `data`, so nothing is copied and `data` must stay unchanged while it is in use.
    const Json* profile = nullptr;
    for (const Json& item : data.at("props/pageProps/timeline/entries").items) {
        const Json& status = item.at("content/tweet");
        if (str(item, "type") != "tweet" || str(status, "id_str").empty())
            continue;
        posts.push_back(from_v1(status));
        // A timeline can hold posts by other accounts. They are shown, but only a post whose
        // author matches the handle, in any case of letters, supplies the profile.
        if (!profile && equals_ci(str(status["user"], "screen_name"), handle))
            profile = &status["user"];
    }

    Document doc;
    // Without a profile the title falls back to the handle from the address, such as "@abc".
    const std::string who =
        profile ? display_name({.screen_name = str(*profile, "screen_name"), .name = str(*profile, "name")})
                : concat({"@", handle});
    const NodeId thread = start_document(doc, concat({kTitle, who}));
    if (profile)
        add_profile(doc, thread, *profile);
    // A profile is only ever taken from a post that was added, so without posts the page has just
    // its title, this note and the web link.
    if (posts.empty()) {
        add_note(
            doc, doc.root,
            "No posts: the account does not exist, is protected, or X shows its posts to no one without an "
            "account.");
    } else {
        add_note(doc, thread,
                 concat({"X shows readers without an account ", std::to_string(posts.size()),
                         " of an account's popular posts, not its latest ones. Newest first."}));
        // Posts of the same time keep the order in which the data lists them.
        std::ranges::stable_sort(posts, std::greater<>(), &XPost::created);
        for (const XPost& post : posts)
            add_post(doc, thread, post, {}, false, true);
    }
    finish(doc, ref, true);
    return doc;
}

Document x_tweet_document(const Json& status, const ForumRef& ref, std::string_view error)
{
    Document doc;
    // Anything but a post with an id ends here, with the text of its tombstone if there is one.
    if (str(status, "__typename") != "Tweet" || str(status, "id_str").empty()) {
        start_document(doc, "X");
        const Json& tombstone = status.at("tombstone/text/text");
        add_note(doc, doc.root,
                 tombstone.is_string() && !tombstone.text.empty() ? tombstone.text : "Post not available.");
        finish(doc, ref, false);
        return doc;
    }
    const XPost main = from_v1(status);
    const NodeId thread = start_document(doc, concat({kTitle, display_name(main)}));
    std::string anchor;
    if (const Json& parent = status["parent"]; !str(parent, "id_str").empty()) {
        const XPost above = from_v1(parent);
        add_post(doc, thread, above, {}, false, false);
        // The parent is shown in any case, but the main post is anchored to it only if it really
        // is the post replied to.
        if (above.id == main.reply_to_id)
            anchor = above.id;
    }
    add_post(doc, thread, main, anchor, false, false);
    // The note explains why replies are missing. With the error "timeout" it ends in "did not
    // answer (timeout).", without one in "did not answer."
    add_note(doc, doc.root,
             concat({main.truncated ? "Only the start of this long post, and no replies" : "No replies",
                     ": FxTwitter (", hosts::kFxTwitterApi, ") did not answer",
                     error.empty() ? "." : concat({" (", error, ")."})}));
    finish(doc, ref, true);
    return doc;
}

Document x_conversation_document(const Json& data, const ForumRef& ref)
{
    Document doc;
    const Json& status = data["status"];
    if (str(status, "id").empty()) {
        start_document(doc, "X");
        add_note(doc, doc.root, "Post not found (deleted, protected or hidden from logged-out readers).");
        finish(doc, ref, false);
        return doc;
    }
    const XPost main = from_fx(status);
    const NodeId thread = start_document(doc, concat({kTitle, display_name(main)}));

    std::vector<XPost> chain;
    for (const Json& item : arr(data, "thread")) {
        if (!str(item, "id").empty())
            chain.push_back(from_fx(item));
    }
    // The thread may lack the requested post, which is then added after the others so that it is
    // always on the page.
    if (std::ranges::find(chain, main.id, &XPost::id) == chain.end())
        chain.push_back(main);

    // Holds the ids already on the page. A post is anchored only to one of these, so the anchor
    // always refers back to something above it.
    std::unordered_set<std::string> shown;
    for (const XPost& post : chain) {
        const std::string anchor = shown.contains(post.reply_to_id) ? post.reply_to_id : std::string();
        // The requested post is taken from "status" even when the thread has its own copy.
        add_post(doc, thread, post.id == main.id ? main : post, anchor, false, false);
        shown.insert(post.id);
    }
    std::size_t replies = 0;
    for (const Json& item : arr(data, "replies")) {
        if (str(item, "id").empty())
            continue;
        const XPost reply = from_fx(item);
        // Earlier replies count as well as the chain: if reply 5 answers reply 4 and comes after
        // it, it is nested. Listed before it, reply 5 would stand unnested.
        const bool nested = shown.contains(reply.reply_to_id);
        add_post(doc, thread, reply, nested ? reply.reply_to_id : std::string(), nested, false);
        shown.insert(reply.id);
        ++replies;
    }
    // The link is left out when this page brought no replies, so a cursor alone can't lead the
    // reader on through empty pages. The cursor is encoded because it becomes part of the
    // reference.
    if (const Json& cursor = data.at("cursor/bottom");
        cursor.is_string() && !cursor.text.empty() && replies > 0)
        add_link_block(doc, doc.root, NodeKind::Paragraph, "More replies →",
                       x_ref(ref.path, url_encode(cursor.text)));
    finish(doc, ref, true);
    return doc;
}

}  // namespace quorvel
