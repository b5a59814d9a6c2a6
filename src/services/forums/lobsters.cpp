/*
 * Builds the Lobsters pages from JSON: a list of stories, or one story with its comments. Both
 * take the same path, from a started document through the helpers for titles, tags and message
 * heads to the closing web link. On a story page the links are rewritten once all comments are in,
 * because only then is it known which of them can be reached by an anchor on the page itself.
 */
#include "services/forums/lobsters.h"

#include <optional>
#include <set>
#include <string>

#include "foundation/text.h"
#include "services/common/forum_builders.h"
#include "services/common/forum_values.h"
#include "services/common/hosts.h"
#include "services/forums/forum_page.h"

namespace quorvel {
namespace {

using namespace forum;

// A page with at least this many stories is taken to have a successor and gets "More". If the site
// sent fewer per page, the link would never appear.
constexpr std::size_t kFullPage = 25;

std::string site_root()
{
    return concat({"https://", hosts::kLobsters, "/"});
}

std::string story_ref(const Json& story, std::string_view fragment = {})
{
    return site_ref(ForumSite::Lobsters, "s/" + str(story, "short_id"), fragment);
}

// Leads to the list of the user's stories, the same form that a web address with only "~NAME" is
// given. Without a name there is no ref.
std::string user_ref(const std::string& user)
{
    return user.empty() ? user : site_ref(ForumSite::Lobsters, concat({"~", user, "/stories"}));
}

std::string points(const Json& item)
{
    return count(num(item, "score"), "point", "points");
}

void add_tags(Document& doc, NodeId node, const Json& story)
{
    for (const Json& tag : arr(story, "tags")) {
        if (!tag.is_string())
            continue;
        // The separator goes before each tag, also the first, so the node should already hold
        // something.
        add_sep(doc, node);
        add_link(doc, node, tag.text, site_ref(ForumSite::Lobsters, "t/" + tag.text), InlineRole::Metadata);
    }
}

/// A story without an address of its own links to `otherwise`, if that is given.
void add_title(Document& doc, NodeId parent, const Json& story, std::string_view otherwise = {})
{
    const std::string& url = str(story, "url");
    // In a list `otherwise` is the story's own ref, so a text post links to its discussion. On the
    // story's page nothing is given, and the title stays a plain heading instead of linking to
    // itself.
    if (url.empty() && otherwise.empty())
        add_strong_heading(doc, parent, str(story, "title"));
    else
        add_host_note(doc, add_link_heading(doc, parent, str(story, "title"), url.empty() ? otherwise : url),
                      url);
}

NodeId start_list(Document& doc, std::string_view path)
{
    constexpr std::string_view kSite = "Lobsters — ";
    if (const auto tag = strip_prefix(path, "t/"))
        return start_document(doc, concat({kSite, "Tag ", *tag}));
    // The path of a user goes on after the name, so "~ann/stories" is cut to "ann" for the title.
    if (const auto user = strip_prefix(path, "~"))
        return start_document(doc, concat({kSite, before_any(*user, "/")}));
    return start_listing(doc, concat({kSite, path == "newest"   ? "Newest"
                                             : path == "active" ? "Active"
                                                                : "Hottest"}));
}

void add_story_entry(Document& doc, NodeId thread, const Json& story)
{
    const NodeId entry = add_entry(doc, thread, str(story, "short_id"));
    add_title(doc, entry, story, story_ref(story));
    const NodeId record = doc.create(NodeKind::Metadata, entry);
    add_field(doc, record, points(story), "score");
    add_author(doc, record, str(story, "submitter_user"), user_ref(str(story, "submitter_user")));
    add_published(doc, record, str(story, "created_at"));
    add_tags(doc, record, story);
    add_link(doc, record, count_or_discuss(num(story, "comment_count"), "comment", "comments"),
             story_ref(story), InlineRole::Metadata);
}

MsgHead head_of(const Json& item, const std::string& author, std::string time_ref)
{
    return {
        .label = str(item, "short_id"),
        .author = author,
        .author_ref = user_ref(author),
        .time = str(item, "created_at"),
        .time_ref = std::move(time_ref),
        .score = points(item),
    };
}

void add_story_message(Document& doc, NodeId thread, const Json& story)
{
    const NodeId message =
        add_message(doc, thread, head_of(story, str(story, "submitter_user"), story_ref(story)));
    add_title(doc, message, story);
    append_html(doc, message, str(story, "description"), site_root(), Images::Shown);
    const NodeId caption = doc.create(NodeKind::Caption, message);
    add_meta(doc, caption, count(num(story, "comment_count"), "comment", "comments"));
    add_tags(doc, caption, story);
}

// A deleted comment loses its author and text but is still added with its id, so that the replies
// below it keep their parent.
void add_comment(Document& doc, NodeId thread, const Json& comment, const Json& story)
{
    const bool deleted = comment["is_deleted"].boolean;
    const std::string& answered = str(comment, "parent_comment");
    MsgHead head = head_of(comment, deleted ? "" : str(comment, "commenting_user"),
                           story_ref(story, "id:" + str(comment, "short_id")));
    // A comment without a parent answers the story, whose message is labelled with this same short
    // id.
    head.parent = answered.empty() ? str(story, "short_id") : answered;
    head.nest = true;

    const NodeId message = add_message(doc, thread, head);
    if (deleted)
        add_note(doc, message, "[deleted]");
    else
        append_html(doc, message, str(comment, "comment"), site_root(), Images::Shown);
}

// Finds the comment id in either form of link: the site's "c/ID" address, or an address ending in
// "#c_ID". The second form is accepted on any host, so the caller must check the id against the
// comments of the page. The result is a view into `target`.
std::optional<std::string_view> linked_comment(std::string_view target)
{
    if (const auto id = strip_prefix(target, site_root() + "c/"))
        return id;
    const auto anchor = split_once(target, "#c_");
    return anchor ? std::optional(anchor->after) : std::nullopt;
}

}  // namespace

Document lobsters_list_document(const Json& answer, const ForumRef& ref)
{
    Document doc;
    const NodeId thread = start_list(doc, ref.path);
    // The answer may be a bare array of stories or an object that holds them under "stories".
    const auto& stories = answer.is_array() ? answer.items : arr(answer, "stories");
    for (const Json& story : stories)
        add_story_entry(doc, thread, story);
    if (stories.empty())
        add_note(doc, doc.root, "No stories.");
    add_pager(doc, ref, stories.size() >= kFullPage, "More");
    add_web_link(doc, doc.root, ref);
    return doc;
}

Document lobsters_story_document(const Json& story, const ForumRef& ref)
{
    Document doc;
    const std::string& title = str(story, "title");
    const NodeId thread = start_document(doc, title.empty() ? "Lobsters" : title);
    add_story_message(doc, thread, story);

    // The ids are views into `story`, which outlives the set.
    std::set<std::string_view> comment_ids;
    for (const Json& comment : arr(story, "comments")) {
        add_comment(doc, thread, comment, story);
        comment_ids.insert(str(comment, "short_id"));
    }
    map_links(doc, [&](std::string& target) {
        // A link to a comment shown here becomes an anchor, such as "#id:abc"; every other link is
        // offered to make_native. The id still points into the target, but concat builds the new
        // text before the old one is replaced.
        if (const auto id = linked_comment(target); id && comment_ids.contains(*id))
            target = concat({"#id:", *id});
        else
            make_native(target, "lobsters:");
    });
    // Added after the rewriting, so that this link keeps its web address.
    add_web_link(doc, doc.root, ref);
    return doc;
}

}  // namespace quorvel
