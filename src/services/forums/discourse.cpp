/*
 * Builds documents from the JSON of a Discourse forum: its categories, a list of topics, or one
 * page of a topic. A list matches the user ids of its topics with the names sent beside them. For
 * a topic, TopicPages turns the ids of its posts into page numbers, which decide the current page,
 * the links of the posts and whether a next page is offered. Links that stay within the forum
 * become refs once the posts are in place.
 */
#include "services/forums/discourse.h"

#include <cstdint>
#include <string>
#include <unordered_map>

#include "foundation/html_entities.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "services/common/forum_builders.h"
#include "services/common/forum_values.h"
#include "services/forums/forum_page.h"

namespace quorvel {
namespace {

using namespace forum;
using UserNames = std::unordered_map<std::int64_t, std::string>;

// Gives "t/some-title/7", or "t/7" when there is no slug.
std::string topic_path(const Json& topic)
{
    std::string path = "t";
    append_separated(path, "/", str(topic, "slug"));
    return path + "/" + std::to_string(num(topic, "id"));
}

std::string profile_url(const ForumRef& ref, const std::string& user)
{
    // An empty name stays empty, so that no link leads to a profile without a user.
    return user.empty() ? user : web_root(ref) + "u/" + user;
}

Document categories_document(const Json& answer, const ForumRef& ref)
{
    Document doc;
    const NodeId thread = start_listing(doc, ref.host + " — Categories");
    const auto& categories = answer.at("category_list/categories").items;
    for (const Json& category : categories) {
        const std::string id = std::to_string(num(category, "id"));
        const NodeId entry = add_entry(doc, thread, "c" + id);
        // Names arrive with HTML entities in them and are decoded for use as plain text.
        add_link_heading(doc, entry, html_decode_entities(str(category, "name")),
                         sibling_ref(ref, concat({"c/", str(category, "slug"), "/", id})));
        append_plain(doc, entry, html_decode_entities(str(category, "description_text")));
        add_meta(doc, doc.create(NodeKind::Caption, entry),
                 count(num(category, "topic_count"), "topic", "topics"));
    }
    if (categories.empty())
        add_note(doc, doc.root, "No categories.");
    return doc;
}

void add_topic_entry(Document& doc, NodeId thread, const Json& topic, const UserNames& users,
                     const ForumRef& ref)
{
    const NodeId entry = add_entry(doc, thread, std::to_string(num(topic, "id")));
    const NodeId heading = add_link_heading(doc, entry, html_decode_entities(str(topic, "title")),
                                            sibling_ref(ref, topic_path(topic)));
    if (topic["pinned"].boolean)
        add_meta(doc, heading, " (pinned)");
    // Line breaks become spaces, so the excerpt runs on as one piece of text.
    append_plain(doc, entry, replace_bytes(html_decode_entities(str(topic, "excerpt")), "\n", ' '));

    const NodeId record = doc.create(NodeKind::Metadata, entry);
    if (const auto& posters = arr(topic, "posters"); !posters.empty()) {
        // Discourse lists the user who opened the topic first. A poster holds only an id, so the
        // author is left out if `users` does not know it.
        if (const auto user = users.find(num(posters.front(), "user_id")); user != users.end())
            add_author(doc, record, user->second, profile_url(ref, user->second));
    }
    add_reply_count(doc, record, num(topic, "posts_count"));
    add_field(doc, record, count(num(topic, "views"), "view", "views"), "views");
    add_field(doc, record, likes_text(num(topic, "like_count")), "score");
    add_last_post(doc, record, str(topic, "last_posted_at"));
    // A topic carries only the id of its category, so the path has no slug here, unlike in the
    // list of categories.
    if (const std::int64_t category = num(topic, "category_id"); category > 0)
        add_link(doc, record, "category", sibling_ref(ref, "c/" + std::to_string(category)),
                 InlineRole::Metadata);
}

/// How the posts of a topic fall into pages.
class TopicPages {
public:
    // Pages are counted by position in the stream of post ids and not by post number, because
    // deleted posts leave gaps in the numbers.
    explicit TopicPages(const Json& topic) : counted_posts_(num(topic, "posts_count"))
    {
        // The default size stays unless the answer gives a positive one, which also keeps page_of
        // from dividing by zero.
        if (const std::int64_t chunk = num(topic, "chunk_size"); chunk > 0)
            page_size_ = chunk;
        std::int64_t position = 0;
        // Ids are clamped to 64 bits, the type that page_of looks them up by.
        for (const Json& id : topic.at("post_stream/stream").items)
            positions_[saturate<std::int64_t>(id.number)] = position++;
    }

    // With 20 posts to a page, position 19 is on page 1 and position 20 on page 2. A post that the
    // stream does not list gets `otherwise`.
    int page_of(const Json& post, int otherwise) const
    {
        const auto found = positions_.find(num(post, "id"));
        return found == positions_.end() ? otherwise : saturate<int>(found->second / page_size_ + 1);
    }

