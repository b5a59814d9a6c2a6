#include "services/fediverse/mastodon_documents.h"

#include <set>
#include <string>

#include "foundation/http_url.h"
#include "foundation/text.h"
#include "services/common/forum_builders.h"
#include "services/common/forum_values.h"

namespace quorvel {
namespace {

using namespace forum;

std::string display_name(const Json& account)
{
    const std::string& name = str(account, "display_name");
    const std::string& handle = str(account, "acct");
    return name.empty() && !handle.empty() ? "@" + handle : name;
}

std::string title_of(const MastodonRef& ref, const Json& main)
{
    if (ref.explore)
        return "Trending hashtags on " + ref.host;
    if (!ref.tag.empty())
        return concat({"#", ref.tag, " on ", ref.host});
    if (!ref.status_id.empty())
        return "Mastodon conversation";
    const std::string name = display_name(main);
    return name.empty() ? "@" + ref.account : name;
}

void add_trending_tags(Document& doc, NodeId thread, const Json& tags, const MastodonRef& ref)
{
    bool any = false;
    for (const Json& tag : tags.items) {
        const std::string& name = str(tag, "name");
        if (!mastodon::tag_name(name))
            continue;
        add_link_block(doc, thread, NodeKind::Paragraph, "#" + name,
                       mastodon_ref_string({.host = ref.host, .tag = ascii_lower(name)}));
        any = true;
    }
    if (!any)
        add_note(doc, thread, "No trending hashtags.");
}

/// Appends statuses to a thread, each only once. Accounts and tags of other instances are reached through
/// the one being read.
class StatusList {
public:
    StatusList(Document& doc, NodeId thread, const MastodonRef& ref) : doc_(doc), thread_(thread), ref_(ref)
    {
    }

    bool empty() const { return seen_.empty(); }

    void append_all(const Json& statuses)
    {
        for (const Json& status : statuses.items)
            append(status);
    }

    void append(const Json& status)
    {
        if (!all_digits(str(status, "id")) || seen_.contains(str(status, "id")))
            return;
        const bool boosted = status["reblog"].is_object();
        const Json& content = boosted ? status["reblog"] : status;
        const NodeId message = add_message(doc_, thread_, head_of(status, content));
        seen_.insert(str(status, "id"));

        if (boosted) {
            const NodeId caption = add_text_block(doc_, message, NodeKind::Caption, "Boosted by ");
            add_link(doc_, caption, display_name(status["account"]), profile_ref(status["account"]));
        }
        if (const std::string& warning = str(content, "spoiler_text"); !warning.empty())
            add_text_block(doc_, message, NodeKind::Paragraph, "Content warning: " + warning,
                           InlineKind::Strong);
        add_body(message, content);
        for (const Json& attachment : arr(content, "media_attachments"))
            add_attachment(message, attachment);
    }

private:
    std::string profile_ref(const Json& account) const
    {
        const std::string& handle = str(account, "acct");
        return mastodon::account_name(handle) ? mastodon_ref_string({.host = ref_.host, .account = handle})
                                              : "";
    }

    MsgHead head_of(const Json& status, const Json& content) const
    {
        MsgHead head{
            .label = str(status, "id"),
            .author = display_name(content["account"]),
            .author_ref = profile_ref(content["account"]),
            .time = str(content, "created_at"),
        };
        if (!head.author_ref.empty() && all_digits(str(content, "id")))
            head.time_ref = head.author_ref + "/" + str(content, "id");
        const bool in_conversation = !ref_.status_id.empty();
        head.nest = in_conversation && seen_.contains(str(status, "in_reply_to_id"));
        if (head.nest)
            head.parent = str(status, "in_reply_to_id");
        return head;
    }

    void add_body(NodeId message, const Json& content)
    {
        const std::string& url = str(content, "url");
        const NodeId first = doc_.next_id();
        append_html(doc_, message, str(content, "content"),
                    parse_http_url(url) ? url : mastodon_web_url(ref_), Images::Shown);
        for (NodeId id = first; id < doc_.next_id(); ++id) {
            for (InlineSpan& span : doc_.edit(id).spans)
                make_hashtag_native(span);
        }
    }

    void make_hashtag_native(InlineSpan& span) const
    {
        const auto url = span.rel() == "tag" ? parse_http_url(span.href()) : std::nullopt;
        if (!url || !url->target.starts_with("/tags/"))
            return;
        if (const auto tag = parse_mastodon_ref("mastodon:" + ref_.host + url->target))
            span.set_href(mastodon_ref_string(*tag));
    }

    void add_attachment(NodeId message, const Json& attachment)
    {
        const std::string& description = str(attachment, "description");
        if (const std::string& url = str(attachment, "url"); parse_http_url(url)) {
            add_link_block(
                doc_, message, NodeKind::Caption,
                description.empty() ? "Open " + str(attachment, "type") + " attachment" : description, url);
        }
    }

    Document& doc_;
    NodeId thread_;
    const MastodonRef& ref_;
    std::set<std::string_view> seen_;
};

}  // namespace

Document mastodon_document(const MastodonRef& ref, const Json& main, const Json& context)
{
    Document doc;
    const NodeId thread = start_document(doc, title_of(ref, main));
    StatusList statuses(doc, thread, ref);
    if (ref.explore) {
        add_trending_tags(doc, thread, context, ref);
    } else if (!ref.status_id.empty()) {
        statuses.append_all(context["ancestors"]);
        statuses.append(main);
        statuses.append_all(context["descendants"]);
    } else {
        append_html(doc, thread, str(main, "note"), mastodon_web_url(ref), Images::Shown);
        statuses.append_all(context);
        if (statuses.empty())
            add_note(doc, thread, "No public posts.");
    }
    return doc;
}

}  // namespace quorvel
