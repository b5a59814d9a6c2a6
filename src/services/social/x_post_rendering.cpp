/*
 * Writes an XPost into a Document as a message: header, reply line, text, media, quoted posts and
 * a link to the discussion. add_post sets the order and calls add_post_text and add_media for the
 * post and again for what it quotes. Ranges in a post count code points while strings and links
 * count bytes, so CodePoints translates between them before text is cut or a link is placed.
 */
#include <string>
#include <vector>

#include "foundation/text.h"
#include "foundation/utf8.h"
#include "services/common/forum_builders.h"
#include "services/common/forum_values.h"
#include "services/social/x_posts.h"

namespace quorvel::forum::x {
namespace {

/// Where each code point of a text begins, and the end of the text.
class CodePoints {
public:
    // Keeps a view, so the text must outlive the object. For "aé", three bytes long, starts_
    // becomes 0, 1, 3: two code points and the end. An empty text gives just 0, so count() is 0
    // and does not wrap.
    explicit CodePoints(std::string_view text) : text_(text)
    {
        for (std::size_t at = 0; at < text.size(); ++at) {
            if (!is_utf8_continuation(text[at]))
                starts_.push_back(at);
        }
        starts_.push_back(text.size());
    }

    std::size_t count() const { return starts_.size() - 1; }