    // With 45 posts at 20 a page, page 2 goes on (40 < 45) and page 3 does not (60 < 45). The
    // topic's own count serves only when there is no stream. The product saturates, so a huge page
    // number cannot overflow it.
    bool continues_after(int page) const
    {
        return saturating_mul(page_size_, page) <
               (positions_.empty() ? counted_posts_ : std::ssize(positions_));
    }

private:
    std::int64_t page_size_ = 20;
    std::int64_t counted_posts_;
    std::unordered_map<std::int64_t, std::int64_t> positions_;
};

// Likes are one entry among the summaries of a post's actions; without that entry the count is
// zero.
std::int64_t likes_of(const Json& post)
{
    constexpr std::int64_t kLikeAction = 2;
    std::int64_t likes = 0;
    for (const Json& action : arr(post, "actions_summary")) {
        if (num(action, "id") == kLikeAction)
            likes = num(action, "count");
    }
    return likes;
}

// Expects in `page` the path and number of the page being shown, as the link of the post's time is
// built on them.
MsgHead post_head(const Json& post, const ForumRef& page, const TopicPages& pages)
{
    const std::string number = std::to_string(num(post, "post_number"));
    // Zero means that the post answers no other. Otherwise the number matches the label of the
    // answered post, since both are post numbers.
    const std::int64_t answered = num(post, "reply_to_post_number");
    return {
        .label = number,
        .author = str(post, "username"),
        .author_ref = profile_url(page, str(post, "username")),
        .time = str(post, "created_at"),
        .time_ref = sibling_ref(page, page.path, "id:" + number, pages.page_of(post, page.page)),
        .parent = answered > 0 ? std::to_string(answered) : "",
        .score = likes_text(likes_of(post)),
    };
}

void keep_links_in_forum(Document& doc, const ForumRef& ref)
{
    // Only topics and categories become refs. Other addresses of the forum, such as profiles under
    // "u/", stay web links.
    map_links(doc, [&, root = web_root(ref)](std::string& target) {
        if (const auto path = strip_prefix(target, root); path && starts_with_any(*path, {"t/", "c/"}))
            target = sibling_ref(ref, *path);
    });
}

}  // namespace

Document discourse_list_document(const Json& answer, const ForumRef& ref)
{
    if (ref.path == "categories")
        return categories_document(answer, ref);

    UserNames users;
    // Filled before the topics are added, as they name their posters only by id.
    for (const Json& user : arr(answer, "users"))
        users[num(user, "id")] = str(user, "username");

    Document doc;
    const auto category = strip_prefix(ref.path, "c/");
    const NodeId thread = category
                              ? start_document(doc, concat({ref.host, " — Category ", *category}))
                              : start_listing(doc, ref.host + (ref.path == "top" ? " — Top" : " — Latest"));
    const Json& list = answer["topic_list"];
    // The topics may sit inside "topic_list" or directly in the answer.
    const auto& topics = arr(answer.has("topic_list") ? list : answer, "topics");
    for (const Json& topic : topics)
        add_topic_entry(doc, thread, topic, users, ref);
    if (topics.empty())
        add_note(doc, doc.root, "No topics.");
    // The address of further topics only tells that there are more; the pager builds its link from
    // `ref`.
    add_pager(doc, ref, !str(list, "more_topics_url").empty(), "More");
    add_web_link(doc, doc.root, ref);
    return doc;
}

Document discourse_topic_document(const Json& topic, const ForumRef& ref)
{
    const std::string title = html_decode_entities(str(topic, "title"));
    const auto& posts = topic.at("post_stream/posts").items;
    const TopicPages pages(topic);

    // The ref may name a post, so the posts that came tell which page this is.
    ForumRef page = ref;
    // Rebuilt from the slug and the id, so that anything else in the path of `ref` does not reach
    // the links to pages and posts.
    page.path = topic_path(topic);
    // With no posts to go by, the page number of `ref` stands.
    if (!posts.empty())
        page.page = pages.page_of(posts.front(), ref.page);

    Document doc;
    const NodeId thread = start_document(doc, title.empty() ? ref.host : title);
    bool any_post = false;
    for (const Json& post : posts) {
        // A post without rendered HTML has nothing to show.
        if (str(post, "cooked").empty())
            continue;
        any_post = true;
        const NodeId message = add_message(doc, thread, post_head(post, page, pages));
        // The title heads the opening post, so later pages do not repeat it above a post.
        if (num(post, "post_number") == 1 && !title.empty())
            add_strong_heading(doc, message, title);
        append_html(doc, message, str(post, "cooked"), web_root(ref), Images::Shown);
    }
    // Not the same as an empty list, since every post may have been skipped.
    if (!any_post)
        add_note(doc, doc.root, "No posts on this page.");
    // Has to follow the posts, whose links it rewrites, and to precede the web link, which should
    // still lead to the forum's own site.
    keep_links_in_forum(doc, ref);
    // Uses `page` and not `ref`, so the next page is counted from the one actually shown.
    add_pager(doc, page, pages.continues_after(page.page), "Next page");
    add_web_link(doc, doc.root, ref);
    return doc;
}

}  // namespace quorvel
