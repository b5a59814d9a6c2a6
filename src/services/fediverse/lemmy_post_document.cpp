/*
 * Builds the page of a Lemmy post from two raw JSON responses, one for the post and one for its
 * comments. The responses are first read into plain structs, then MessageWriter adds one message
 * for the post and one for each comment, all directly under the same thread. The reply structure
 * is not in the node tree: each message is labelled with its id, and a comment's alt text holds
 * the id that it answers. Comments are sorted so that an answered comment is written before its
 * answers. Either response may be lacking, and a placeholder appears if both give nothing.
 */
#include "services/fediverse/lemmy_post_document.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <tuple>
#include <vector>

#include "document/node_building.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "import/foreign_markdown.h"
#include "services/common/forum_builders.h"
#include "services/common/forum_values.h"
#include "services/fediverse/lemmy_address.h"
#include "services/fediverse/lemmy_json.h"

namespace quorvel {
namespace {

using namespace forum;
using lemmy::any_field;
using lemmy::subject_of;

/// What posts and comments have in common.
struct Contribution {
    std::int64_t id = 0;
    std::string body;
    std::string author;
    // The address of the author's actor. Its host tells whether the author is from another
    // instance.
    std::string author_actor;
    std::string published;
    std::int64_t score = 0;
};

// `url` is what the post links to, while `ap_id` is the address of the post itself.
struct Post : Contribution {
    std::string title;
    std::string url;
    std::string ap_id;
    std::string community;
    std::string community_actor;
    std::int64_t comments = 0;
};

struct Comment : Contribution {
    // Used for a link to the discussion when the page has comments but no post.
    std::int64_t post_id = 0;
    std::string path;  ///< "0", then the ids from the topmost comment down to this one, between dots.
};

Contribution read_contribution(std::string_view view, std::string_view subject, std::string body)
{
    // The creator and the counts sit beside the subject in the view, not inside it, so both levels
    // are needed. The caller reads the body, since its field differs between posts and comments.
    const std::string_view creator = json_object_after_key(view, "creator");
    return {
        .id = json_int_field(subject, "id"),
        .body = std::move(body),
        .author = any_field(creator, {"name", "user_name"}),
        .author_actor = json_str_field(creator, "actor_id"),
        .published = json_str_field(subject, "published"),
        .score = json_int_field(json_object_after_key(view, "counts"), "score"),
    };
}

Post parse_post_view(std::string_view view)
{
    const std::string_view subject = subject_of(view, "post");
    const std::string_view community = json_object_after_key(view, "community");
    // The braces fill the Contribution base; the fields of Post start at their defaults and are
    // set below.
    Post post{read_contribution(view, subject, json_str_field(subject, "body"))};
    post.title = any_field(subject, {"name", "title"});
    post.url = json_str_field(subject, "url");
    post.ap_id = json_str_field(subject, "ap_id");
    post.community = any_field(community, {"name", "title"});
    post.community_actor = json_str_field(community, "actor_id");
    post.comments = json_int_field(json_object_after_key(view, "counts"), "comments");
    return post;
}

/// Ordered by path, which puts each comment after the one that it answers.
std::vector<Comment> read_comments(std::string_view response)
{
    std::vector<Comment> comments;
    for (const std::string& view : json_object_array_after_key(response, "comments")) {
        // The subject points into `view`, which lasts for one round of the loop. The comment holds
        // copies, so nothing refers to it afterwards.
        const std::string_view subject = subject_of(view, "comment");
        comments.push_back({read_contribution(view, subject, any_field(subject, {"content", "body"})),
                            json_int_field(subject, "post_id"), json_str_field(subject, "path")});
    }
    // Paths compare as text: "0.5" is the beginning of "0.5.9" and so comes first. Siblings are
    // therefore not in numeric order, as "0.10" precedes "0.9". The id settles equal paths, such
    // as empty ones.
    std::ranges::sort(comments, {},
                      [](const Comment& comment) { return std::tie(comment.path, comment.id); });
    return comments;
}

/// 0 for an answer to the post itself.
std::int64_t parent_id(std::string_view path)
{
    std::vector<std::int64_t> ids;
    // Reading stops at the first part that is not a number.
    while (const auto id = take_int<std::int64_t>(path = trimmed_left(path, ".")))
        ids.push_back(*id);
    // The last id is the comment itself and the one before it the parent. "0.5.9" gives 0, 5, 9
    // and so 5; "0.5" has only the leading 0 before it, which is no comment.
    return ids.size() >= 3 ? ids[ids.size() - 2] : 0;
}

std::string native_link(const std::string& url)
{
    // An address that has no ref is kept as it is, so links to other sites still work and an empty
    // one stays empty.
    const std::string ref = lemmy_ref_from_url(url);
    return ref.empty() ? url : ref;
}

/// Builds the messages of one instance's page.
class MessageWriter {
public:
    // root_ ends in "/" so that paths can be appended directly, and is empty when there is no
    // instance address. host_ can be empty on its own, if the address has no acceptable host;
    // links that need either one are then left out.
    MessageWriter(Document& doc, NodeId thread, std::string_view instance_url)
        : doc_(doc), thread_(thread), root_(instance_url.empty() ? "" : concat({instance_url, "/"})),
          host_(lemmy_instance_host(instance_url))
    {
    }

