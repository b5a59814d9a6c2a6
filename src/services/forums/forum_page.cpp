/*
 * Builds the parts that forum pages have in common, such as the pager, the web link, headings and
 * metadata fields, and converts web addresses to refs. Several of the functions append nothing
 * when their value is missing, so callers need not check first. Links to other pages are printed
 * from the current ref, and so stay on its site and host.
 */
#include "services/forums/forum_page.h"

#include <algorithm>
#include <utility>

#include "foundation/numbers.h"
#include "foundation/text.h"
#include "services/common/forum_builders.h"
#include "services/common/forum_values.h"
#include "services/forums/forum_web_address.h"

namespace quorvel::forum {

// On page 3 with more to come and the label "More", this reads "← Previous · Page 3 · More →". On
// page 1 there is only the link onwards, without a page number.
void add_pager(Document& doc, const ForumRef& ref, bool more, std::string_view next_label)
{
    const bool earlier = ref.page > 1;
    if (!earlier && !more)
        return;
    const NodeId pager = doc.create(NodeKind::Paragraph, doc.root);
    if (earlier) {
        add_link(doc, pager, "← Previous", with_page(ref, ref.page - 1));
        add_text(doc, pager, " · Page " + std::to_string(ref.page));
    }
    if (earlier && more)
        add_text(doc, pager, " · ");
    if (more)
        add_link(doc, pager, concat({next_label, " →"}), with_page(ref, saturating_add(ref.page, 1)));
}

void add_web_link(Document& doc, NodeId parent, const ForumRef& ref)
{
    if (const std::string url = forum_web_url(ref); !url.empty())
        add_external_link(doc, doc.create(NodeKind::Paragraph, parent),
                          concat({"Open on ", forum_site_name(ref.site), " (web)"}), url);
}

NodeId add_link_heading(Document& doc, NodeId parent, std::string_view title, std::string_view target)
{
    return add_link_block(doc, parent, NodeKind::Heading, title, target);
}

NodeId add_strong_heading(Document& doc, NodeId parent, std::string_view title)
{
    return add_text_block(doc, parent, NodeKind::Heading, title, InlineKind::Strong);
}

void add_host_note(Document& doc, NodeId heading, std::string_view address)
{
    if (const std::string_view host = shown_host(address); !host.empty())
        add_meta(doc, heading, concat({" (", host, ")"}));
}

void add_reply_count(Document& doc, NodeId metadata, std::int64_t posts)
{
    // Raising the count to 1 first keeps 0 posts from giving -1 replies: 0 and 1 both give 0, and
    // 5 gives 4.
    add_field(doc, metadata, count(std::max<std::int64_t>(posts, 1) - 1, "reply", "replies"), "replies");
}

void add_last_post(Document& doc, NodeId metadata, std::string_view time)
{
    if (!time.empty())
        add_field(doc, metadata, "last post " + short_time(time), "activity", time);
}

std::string count_or_discuss(std::int64_t n, std::string_view singular, std::string_view plural)
{
    return n > 0 ? count(n, singular, plural) : "discuss";
}

std::string likes_text(std::int64_t likes)
{
    return likes > 0 ? count(likes, "like", "likes") : std::string();
}

std::string web_root(const ForumRef& ref)
{
    // The closing slash lets callers append a path directly. It also ends the host where the text
    // serves as a prefix, so a longer host with the same beginning does not match.
    return concat({"https://", ref.host, "/"});
}

bool make_native(std::string& target, std::string_view prefix)
{
    std::string ref = forum_ref_from_web_url(target);
    // The target stays as it was unless the ref matches. The prefix must not be empty, since even
    // an empty ref would pass.
    if (!ref.starts_with(prefix))
        return false;
    target = std::move(ref);
    return true;
}

}  // namespace quorvel::forum
