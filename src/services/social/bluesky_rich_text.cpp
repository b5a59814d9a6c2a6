/*
 * Builds the inside of a post: its text with facets as links, pictures, a video, a link card or a
 * quoted post. `add_embed` picks the builder by the embed's `$type` and adds nothing for a type it
 * does not know. It calls itself for media that accompany a quote, and `add_quoted` calls it again
 * for what the quoted post embeds, so the recursion goes as deep as the answer is nested. Blocks
 * go to the same parent in the order of the calls, which is the order of reading.
 */
#include <vector>

#include "foundation/text.h"
#include "services/common/forum_builders.h"
#include "services/common/forum_values.h"
#include "services/forums/bluesky_addresses.h"
#include "services/forums/linked_text.h"
#include "services/social/bluesky_posts.h"

namespace quorvel::forum::bluesky {
namespace {

/// Offsets are bytes of the text as sent. One that cuts a character is widened to it by the linked text.
bool fits(std::string_view text, std::int64_t start, std::int64_t end)
{
    // `end` is exclusive. In a text of 10 bytes, 0 to 10 passes, while 4 to 4 is empty and 4 to 11
    // runs past the end. For texts below 4 GiB this also ensures that the caller can narrow both
    // offsets to 32 bits without changing them.
    return start >= 0 && start < end && end <= static_cast<std::int64_t>(text.size());
}

/// The last of the features that it knows decides where a facet leads.
void read_features(TextLink& link, const Json& facet)
{
    for (const Json& feature : arr(facet, "features")) {
        const std::string& type = str(feature, "$type");
        if (type == "app.bsky.richtext.facet#link") {
            link.target = str(feature, "uri");
            // Clears the `rel` that a mention or tag earlier in the same facet may have left.
            link.rel = {};
        } else if (type == "app.bsky.richtext.facet#mention") {
            link.target = bsky_ref(str(feature, "did"));
            link.rel = "mention";
        } else if (type == "app.bsky.richtext.facet#tag") {
            // The tag is free text, so it is encoded before it becomes one segment of the path.
            link.target = bsky_ref("hashtag/" + url_encode(str(feature, "tag")));
            link.rel = "tag";
        }
    }
}

void add_video(Document& doc, NodeId parent, const Json& embed)
{
    // The still picture stands for the video. Without a thumbnail `add_image` adds nothing, and
    // the playlist link is all that can appear.
    add_image(doc, parent, str(embed, "thumbnail"), str(embed, "alt"), {});
    if (const std::string& playlist = str(embed, "playlist"); !playlist.empty())
        add_link_block(doc, parent, NodeKind::Caption, "Video", playlist, InlineRole::Metadata);
}

void add_card(Document& doc, NodeId parent, const Json& card)
{
    const NodeId line = doc.create(NodeKind::Paragraph, parent);
    const std::string& uri = str(card, "uri");
    // A card without a title shows its address as the link text.
    add_link(doc, line, first_nonempty({str(card, "title"), uri}), uri);
    if (const std::string& about = str(card, "description"); !about.empty())
        add_meta(doc, line, " — " + about);
}

}  // namespace

void add_rich_text(Document& doc, NodeId parent, std::string_view text, const std::vector<Json>& facets,
                   NodeKind kind)
{
    std::vector<TextLink> links;
    for (const Json& facet : facets) {
        if (!facet.has("index"))
            continue;
        const std::int64_t start = num(facet["index"], "byteStart");
        const std::int64_t end = num(facet["index"], "byteEnd");
        if (!fits(text, start, end))
            continue;
        TextLink link{.start = static_cast<std::uint32_t>(start), .end = static_cast<std::uint32_t>(end)};
        // A facet with no known feature keeps an empty target, and is still passed on with its
        // range.
        read_features(link, facet);
        links.push_back(std::move(link));
    }
    add_linked_text(doc, parent, text, std::move(links), kind, Entities::Literal);
}

void add_image(Document& doc, NodeId parent, std::string_view src, std::string_view alt,
               std::string_view link)
{
    // Returning before the node is created keeps an empty image out of the document.
    if (src.empty())
        return;
    const NodeId image = doc.create(NodeKind::Image, parent);
    doc.edit(image).set_src(src);
    doc.edit(image).set_alt(alt);
    if (!link.empty() && link != src)
        add_link(doc, image, {}, link);
}

void add_embed(Document& doc, NodeId parent, const Json& embed)
{
    const std::string& type = str(embed, "$type");
    if (type == "app.bsky.embed.images#view") {
        // The small picture is shown and leads to the full size; where both addresses are equal,
        // `add_image` leaves the link out.
        for (const Json& image : arr(embed, "images"))
            add_image(doc, parent, str(image, "thumb"), str(image, "alt"), str(image, "fullsize"));
    } else if (type == "app.bsky.embed.video#view") {
        add_video(doc, parent, embed);
    } else if (type == "app.bsky.embed.external#view" && embed.has("external")) {
        add_card(doc, parent, embed["external"]);
    } else if (type == "app.bsky.embed.record#view" && embed.has("record")) {
        add_quoted(doc, parent, embed["record"]);
    } else if (type == "app.bsky.embed.recordWithMedia#view") {
        // The media of the post itself come before the post it quotes.
        if (embed.has("media"))
            add_embed(doc, parent, embed["media"]);
        // With media the quoted post lies one level deeper than in a plain quote, at
        // `record.record`. The outer value must be an object before its member is looked up.
        if (const Json& outer = embed["record"]; outer.is_object() && outer.has("record"))
            add_quoted(doc, parent, outer["record"]);
    }
}

void add_quoted(Document& doc, NodeId parent, const Json& record)
{
    // Deleted and blocked posts come under other types, and they get this one line in place of a
    // byline, text and embeds.
    if (str(record, "$type") != "app.bsky.embed.record#viewRecord") {
        add_text_block(doc, parent, NodeKind::Quote, "[quoted post unavailable]", InlineKind::Em);
        return;
    }
    const NodeId byline = doc.create(NodeKind::Quote, parent);
    if (record.has("author")) {
        const Json& author = record["author"];
        add_link(doc, byline, display_of(author),
                 bsky_ref(concat({handle_of(author), "/post/", rkey_of(str(record, "uri"))})),
                 InlineRole::Metadata);
    }
    if (record.has("value")) {
        // A quoted post keeps its text and facets under `value`, where `add_post` reads them from
        // `record`.
        const Json& value = record["value"];
        add_rich_text(doc, parent, str(value, "text"), arr(value, "facets"), NodeKind::Quote);
    }
    // Here the embeds are an array, unlike the single `embed` of a full post, and they follow the
    // quoted text.
    for (const Json& embed : arr(record, "embeds"))
        add_embed(doc, parent, embed);
}

}  // namespace quorvel::forum::bluesky