    void add_post(const Post& post)
    {
        // Both forms are kept: the ref is for linking, and the web form is compared with post.url
        // below.
        const std::string web_link = post_link(post);
        const std::string link = native_link(web_link);
        const NodeId message = add_head(post, link);
        if (!post.title.empty())
            add_link_or_text(doc_, doc_.create(NodeKind::Heading, message), post.title, link,
                             InlineKind::Strong);
        append_foreign_markdown(doc_, message, post.body, root_);
        // A post whose url is its own address would only repeat the link of its heading.
        if (!post.url.empty() && post.url != web_link)
            add_link_block(doc_, message, NodeKind::Paragraph, post.url, post.url);
        // A caption with neither a community nor a link would be empty, so it is not created.
        if (!post.community.empty() || !link.empty())
            add_post_caption(doc_.create(NodeKind::Caption, message), post, link);
    }

    /// `post_id` is 0 on a page without its post.
    void add_comment(const Comment& comment, std::int64_t post_id)
    {
        // Comments have no link of their own, so the time is plain text.
        const NodeId message = add_head(comment, {});
        append_foreign_markdown(doc_, message, comment.body, root_);
        if (post_id > 0) {
            // The alt text matches the label that add_head gave the answered message. On post 7,
            // path "0.5.9" gives "5" and path "0.5" gives "7".
            const std::int64_t answered = parent_id(comment.path);
            doc_.edit(message).set_alt(std::to_string(answered > 0 ? answered : post_id));
        } else if (comment.post_id > 0) {
            add_link_block(doc_, message, NodeKind::Caption, "View discussion",
                           "lemmy:" + host_ + "/post/" + std::to_string(comment.post_id),
                           InlineRole::Metadata);
        }
    }

private:
    NodeId add_head(const Contribution& item, std::string_view time_link)
    {
        const std::string_view author = first_nonempty({item.author, "[deleted]"});
        const std::string time = short_time(item.published);
        const NodeId id = doc_.create(NodeKind::Message, thread_);
        Node& message = doc_.edit(id);
        message.set_label(std::to_string(item.id));
        message.set_src(author);
        message.set_summary(time);

        add_link_or_text(doc_, id, author, author_link(item), InlineKind::Strong);
        // The short form is what is read; the full published value stays with it as the datetime.
        if (!item.published.empty())
            add_link_or_text(doc_, id, time, time_link).set_datetime(item.published);
        add_field(doc_, id, count(item.score, "point", "points"), "score");
        return id;
    }

    void add_post_caption(NodeId caption, const Post& post, std::string_view link)
    {
        if (!post.community.empty()) {
            // The page of the community on this instance, used when the community's own address is
            // not given. Without a root the name is shown as plain text.
            const std::string local = root_.empty() ? "" : root_ + "c/" + post.community;
            const std::string target =
                native_link(post.community_actor.empty() ? local : post.community_actor);
            add_link_or_text(doc_, caption, "c/" + post.community, target).role = InlineRole::Metadata;
        }
        if (link.empty())
            return;
        // The separator is needed only if a community was written before it.
        if (!post.community.empty())
            add_text(doc_, caption, " · ");
        // With no count the bare word is shown, so the way to the discussion is there for a post
        // without comments too.
        add_link(doc_, caption, post.comments > 0 ? count(post.comments, "comment", "comments") : "comments",
                 link, InlineRole::Metadata);
    }

    std::string post_link(const Post& post) const
    {
        // The address that the post carries goes first, and it may be on another instance.
        // Otherwise the page on this instance is built from the id, or the result is empty if the
        // id or the root is lacking.
        if (post.ap_id.starts_with("http"))
            return post.ap_id;
        return post.id > 0 && !root_.empty() ? root_ + "post/" + std::to_string(post.id) : "";
    }

    std::string author_link(const Contribution& item) const
    {
        // These characters would end or split the path of the ref, so such an author is shown
        // without a link.
        if (item.author.empty() || host_.empty() || item.author.find_first_of("#&/?") != std::string::npos)
            return {};
        std::string link = "lemmy:" + host_ + "/u/" + item.author;
        if (const std::string home = lemmy_instance_host(item.author_actor);
            home != host_ && !contains(item.author, '@'))
            append_separated(link, "@", home);
        return link;
    }

    Document& doc_;
    NodeId thread_;
    std::string root_;
    std::string host_;
};

}  // namespace

Document lemmy_post_document(std::string_view post_response, std::string_view comments_response,
                             std::string_view instance_url)
{
    const std::string_view post_view = json_object_after_key(post_response, "post_view");
    // With an empty view this gives a blank post with id 0, which add_comment takes to mean that
    // the page has no post.
    const Post post = parse_post_view(post_view);
    const std::vector<Comment> comments = read_comments(comments_response);

    Document doc;
    const NodeId thread = doc.create(NodeKind::Thread, doc.create(NodeKind::Doc));
    set_thread_title(doc, thread, first_nonempty({post.title, "Lemmy"}));
    doc.edit(thread).set_label("lemmy");

    MessageWriter writer(doc, thread, instance_url);
    if (!post_view.empty())
        writer.add_post(post);
    // The sorted order is kept, and post.id lets topmost comments point to the post's message.
    for (const Comment& comment : comments)
        writer.add_comment(comment, post.id);
    // An answer without a post but with comments is a valid page, so both must be empty for the
    // placeholder.
    if (post_view.empty() && comments.empty()) {
        const NodeId placeholder = doc.create(NodeKind::Message, thread);
        doc.edit(placeholder).set_src("quorvel");
        add_text_block(doc, placeholder, NodeKind::Paragraph, "No posts returned from Lemmy.");
    }
    add_text_block(doc, doc.root, NodeKind::Paragraph,
                   "Lemmy · read-only · Ctrl+L to open another community or post");
    return doc;
}

}  // namespace quorvel
