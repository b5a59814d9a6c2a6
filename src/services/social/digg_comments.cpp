/*
 * Places Digg comments, both on a page of their own and in the section of a story page, which
 * calls `add_comments`. Each comment goes through `add_comment`, which records its id in the
 * `CommentList` shared by the whole document. That list drops repeats and tells whether the
 * comment answered has already been placed, so a comment must be added before its replies. The
 * kind of path decides whether an answer is read as a story's comments or as the replies to one
 * comment.
 */
#include <string>

#include "foundation/paths.h"
#include "foundation/text.h"
#include "services/common/forum_builders.h"
#include "services/common/forum_values.h"
#include "services/forums/digg_addresses.h"
#include "services/social/digg_pages.h"
#include "services/social/digg_stories.h"

namespace quorvel {
namespace forum::digg {
namespace {

/// The comment answered, if it stands earlier in this document.
std::string placed_parent(const Json& comment, const CommentList& list)
{
    // The order matters: if `repliedToCommentId` names a comment not yet placed, the reply can
    // still hang under `parentId`. With A placed and B not, a reply to B whose parent is A is put
    // under A.
    for (const std::string_view key : {"repliedToCommentId", "parentId"}) {
        if (const std::string& id = str(comment, key); !id.empty() && list.seen.contains(id))
            return id;
    }
    return {};
}

void add_comment(Document& doc, NodeId parent, const Json& comment, CommentList& list)
{
    const std::string& id = str(comment, "id");
    // One call both tests and records the id, so a comment that comes again, say as a fetched
    // reply, adds nothing.
    if (!list.seen.insert(id).second)
        return;
    MsgHead head{.label = id,
                 .time = str(comment, "createdAt"),
                 .time_ref = digg_ref("post/" + list.story_id, "id:" + id),
                 .parent = placed_parent(comment, list)};
    // A comment whose parent is not in the document stands at the top level. On the page of
    // replies to one comment that comment itself is not placed, so its direct replies are not
    // nested.
    head.nest = !head.parent.empty();
    if (comment.has("author")) {
        const Json& author = comment["author"];
        head.author = first_nonempty({str(author, "name"), str(author, "username")});
        // An author address that is not a web address is dropped, and the name stays without a
        // link.
        if (const std::string& url = str(author, "url"); is_web_url(url))
            head.author_ref = url;
    }
    if (const std::int64_t diggs = num(comment, "diggCount"); diggs > 0)
        head.score = count(diggs, "digg", "diggs");

    const NodeId message = add_message(doc, parent, head);
    append_plain(doc, message, str(comment, "body"));
    // The state goes first: an unavailable comment gets this note even if it also has a GIF.
    if (str(comment, "state") == "unavailable")
        add_note(doc, message, "Comment not available.");
    else if (comment.has("gif") && !comment["gif"].is_null())
        add_note(doc, message, "GIF on Digg's page.");
    if (const std::string& edited = str(comment, "editedAt"); !edited.empty())
        add_date(doc, doc.create(NodeKind::Caption, message), edited, "edited ", "updated");
}

void add_replies_link(Document& doc, NodeId parent, const std::string& id, std::int64_t total,
                      std::int64_t shown, const CommentList& list)
{
    // With 12 replies and none shown the link reads "12 replies →"; with 3 of them shown it reads
    // "All 12 replies →".
    add_link_block(doc, parent, NodeKind::Paragraph,
                   concat({shown == 0 ? "" : "All ", count(total, "reply", "replies"), " →"}),
                   digg_ref(concat({"post/", list.story_id, "/comments/", id})));
}

}  // namespace

void add_comments(Document& doc, NodeId parent, const Json& answer,
                  const std::unordered_map<std::string, Json>& replies, CommentList& list)
{
    for (const Json& comment : arr(answer, "comments")) {
        add_comment(doc, parent, comment, list);
        const std::string& id = str(comment, "id");
        const std::int64_t total = num(comment, "replyCount");
        std::int64_t shown = 0;
        // `replies` is keyed by the id of the comment answered. A comment with no entry keeps
        // `shown` at 0, and gets the link if it has replies at all.
        if (const auto fetched = replies.find(id); fetched != replies.end()) {
            for (const Json& reply : arr(fetched->second, "replies")) {
                add_comment(doc, parent, reply, list);
                // Counts the replies that the answer holds, including one that `add_comment`
                // passed over because it was already placed.
                ++shown;
            }
        }
        if (shown < total)
            add_replies_link(doc, parent, id, total, shown, list);
    }
}

}  // namespace forum::digg

Document digg_comments_document(const Json& answer, const ForumRef& ref,
                                const std::unordered_map<std::string, Json>& replies)
{
    using namespace forum;
    using namespace forum::digg;
    const DiggPath path = digg_path(ref.path);
    const bool of_comment = path.kind == DiggPathKind::Replies;
    // The story's id comes from the path, not from the answer; the links to the story, to each
    // comment and to further replies are built on it.
    CommentList list{.story_id = std::string(path.id)};

    Document doc;
    const NodeId thread = start_document(doc, of_comment ? "Digg — Replies" : "Digg — Comments");
    add_link_block(doc, thread, NodeKind::Paragraph, "← Story", digg_ref("post/" + list.story_id));
    if (of_comment) {
        for (const Json& reply : arr(answer, "replies"))
            add_comment(doc, thread, reply, list);
    } else {
        add_comments(doc, thread, answer, replies, list);
    }
    // `seen` holds an id for each comment placed, so it is empty just when nothing was added.
    if (list.seen.empty())
        add_note(doc, thread, of_comment ? "No replies." : "No comments.");
    add_more(doc, doc.root, answer, ref, of_comment ? "More replies" : "More comments");
    return doc;
}

}  // namespace quorvel
