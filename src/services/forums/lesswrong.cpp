/*
 * Builds the LessWrong pages from JSON answers that the caller has already fetched. Each public
 * function starts a document, adds entries or messages through the helpers, and closes with a
 * pager where the page is a list, and a link to the web page. The helpers read the JSON by
 * reference and keep views and pointers into it, so an answer must stay unchanged until its
 * document is built. Links are rewritten to native refs only after the content is in place, and
 * before the web link is added.
 */
#include "services/forums/lesswrong.h"

#include <map>
#include <set>
#include <string>
#include <vector>

#include "foundation/text.h"
#include "foundation/utf8.h"
#include "services/common/forum_builders.h"
#include "services/common/forum_values.h"
#include "services/common/hosts.h"
#include "services/forums/forum_page.h"

namespace quorvel {
namespace {

using namespace forum;
using CommentIds = std::set<std::string_view>;

// A list with at least this many entries gets a "More" link; a shorter one counts as the last
// page. If a request asked for fewer entries than this, the link would never appear.
constexpr std::size_t kFullPage = 30;

// The reference points into the response. Callers test it with is_object() before use, which is
// how a missing post or user is noticed.
const Json& result(const Json& response, std::string_view query)
{
    return response["data"][query]["result"];
}

const std::vector<Json>& results(const Json& response, std::string_view query)
{
    return response["data"][query]["results"].items;
}

std::string karma(const Json& item, std::string_view key = "baseScore")
{
    return std::to_string(num(item, key)) + " karma";
}

// An empty slug stays empty instead of becoming a ref to "users/" with no name behind it.
std::string user_ref(const std::string& slug)
{
    return slug.empty() ? slug : site_ref(ForumSite::LessWrong, "users/" + slug);
}

std::string tag_ref(const std::string& slug)
{
    return site_ref(ForumSite::LessWrong, "w/" + slug);
}

/// A search hit has its id under another name than a post has.
std::string post_ref(const Json& post, std::string_view fragment = {}, std::string_view id_key = "_id")
{
    std::string path = "posts/" + str(post, id_key);
    append_separated(path, "/", str(post, "slug"));
    return site_ref(ForumSite::LessWrong, path, fragment);
}

// Makes links to the site native, then shortens those that lead to a comment on this same page to
// the bare anchor. With post P1 and a loaded comment C7, "lesswrong:posts/P1/title#id:C7" becomes
// "#id:C7". A comment that is not in `comments` keeps its full ref, since the page has no such
// anchor. Called without ids, as for lists, it shortens nothing.
void native_links(Document& doc, std::string_view post_id = {}, const CommentIds& comments = {})
{
    map_links(doc, [&, this_post = concat({"lesswrong:posts/", post_id})](std::string& target) {
        if (!make_native(target, "lesswrong:") || !target.starts_with(this_post))
            return;
        // The anchor is a view into the target, so it must be looked up before the erase changes
        // that text.
        if (const auto anchor = split_once(target, "#id:"); anchor && comments.contains(anchor->after))
            target.erase(0, anchor->before.size());
    });
}

void add_html(Document& doc, NodeId node, const Json& contents)
{
    append_html(doc, node, str(contents, "html"), concat({"https://www.", hosts::kLessWrong, "/"}),
                Images::Shown);
}

void add_authors(Document& doc, NodeId node, const Json& post)
{
    const auto add = [&](const Json& user) {
        add_author(doc, node, str(user, "displayName"), user_ref(str(user, "slug")));
    };
    add(post["user"]);
    for (const Json& coauthor : arr(post, "coauthors"))
        add(coauthor);
}

void add_tags(Document& doc, NodeId node, const Json& post)
{
    // A tag without a slug has no page to link to and is left out.
    for (const Json& tag : arr(post, "tags")) {
        if (!str(tag, "slug").empty())
            add_link(doc, node, str(tag, "name"), tag_ref(str(tag, "slug")), InlineRole::Metadata);
    }
}

void add_post_entry(Document& doc, NodeId thread, const Json& post)
{
    const NodeId entry = add_entry(doc, thread, str(post, "_id"));
    const std::string title = (post["question"].boolean ? "[Question] " : "") + str(post, "title");
    add_host_note(doc, add_link_heading(doc, entry, title, post_ref(post)), str(post, "url"));

    const NodeId record = doc.create(NodeKind::Metadata, entry);
    add_field(doc, record, karma(post), "score");
    add_authors(doc, record, post);
    add_published(doc, record, str(post, "postedAt"));
    add_tags(doc, record, post);
    add_link(doc, record, count_or_discuss(num(post, "commentCount"), "comment", "comments"), post_ref(post),
             InlineRole::Metadata);
}

// Serves posts and comments alike. A deleted item gets no author, but keeps its id, time and
// score, so that replies can still refer to it.
MsgHead head_of(const Json& item, std::string time_ref)
{
    MsgHead head{.label = str(item, "_id"),
                 .time = str(item, "postedAt"),
                 .time_ref = std::move(time_ref),
                 .score = karma(item)};
    if (!item["deleted"].boolean) {
        head.author = str(item["user"], "displayName");
        head.author_ref = user_ref(str(item["user"], "slug"));
    }
    return head;
}

// The message is returned so that a quick take can hang its caption below it.
NodeId add_comment(Document& doc, NodeId thread, const Json& comment, const MsgHead& head)
{
    const NodeId message = add_message(doc, thread, head);
    if (comment["deleted"].boolean)
        add_note(doc, message, "[deleted]");
    else
        add_html(doc, message, comment["contents"]);
    return message;
}

void add_post_message(Document& doc, NodeId thread, const Json& post)
{
    const NodeId message = add_message(doc, thread, head_of(post, post_ref(post)));
    add_strong_heading(doc, message, str(post, "title"));
    const NodeId record = doc.create(NodeKind::Metadata, message);
    add_authors(doc, record, post);
    if (const std::string& url = str(post, "url"); !url.empty())
        add_link(doc, record, concat({"Linkpost: ", shown_host(url)}), url, InlineRole::Metadata);
    add_tags(doc, record, post);
    add_html(doc, message, post["contents"]);
}

/// Appends the comments depth first. One whose parent is not among them answers the post.
void add_comment_tree(Document& doc, NodeId thread, const Json& post, const std::vector<Json>& comments,
                      const CommentIds& ids)
{
    // Gives empty text both for a comment on the post itself and for one whose parent was not
    // loaded, so that neither is lost.
    const auto parent_of = [&](const Json& comment) {
        const std::string_view parent = str(comment, "parentCommentId");
        return ids.contains(parent) ? parent : std::string_view();
    };
    // Groups the comments by parent, with those that answer the post under the empty key. Keys and
    // pointers lead into `comments`, which must not change meanwhile.
    std::map<std::string_view, std::vector<const Json*>> replies;
    for (const Json& comment : comments)
        replies[parent_of(comment)].push_back(&comment);

    // This is a stack, filled in reverse so that the first comment comes off first. With A and B
    // on the post and C answering A, it holds B, A; A is shown and C pushed, so the order is A, C,
    // B. An explicit stack also keeps deep threads from using up the call stack.
    std::vector<const Json*> pending(replies[""].rbegin(), replies[""].rend());
    CommentIds shown;
    while (!pending.empty()) {
        const Json& comment = *pending.back();
        pending.pop_back();
        const std::string& id = str(comment, "_id");
        // An id is shown once. Without this, a repeated comment would bring its replies along
        // again, and one with an empty id would fetch the comments under the empty key without
        // end.
        if (!shown.insert(id).second)
            continue;
        MsgHead head = head_of(comment, post_ref(post, "id:" + id));
        // A comment whose parent is not on the page is attached to the post, as a message must not
        // point to a parent that was never added.
        head.parent = parent_of(comment).empty() ? str(post, "_id") : parent_of(comment);
        head.nest = true;
        add_comment(doc, thread, comment, head);
        pending.insert(pending.end(), replies[id].rbegin(), replies[id].rend());
    }
}

void add_quick_take(Document& doc, NodeId thread, const Json& comment)
{
    const Json& post = comment["post"];
    // The ref of a quick take is built from the post that holds it; if the answer has no such
    // post, the link stays empty and the title is left out below.
    const std::string link = post.is_object() ? post_ref(post, "id:" + str(comment, "_id")) : "";
    const NodeId caption =
        doc.create(NodeKind::Caption, add_comment(doc, thread, comment, head_of(comment, link)));
    add_link(doc, caption, count_or_discuss(num(comment, "descendentCount"), "reply", "replies"), link,
             InlineRole::Metadata);
    if (post.is_object()) {
        add_sep(doc, caption);
        add_link(doc, caption, str(post, "title"), post_ref(post), InlineRole::Metadata);
    }
}

/// Ends a page of so many entries. The note, unless empty, is for a page without any.
void finish_list(Document& doc, const ForumRef& ref, std::size_t entries, std::string_view note)
{
    if (entries == 0 && !note.empty())
        add_note(doc, doc.root, note);
    add_pager(doc, ref, entries >= kFullPage, "More");
    // Has to follow the entries, since it changes only links already in the document, and to
    // precede the web link, which should keep leading to the site.
    native_links(doc);
    add_web_link(doc, doc.root, ref);
}

void finish_with_posts(Document& doc, NodeId thread, const Json& response, const ForumRef& ref,
                       std::string_view note)
{
    const auto& posts = results(response, "posts");
    for (const Json& post : posts)
        add_post_entry(doc, thread, post);
    finish_list(doc, ref, posts.size(), note);
}

Document missing_page(const ForumRef& ref, std::string_view note)
{
    Document doc;
    add_note(doc, start_document(doc, "LessWrong"), note);
    add_web_link(doc, doc.root, ref);
    return doc;
}

/// Starts the page of a user or a tag.
NodeId start_named_page(Document& doc, std::string name)
{
    append_separated(name, " — ", "LessWrong");
    return start_document(doc, name);
}

void add_profile(Document& doc, NodeId thread, const Json& user)
{
    constexpr std::size_t kDateLength = 10;
    add_strong_heading(doc, thread, str(user, "displayName"));
    const NodeId caption = doc.create(NodeKind::Caption, thread);
    add_meta(doc, caption,
             join({karma(user, "karma"), count(num(user, "postCount"), "post", "posts"),
                   count(num(user, "commentCount"), "comment", "comments")},
                  " · "));
    if (const std::string& joined = str(user, "createdAt"); !joined.empty())
        add_meta(doc, caption, concat({" · joined ", utf8_cut(short_time(joined), kDateLength)}));
    add_html(doc, thread, user["biography"]);
}

// Shared by tags and users, which differ in the key of the name and in the kind of ref; `ref_of`
// turns the slug into the latter. Without hits no line is made, not even its label.
void add_hit_line(Document& doc, NodeId thread, std::string_view label, const Json& set,
                  std::string_view name_key, std::string (*ref_of)(const std::string& slug))
{
    const auto& hits = arr(set, "hits");
    if (hits.empty())
        return;
    const NodeId line = doc.create(NodeKind::Paragraph, thread);
    add_text(doc, line, concat({label, ": "}), InlineKind::Strong);
    for (const Json& hit : hits) {
        // Comparing addresses finds the first hit without a counter. It works because both the
        // list and the loop variable are references, not copies.
        if (&hit != &hits.front())
            add_text(doc, line, " · ");
        add_link(doc, line, str(hit, name_key), ref_of(str(hit, "slug")));
    }
}

void add_post_hit(Document& doc, NodeId thread, const Json& hit)
{
    // Hits carry their id as "objectID", so the key is passed along; with the default one the ref
    // would lack the id.
    const std::string target = post_ref(hit, {}, "objectID");
    const NodeId entry = add_entry(doc, thread, str(hit, "objectID"));
    add_host_note(doc, add_link_heading(doc, entry, str(hit, "title"), target), str(hit, "url"));

    const NodeId record = doc.create(NodeKind::Metadata, entry);
    add_field(doc, record, karma(hit), "score");
    add_author(doc, record, str(hit, "authorDisplayName"), user_ref(str(hit, "authorSlug")));
    add_published(doc, record, str(hit, "postedAt"));
    add_tags(doc, record, hit);
    add_link(doc, record, count(num(hit, "commentCount"), "comment", "comments"), target,
             InlineRole::Metadata);
}

}  // namespace

Document lesswrong_post_document(const Json& response, const ForumRef& ref)
{
    const Json& post = result(response, "post");
    if (!post.is_object())
        return missing_page(ref, "No such post.");

    Document doc;
    const NodeId thread = start_document(doc, str(post, "title").empty() ? "LessWrong" : str(post, "title"));
    add_post_message(doc, thread, post);

    const auto& comments = results(response, "comments");
    // All ids are gathered before the tree is built, because a reply may come before its parent in
    // the response and would otherwise look like an answer to the post.
    CommentIds ids;
    for (const Json& comment : comments)
        ids.insert(str(comment, "_id"));
    add_comment_tree(doc, thread, post, comments, ids);
    // The post itself says that it has comments, so an empty list means that they are missing, not
    // that nobody wrote any.
    if (comments.empty() && num(post, "commentCount") > 0)
        add_note(doc, doc.root, "The comments did not load.");
    native_links(doc, str(post, "_id"), ids);
    add_web_link(doc, doc.root, ref);
    return doc;
}

Document lesswrong_list_document(const Json& response, const ForumRef& ref)
{
    // A path other than these three is shown as the front page. The text is never empty, so its
    // first letter can be raised: "top" gives "Top".
    std::string order = is_one_of(ref.path, {"new", "top", "curated"}) ? ref.path : "frontpage";
    order.front() = ascii_upper(order.front());

    Document doc;
    finish_with_posts(doc, start_listing(doc, "LessWrong — " + order), response, ref, "No posts.");
    return doc;
}

Document lesswrong_quicktakes_document(const Json& response, const ForumRef& ref)
{
    Document doc;
    const NodeId thread = start_listing(doc, "LessWrong — Quick takes");
    const auto& comments = results(response, "comments");
    for (const Json& comment : comments)
        add_quick_take(doc, thread, comment);
    finish_list(doc, ref, comments.size(), "No quick takes.");
    return doc;
}

Document lesswrong_user_document(const Json& user_response, const Json& posts_response, const ForumRef& ref)
{
    const Json& user = result(user_response, "user");
    if (!user.is_object())
        return missing_page(ref, "No such user.");

    Document doc;
    const NodeId thread = start_named_page(doc, str(user, "displayName"));
    // Later pages hold only further posts, so the profile is not repeated there.
    if (ref.page <= 1)
        add_profile(doc, thread, user);
    finish_with_posts(doc, thread, posts_response, ref, "No posts.");
    return doc;
}

Document lesswrong_tag_document(const Json& tag_response, const Json& posts_response, const ForumRef& ref)
{
    // The tag comes as a list, of which the first element is used; an empty list means that the
    // tag is unknown.
    const auto& tags = results(tag_response, "tags");
    if (tags.empty())
        return missing_page(ref, "No such tag or wiki page.");

    Document doc;
    const Json& tag = tags.front();
    const NodeId thread = start_named_page(doc, str(tag, "name"));
    if (ref.page <= 1) {
        add_strong_heading(doc, thread, str(tag, "name"));
        add_meta(doc, doc.create(NodeKind::Caption, thread), count(num(tag, "postCount"), "post", "posts"));
        add_html(doc, thread, tag["description"]);
    }
    // A tag that counts posts but shows none here has been paged past its end. For one without
    // posts the note is empty, and finish_list then adds none.
    finish_with_posts(doc, thread, posts_response, ref, num(tag, "postCount") > 0 ? "No more posts." : "");
    return doc;
}

Document lesswrong_search_document(const Json& answer, const ForumRef& ref)
{
    Document doc;
    const NodeId thread = start_document(doc, "LessWrong — Search: " + ref.query);
    // The three parts of the answer are told apart by position alone: posts, tags, users. Their
    // order must match that of the queries sent.
    const Json& posts = answer[0];
    if (!answer.items.empty())
        add_meta(doc, doc.create(NodeKind::Caption, thread),
                 count(num(posts, "nbHits"), "post", "posts") + " found");
    if (ref.page <= 1) {
        add_hit_line(doc, thread, "Tags", answer[1], "name", tag_ref);
        add_hit_line(doc, thread, "Users", answer[2], "displayName", user_ref);
    }
    for (const Json& hit : arr(posts, "hits"))
        add_post_hit(doc, thread, hit);
    if (arr(posts, "hits").empty())
        add_note(doc, doc.root, "No posts found.");
    // Search states its number of pages, so the pager relies on that and not on a full page: of 3
    // pages, the second still gets "More" and the third does not.
    add_pager(doc, ref, ref.page < num(posts, "nbPages"), "More");
    add_web_link(doc, doc.root, ref);
    return doc;
}

}  // namespace quorvel
