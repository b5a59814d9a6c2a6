/*
 * Turns parsed JSON from the Threads API and from ActivityPub servers into a Document with one
 * thread, in which each post that has something to show becomes a message. Both builders read the
 * JSON leniently: a missing or odd field leaves out a link or a caption rather than stopping the
 * build. ActivityPub answers are sorted into actor, collection or single post, and all three end
 * in append_activity, whose result tells whether anything was shown. When nothing was, the thread
 * gets a note and, if there is a usable address, a link for the browser.
 */
#include "services/fediverse/federated_documents.h"

#include <string>

#include "foundation/http_url.h"
#include "foundation/text.h"
#include "services/common/forum_builders.h"
#include "services/common/forum_values.h"

namespace quorvel {
namespace {

using namespace forum;

/// The web address in a value that may be an address, a link object or a list of those.
std::string_view link_value(const Json& value)
{
    // Entries are tried in order and the first that gives an address wins. A list inside the list
    // counts as having none, so nesting is not followed.
    for (const Json& item : value.items) {
        if (const std::string_view link = item.is_array() ? "" : link_value(item); !link.empty())
            return link;
    }
    // The order matters: an object with both an "id" and a "url" yields the id, which
    // activity_head needs to build a ref to the object itself. Callers that want the web page pass
    // value["url"] instead.
    for (const Json* candidate : {&value["href"], &value["id"], &value["url"], &value}) {
        if (parse_http_url(candidate->text))
            return candidate->text;
    }
    return {};
}

std::string_view actor_name(const Json& actor)
{
    // Empty when the actor has neither field, which activity_head and the title of the page take
    // as "no name known".
    return first_nonempty({str(actor, "name"), str(actor, "preferredUsername")});
}

void add_caption_link(Document& doc, NodeId message, std::string_view text, std::string_view target)
{
    // Without a target the text is dropped too, so callers can pass the result of link_value
    // unchecked.
    if (!target.empty())
        add_link_block(doc, message, NodeKind::Caption, text, target);
}

void add_web_fallback(Document& doc, NodeId thread, std::string_view note, std::string_view url)
{
    // The note stands even if the address does not parse; only the link is left out then.
    add_note(doc, thread, note);
    if (parse_http_url(url))
        add_link_block(doc, thread, NodeKind::Paragraph, "Open in browser", concat({"external:", url}));
}

void add_threads_post(Document& doc, NodeId thread, const Json& post)
{
    const std::string& user = str(post, "username");
    // The author becomes a link only if the user name passes the handle check, since the name goes
    // into the ref text unescaped.
    const MsgHead head{
        .label = str(post, "id"),
        .author = user,
        .author_ref = is_threads_handle(user) ? "threads:@" + user : "",
        .time = str(post, "timestamp"),
        .time_ref = std::string(link_value(post["permalink"])),
    };
    const NodeId message = add_message(doc, thread, head);
    append_plain(doc, message, str(post, "text"));
    // The topic is free text, so it is encoded: a "&" in it would otherwise end the q value of the
    // ref.
    if (const std::string& topic = str(post, "topic_tag"); !topic.empty())
        add_caption_link(doc, message, topic, "threads:search?q=" + url_encode(topic));
    add_caption_link(doc, message, "Open media", link_value(post["media_url"]));
}

/// A post by someone other than the actor is known only by the host of its author.
MsgHead activity_head(const Json& post, const Json& actor)
{
    // The post's own attribution goes before the actor whose listing it is in, so a shared post
    // links to its real author.
    const std::string_view attributed = first_nonempty({link_value(post["attributedTo"]), link_value(actor)});
    MsgHead head{
        .author = std::string(actor_name(actor)),
        .author_ref = activitypub_ref(attributed),
        .time = str(post, "published"),
        .time_ref = activitypub_ref(link_value(post)),
    };
    // The name at hand belongs to the actor. If an actor on a.example shares a post attributed to
    // someone on b.example, the two addresses differ and the author reads "b.example". An
    // attribution that is no web address leaves the actor's name in place.
    if (const auto url = parse_http_url(attributed);
        url && (head.author.empty() || attributed != link_value(actor)))
        head.author = url->host;
    return head;
}

/// False when the item has nothing to show.
bool append_activity(Document& doc, NodeId thread, const Json& item, const Json& actor,
                     std::string_view base_url)
{
    // Create and Announce are wrappers, and the post is their object. Anything else is taken to be
    // the post itself.
    const Json& post = is_one_of(str(item, "type"), {"Create", "Announce"}) ? item["object"] : item;
    // The object of a wrapper may be a bare address instead of an embedded post. There is no
    // content to show then, so a link to it counts as the item.
    if (const std::string linked = activitypub_ref(post.text); !linked.empty()) {
        add_link_block(doc, thread, NodeKind::Paragraph, "Read linked post", linked);
        return true;
    }
    // This has to come before add_message, or an item without content would leave an empty message
    // behind.
    if (first_nonempty({str(post, "content"), str(post, "name"), str(post, "summary")}).empty() &&
        arr(post, "attachment").empty())
        return false;

    const NodeId message = add_message(doc, thread, activity_head(post, actor));
    if (!str(post, "name").empty())
        add_text_block(doc, message, NodeKind::Paragraph, str(post, "name"), InlineKind::Strong);
    append_html(doc, message, str(post, "summary"), base_url, Images::Shown);
    // The post's own address goes before that of the page as the base, because a listing can hold
    // posts from other servers.
    append_html(doc, message, str(post, "content"),
                first_nonempty({link_value(post["url"]), link_value(post), base_url}), Images::Shown);
    for (const Json& attachment : arr(post, "attachment"))
        add_caption_link(doc, message, first_nonempty({str(attachment, "name"), "Open attachment"}),
                         link_value(attachment["url"]));
    return true;
}

bool append_listing(Document& doc, NodeId thread, const Json& listing, const Json& actor,
                    std::string_view base_url)
{
    bool appended = false;
    // "items" is read when "orderedItems" is missing or empty. The |= still calls append_activity
    // for every item after one has succeeded.
    for (const Json& item : arr(listing, arr(listing, "orderedItems").empty() ? "items" : "orderedItems"))
        appended |= append_activity(doc, thread, item, actor, base_url);
    // The link to older posts does not count as appended, so a page that holds nothing but this
    // link still gets the fallback note.
    if (const std::string older = activitypub_ref(link_value(listing["next"])); !older.empty())
        add_link_block(doc, thread, NodeKind::Paragraph, "Older posts", older);
    return appended;
}

}  // namespace

Document threads_document(const FederatedRef& ref, const Json& answer)
{
    Document doc;
    const bool is_profile = ref.kind == FederatedKind::ThreadsProfile;
    const NodeId thread =
        start_document(doc, is_profile ? "@" + ref.value + " on Threads" : "Threads search for " + ref.value);
    for (const Json& post : arr(answer, "data"))
        add_threads_post(doc, thread, post);
    if (arr(answer, "data").empty())
        add_web_fallback(doc, thread, "No posts returned by the Threads API.", federated_web_url(ref));
    return doc;
}

Document activitypub_document(const Json& object, const Json& listing, std::string_view base_url)
{
    Document doc;
    const NodeId thread = start_document(doc, first_nonempty({actor_name(object), "ActivityPub"}));
    const std::string& type = str(object, "type");
    // Stands for an unknown actor: it has no name and no address, so activity_head falls back to
    // the host of the post's author.
    const Json nobody;

    bool appended = false;
    // Having an outbox is enough to be an actor, whatever the type says.
    if (object.has("outbox") ||
        is_one_of(type, {"Person", "Group", "Service", "Organization", "Application"})) {
        // The profile text is not counted in `appended`; a profile without posts shows it together
        // with the fallback note.
        append_html(doc, thread, str(object, "summary"), base_url, Images::Shown);
        appended = append_listing(doc, thread, listing, object, base_url);
    } else if (is_one_of(type,
                         {"OrderedCollection", "OrderedCollectionPage", "Collection", "CollectionPage"})) {
        appended = append_listing(doc, thread, listing, nobody, base_url);
    } else {
        appended = append_activity(doc, thread, object, nobody, base_url);
    }
    if (!appended)
        add_web_fallback(doc, thread, "No readable public posts were returned.",
                         first_nonempty({link_value(object["url"]), base_url}));
    return doc;
}

}  // namespace quorvel