    /// An index beyond the text, or below 0, means its end.
    std::size_t byte_of(std::int64_t index) const
    {
        return index >= 0 && static_cast<std::size_t>(index) < starts_.size() ? starts_[index] : text_.size();
    }

private:
    std::string_view text_;
    std::vector<std::size_t> starts_;
};

std::string counts_line(const XPost& post, bool discuss)
{
    std::string line = compact_count(post.likes, "like", "likes");
    // With a discuss link the reply count stands in that link's label, so it is left out here.
    // Likes are shown even at 0, which keeps the line from being empty.
    if (post.replies > 0 && !discuss)
        line += " · " + compact_count(post.replies, "reply", "replies");
    if (post.reposts > 0)
        line += " · " + compact_count(post.reposts, "repost", "reposts");
    if (post.quotes > 0)
        line += " · " + compact_count(post.quotes, "quote", "quotes");
    return line;
}

std::string discuss_label(const XPost& post)
{
    const std::string replies = post.replies > 0 ? compact_count(post.replies, "reply", "replies") : "";
    if (post.truncated)
        return replies.empty() ? std::string("whole post") : "whole post · " + replies;
    return replies.empty() ? std::string("discuss") : replies;
}

void add_post_text(Document& doc, NodeId parent, const XPost& post, NodeKind kind)
{
    const std::string_view text = post.text;
    const CodePoints points(text);
    std::size_t start = points.byte_of(post.range_start);
    // A negative end turns into a huge unsigned number, which the minimum below brings back to the
    // number of code points: -1 becomes 4294967295, then the end of the text.
    const std::uint32_t end_index = static_cast<std::uint32_t>(post.range_end);
    std::size_t end = points.byte_of(std::min<std::uint64_t>(end_index, points.count()));
    if (start >= end)
        end = start;
    // Blanks are trimmed before the facets are placed, because link offsets count from the final
    // start. Trimming afterwards would shift the links.
    while (start < end && (text[start] == ' ' || text[start] == '\n'))
        ++start;
    while (end > start && (text[end - 1] == ' ' || text[end - 1] == '\n'))
        --end;

    std::vector<TextLink> links;
    for (const Facet& facet : post.facets) {
        const std::size_t from = points.byte_of(facet.start);
        // A range that reaches outside the shown part is dropped too, such as the mention of a
        // leading handle that the display range cuts off. Case is ignored in the comparison, since
        // a handle may be written differently in the text.
        const std::size_t to = points.byte_of(facet.end);
        // Indices that drifted from the text they name are dropped.
        if (from < start || from >= to || to > end ||
            (!facet.text.empty() && ascii_lower(facet.text) != ascii_lower(text.substr(from, to - from))))
            continue;
        TextLink link = facet.link;
        // Offsets are bytes from the start of the shown text. With "@x see #y" shown from 3, the
        // facet 7 to 9 becomes the link 4 to 6.
        link.start = static_cast<std::uint32_t>(from - start);
        link.end = static_cast<std::uint32_t>(to - start);
        links.push_back(std::move(link));
    }
    // The ellipsis comes after the last offset that a link can have, so no link covers it.
    const std::string shown = concat({text.substr(start, end - start), post.truncated ? "…" : ""});
    add_linked_text(doc, parent, shown, std::move(links), kind, Entities::Decoded);
}

void add_poll(Document& doc, NodeId parent, const XPost& post)
{
    const NodeId line = doc.create(NodeKind::Paragraph, parent);
    add_meta(doc, line, "Poll: ");
    for (std::size_t i = 0; i < post.poll.size(); ++i) {
        if (i > 0)
            add_meta(doc, line, " · ");
        doc.append_text(line, post.poll[i].first);
        add_meta(doc, line, concat({" (", compact_count(post.poll[i].second, "vote", "votes"), ")"}));
    }
}

// Pictures and videos come first, then the poll, then the link card. A video can give two blocks,
// its thumbnail and a caption that links to it; without a thumbnail the caption stands alone.
void add_media(Document& doc, NodeId parent, const XPost& post)
{
    for (const XMedia& media : post.media) {
        if (!media.src.empty()) {
            const NodeId image = doc.create(NodeKind::Image, parent);
            doc.edit(image).set_src(media.src);
            doc.edit(image).set_alt(media.alt);
            // The image links to its larger form just when that differs from what is shown
            // already.
            if (!media.full.empty() && media.full != media.src)
                add_link(doc, image, {}, media.full);
        }
        if (media.kind != XMedia::Kind::Picture && !media.video.empty())
            add_link_block(doc, parent, NodeKind::Caption, media.label, media.video, InlineRole::Metadata);
    }
    if (!post.poll.empty())
        add_poll(doc, parent, post);
    if (!post.card_url.empty()) {
        const NodeId card = doc.create(NodeKind::Paragraph, parent);
        add_link(doc, card, first_nonempty({post.card_title, post.card_url}), post.card_url);
        if (!post.card_description.empty())
            add_meta(doc, card, " — " + post.card_description);
    }
}

}  // namespace

void add_post(Document& doc, NodeId parent, const XPost& post, std::string_view anchor, bool nest,
              bool discuss)
{
    const NodeId message =
        add_message(doc, parent,
                    {.label = post.id,
                     .author = display_name(post),
                     .author_ref = post.screen_name.empty() ? std::string() : x_ref(post.screen_name),
                     .time = post.created,
                     .time_ref = status_ref(post.screen_name, post.id),
                     .parent = std::string(anchor),
                     .nest = nest,
                     .score = counts_line(post, discuss)});
    // An empty anchor means the answered post is not shown with this one, so a line has to name it
    // and link there.
    if (anchor.empty() && !post.reply_to_id.empty()) {
        const NodeId line = doc.create(NodeKind::Caption, message);
        add_meta(doc, line, "Reply to ");
        add_link(doc, line, "@" + post.reply_to_screen_name,
                 status_ref(post.reply_to_screen_name, post.reply_to_id), InlineRole::Metadata);
    }
    add_post_text(doc, message, post, NodeKind::Paragraph);
    add_media(doc, message, post);
    // A quoted post gets its text and media but no header counts, and its own quotes are not
    // followed, so nesting stops after one level.
    for (const XPost& quoted : post.quoted) {
        add_link_block(doc, message, NodeKind::Quote, display_name(quoted),
                       status_ref(quoted.screen_name, quoted.id), InlineRole::Metadata);
        add_post_text(doc, message, quoted, NodeKind::Quote);
        add_media(doc, message, quoted);
    }
    if (discuss)
        add_link_block(doc, message, NodeKind::Caption, discuss_label(post),
                       status_ref(post.screen_name, post.id), InlineRole::Metadata);
}

}  // namespace quorvel::forum::x
