/*
 * Turns the JSON:API answers of a Flarum forum into documents: a list of discussions, or the posts
 * of one discussion. Both builders first index the included resources by id, since discussions and
 * posts name their authors only by id. They then walk `data` in order, and finish with the pager
 * and the web link. A discussion page also collects the numbers of the posts it shows, which
 * decide whether a link becomes an anchor or a ref.
 */
#include "services/forums/flarum.h"

#include <map>
#include <set>
#include <string>

#include "foundation/text.h"
#include "services/common/forum_builders.h"
#include "services/common/forum_values.h"
#include "services/forums/forum_page.h"

namespace quorvel {
namespace {

using namespace forum;

/// The attributes of the resources of one type that a JSON:API document includes, by id.
class Included {
public:
    // Resources without attributes are left out, so find() answers null for them as for unknown
    // ids. If an id occurs twice, the later resource wins.
    Included(const Json& document, std::string_view type)
    {
        for (const Json& resource : arr(document, "included")) {
            if (str(resource, "type") == type && resource.has("attributes"))
                attributes_[str(resource, "id")] = &resource["attributes"];
        }
    }

    const Json* find(std::string_view id) const
    {
        const auto found = attributes_.find(id);
        return found == attributes_.end() ? nullptr : found->second;
    }

private:
    // Keys and values both refer to the JSON given to the constructor, which must neither change
    // nor go away while this lives.
    std::map<std::string_view, const Json*> attributes_;
};

struct User {
    std::string name;
    std::string profile;
};

User author_of(const Json& resource, const Included& users, const ForumRef& ref)
{
    const Json* user = users.find(resource.at("relationships/user/data/id").text);
    if (!user)
        return {};
    const std::string& username = str(*user, "username");
    const std::string& shown = str(*user, "displayName");
    return {shown.empty() ? username : shown, web_root(ref) + "u/" + username};
}

bool has_next_page(const Json& document)
{
    // Only the presence of the link counts; add_pager derives the next page from the ref.
    return !document.at("links/next").text.empty();
}

void add_discussion_entry(Document& doc, NodeId thread, const Json& discussion, const User& starter,
                          const Included& tags, const ForumRef& ref)
{
    const Json& attributes = discussion["attributes"];
    const std::string& id = str(discussion, "id");
    const NodeId entry = add_entry(doc, thread, id);
    const NodeId heading =
        add_link_heading(doc, entry, str(attributes, "title"), sibling_ref(ref, "d/" + id));
    if (attributes["isSticky"].boolean)
        add_meta(doc, heading, " (sticky)");

    const NodeId record = doc.create(NodeKind::Metadata, entry);
    add_author(doc, record, starter.name, starter.profile);
    add_reply_count(doc, record, num(attributes, "commentCount"));
    add_last_post(doc, record, str(attributes, "lastPostedAt"));
    for (const Json& related : discussion.at("relationships/tags/data").items) {
        // Tags are named by id too; one that the answer does not include has no name to show and
        // is passed over.
        if (const Json* tag = tags.find(str(related, "id")))
            add_field(doc, record, str(*tag, "name"), "label");
    }
}

/// Links to discussions become refs, and those to a post on this very page anchors.
void make_links_native(Document& doc, const ForumRef& ref, std::string_view discussion,
                       const std::set<std::string>& shown_posts)
{
    map_links(doc, [&, prefix = web_root(ref) + "d/"](std::string& target) {
        const auto rest = strip_prefix(target, prefix);
        if (!rest)
            return;
        // With the rest "12-some-title/5", `linked` is "12" and `post` is "5". If this is
        // discussion 12 and shows post 5, the target becomes "#id:5"; otherwise it becomes the ref
        // of "d/12", without the post number.
        const std::string_view linked = before_any(*rest, "#-/?");
        const std::string post(
            leading_run(split_once(*rest, '/').value_or(TextHalves{}).after, is_ascii_digit));
        const bool is_here = linked == discussion && shown_posts.contains(post);
        target = is_here ? "#id:" + post : sibling_ref(ref, concat({"d/", linked}));
    });
}

}  // namespace

Document flarum_list_document(const Json& list, const ForumRef& ref)
{
    const Included users(list, "users");
    const Included tags(list, "tags");

    Document doc;
    const NodeId thread = start_listing(doc, ref.host + " — Discussions");
    for (const Json& discussion : arr(list, "data")) {
        if (discussion.has("attributes"))
            add_discussion_entry(doc, thread, discussion, author_of(discussion, users, ref), tags, ref);
    }
    if (arr(list, "data").empty())
        add_note(doc, doc.root, "No discussions.");
    add_pager(doc, ref, has_next_page(list), "More");
    add_web_link(doc, doc.root, ref);
    return doc;
}

Document flarum_discussion_document(const Json& discussion, const Json& posts, const ForumRef& ref)
{
    const std::string& id = discussion.at("data/id").text;
    const std::string& title = discussion.at("data/attributes/title").text;
    const Included users(posts, "users");

    Document doc;
    const NodeId thread = start_document(doc, title.empty() ? ref.host : title);
    std::set<std::string> shown_posts;
    for (const Json& post : arr(posts, "data")) {
        const Json& attributes = post["attributes"];
        // Renamings and other events are posts too.
        if (str(attributes, "contentType") != "comment")
            continue;
        // The number, not the id of the resource, names a message, because web links to posts hold
        // the number too.
        const std::string number = std::to_string(num(attributes, "number"));
        const User author = author_of(post, users, ref);
        // time_ref carries the current page along, as sibling_ref would otherwise lead to page 1,
        // where this post may not be.
        const MsgHead head{
            .label = number,
            .author = author.name,
            .author_ref = author.profile,
            .time = str(attributes, "createdAt"),
            .time_ref = sibling_ref(ref, "d/" + id, "id:" + number, ref.page),
            .score = likes_text(num(attributes, "likesCount")),
        };
        const NodeId message = add_message(doc, thread, head);
        if (number == "1" && !title.empty())
            add_strong_heading(doc, message, title);
        append_html(doc, message, str(attributes, "contentHtml"), web_root(ref), Images::Shown);
        shown_posts.insert(number);
    }
    // A page that holds nothing but events gets the note too, since only comments are counted.
    if (shown_posts.empty())
        add_note(doc, doc.root, "No posts on this page.");
    // Has to wait for the end of the loop, because a post may link to a later one. It also comes
    // before add_web_link, whose address starts with the same prefix and is meant to stay a web
    // address.
    make_links_native(doc, ref, id, shown_posts);
    add_pager(doc, ref, has_next_page(posts), "Next page");
    add_web_link(doc, doc.root, ref);
    return doc;
}

}  // namespace quorvel
