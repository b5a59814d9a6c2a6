/*
 * Lays out one entry under a parent node: media line, text, then enclosures, with a thumbnail put
 * in front when the text does not already show it. A long body with a usable summary goes into a
 * collapsed stretch whose summary is tidied first. Helpers that must look at freshly added nodes
 * take the document's next id before appending and treat it as the start of the new range. The
 * thumbnail is therefore settled after the text exists, at a place that append_text reports.
 */
#include "services/discovery/feed_entry_body.h"

#include <fmt/format.h>

#include "audio/media_addresses.h"
#include "document/text_queries.h"
#include "foundation/numbers.h"
#include "foundation/resolve_url.h"
#include "foundation/text.h"
#include "foundation/utf8.h"
#include "import/html/tag_helpers.h"
#include "services/discovery/feed_content.h"

namespace quorvel::feed {
namespace {

constexpr std::string_view kNoBreakSpace = "\u00A0";
constexpr std::string_view kEllipsis = "\u2026";

/// A number at the start of a text, as the C library's atof reads it.
double leading_number(std::string_view text)
{
    // Leading blanks are skipped first. Text without a leading number gives 0, which callers treat
    // as no usable value.
    text = trimmed_left(text, kAsciiSpaces);
    return take_double(text).value_or(0.0);
}

std::string media_line(const Entry& entry)
{
    std::string line;
    if (!entry.views.empty())
        line = group_digits(entry.views) + " views";
    if (!entry.rating_average.empty()) {
        const double average = leading_number(entry.rating_average);
        // An average of "4.5" becomes "4.50" before the "/5". One that yields no positive number
        // is shown as the feed wrote it.
        std::string rating =
            concat({"\u2605 ", average > 0 ? fmt::format("{:.2f}", average) : entry.rating_average, "/5"});
        if (!entry.rating_count.empty())
            rating += concat({" (", group_digits(entry.rating_count), " ratings)"});
        append_separated(line, " \u00B7 ", rating);
    }
    return line;
}

void append_media_line(Document& doc, NodeId parent, const Entry& entry)
{
    const std::string line = media_line(entry);
    if (line.empty())
        return;
    doc.append_text(doc.create(NodeKind::Paragraph, parent), line).role = InlineRole::Metadata;
}

/// The length in characters of a body as the reader would see it; 0 when it lives elsewhere.
std::size_t body_length(std::string_view source, const XmlNode& node, bool from_rss)
{
    // A length of 0 for a body kept elsewhere rules out folding on either side: as summary it is
    // under the minimum of 20, as content it can't exceed the summary by 200.
    if (!html_attr(node.attrs, "src").empty())
        return 0;
    const std::string type = html_keyword_attr(node.attrs, "type");
    std::string plain;
    if (type == "xhtml")
        plain = html_to_plain(inner_markup(source, node));
    else if (type == "html" || type == "text/html" || (type.empty() && from_rss))
        plain = html_to_plain(node.text);
    else
        plain = trimmed(node.text);
    return utf8_length(plain);
}

// Both nodes must be non-null; append_text checks that first.
bool folds_behind_summary(std::string_view source, const Entry& entry)
{
    const std::size_t summary = body_length(source, *entry.summary, entry.from_rss);
    const std::size_t content = body_length(source, *entry.content, entry.from_rss);
    // A summary of 50 characters needs a content of at least 250. One of 19 never folds, however
    // long the content is, as it says too little to stand for the text.
    return summary >= 20 && content >= summary + 200;
}

/// Appends one body node and returns the first id that the append made.
NodeId append_body(Document& doc, NodeId parent, std::string_view source, const XmlNode& node,
                   std::string_view base, bool from_rss)
{
    // Taken before the append, so that headings are demoted in the new nodes and those already in
    // the document keep their level.
    const NodeId first = doc.next_id();
    append_content(doc, parent, source, node, base, from_rss);
    demote_headings(doc, first);
    return first;
}

// Loops because the two kinds of blank can alternate at the end. The no-break space takes more
// than one byte in UTF-8 and is cut as a whole, which keeps the text valid.
void trim_trailing_spaces(SpanText& text)
{
    for (;;) {
        if (!text.empty() && is_ascii_space(text.back()))
            text.resize(text.size() - 1);
        else if (text.ends_with(kNoBreakSpace))
            text.resize(text.size() - kNoBreakSpace.size());
        else
            return;
    }
}

// These spans show something even when their text is empty, so the trimming code must not take
// them for blanks.
bool is_object(const InlineSpan& span)
{
    return span.kind == InlineKind::Image || span.kind == InlineKind::Math;
}

NodeId last_child(const Document& doc, NodeId parent)
{
    const NodeIdsView children = doc.get(parent).children;
    return children.empty() ? kNoNode : children.back();
}

void drop_generator_footer(Document& doc, NodeId summary)
{
    const NodeId last = last_child(doc, summary);
    if (last == kNoNode || doc.get(last).kind != NodeKind::Paragraph)
        return;
    const std::string text = plain_text(doc, last);
    // Both phrases are required, and just the last paragraph is tested, so ordinary prose that
    // opens with "The post" stays.
    if (text.size() > 8 && text.starts_with("The post ") && contains(text, " appeared first on "))
        doc.detach(last);
}

/// Takes "Read more", and the marks that lead up to it, off the end of a paragraph. True when it did.
bool drop_read_more_tail(Document& doc, NodeId paragraph)
{
    bool tail = false;
    InlineSpans& spans = doc.edit(paragraph).spans;
    // Works backwards from the end. With "Intro ", a "Read more" link and " ", the blank goes
    // first, then the link, and "Intro" stays, trimmed, if is_read_more rejects it.
    while (!spans.empty()) {
        InlineSpan& span = spans.back();
        trim_trailing_spaces(span.text);
        if (is_object(span))
            break;
        const bool link_read_more = span.kind == InlineKind::Link && is_read_more(span.text);
        // Unlinked text that reads like "read more" is dropped just after such a link has been
        // found behind it; on its own it may be part of the sentence. Dropping blanks alone does
        // not count as a tail, so it causes no ellipsis.
        const bool drop = link_read_more || span.text.empty() || (tail && is_read_more(span.text));
        if (!drop)
            break;
        tail = tail || link_read_more;
        spans.pop_back();
    }
    return tail;
}

/// Takes a "[…]" off the end of the last span. True when it did.
bool drop_truncation_mark(InlineSpan& span)
{
    if (is_object(span) || span.text.size() <= 4)
        return false;
    if (!span.text.ends_with("[\u2026]") && !span.text.ends_with("[...]"))
        return false;
    // Both marks are five bytes long in UTF-8, since the single ellipsis character takes three, so
    // one cut serves either.
    span.text.resize(span.text.size() - 5);
    trim_trailing_spaces(span.text);
    return true;
}

// The paragraph must have at least one span. Text that already ends in closing punctuation is left
// alone.
void add_ellipsis(Document& doc, NodeId paragraph)
{
    InlineSpans& spans = doc.edit(paragraph).spans;
    const InlineSpan& span = spans.back();
    const bool closed = ends_with_any(span.text, {".", "!", "?", kEllipsis, "\u201D", ")", ":", "\""});
    if (span.text.empty() || closed)
        return;
    if (span.kind == InlineKind::Text) {
        spans.back().text += kEllipsis;
        return;
    }
    // The last span is not plain text, a link for instance, so the ellipsis gets a span of its own
    // and does not become part of it.
    InlineSpan ellipsis;
    ellipsis.text = kEllipsis;
    spans.push_back(std::move(ellipsis));
}

/// The summary loses its generator's footer and its "read more" tail, and ends in "…" where it was cut.
void clean_summary(Document& doc, NodeId summary)
{
    // The footer goes first, since the "read more" tail is looked for in whatever paragraph is
    // last afterwards.
    drop_generator_footer(doc, summary);
    const NodeId last = last_child(doc, summary);
    if (last == kNoNode || doc.get(last).kind != NodeKind::Paragraph)
        return;
    bool tail = drop_read_more_tail(doc, last);
    // A paragraph that held nothing but the tail is removed whole. This also guarantees a last
    // span for the calls below.
    if (doc.get(last).spans.empty()) {
        doc.detach(last);
        return;
    }
    // The call stands left of the "||" on purpose: the other way round, a tail already found would
    // skip the removal of the truncation mark.
    tail = drop_truncation_mark(doc.edit(last).spans.back()) || tail;
    if (tail)
        add_ellipsis(doc, last);
}

/// The picture that a summary opens with, standing alone; empty when there is none.
std::string lead_image(const Document& doc, NodeId first)
{
    const NodeView node = doc.get(first);
    if (node.kind == NodeKind::Image)
        return node.src().str();
    if (node.kind != NodeKind::Paragraph)
        return {};
    std::string src;
    bool has_image = false;
    for (const InlineSpan& span : node.spans) {
        if (span.kind == InlineKind::Image) {
            has_image = true;
            if (src.empty())
                src = span.src().str();
        } else if (!feed::trimmed(span.text).empty()) {
            // Any visible text beside the picture means it belongs to the prose, so it is not a
            // lead image. With several pictures the first non-empty source is used.
            return {};
        }
    }
    return has_image ? src : std::string();
}

// Replaces a leading picture by a thumbnail, or inserts the entry's own if the summary shows it
// nowhere. Runs after clean_summary, so the first child is looked up afresh among what remains.
void settle_lead_image(Document& doc, NodeId summary, NodeId first_made, std::string_view thumbnail)
{
    const NodeIdsView children = doc.get(summary).children;
    const NodeId first = children.empty() ? kNoNode : children.front();
    const std::string lead = first == kNoNode ? std::string() : lead_image(doc, first);
    if (!lead.empty()) {
        doc.detach(first);
        insert_thumb(doc, summary, 0, lead);
    } else if (!thumbnail.empty() && !shows_image(doc, first_made, thumbnail)) {
        insert_thumb(doc, summary, 0, thumbnail);
    }
}

std::string enclosure_size(std::string_view length_text)
{
    const double length = leading_number(length_text);
    // Written as a negation so that a NaN is turned away along with zero and negative lengths.
    if (!(length > 0))
        return {};
    // 2500000 gives " (2.5 MB)" and 48000 gives " (48 kB)".
    if (length >= 1000000)
        return fmt::format(" ({:.1f} MB)", length / 1000000);
    return fmt::format(" ({:.0f} kB)", length / 1000);
}

void append_enclosure(Document& doc, NodeId parent, const XmlNode& node, std::string_view address)
{
    // An enclosure element carries its address in "url", a link element in "href"; the first
    // non-empty one is used. Nothing is appended if it does not resolve.
    std::string href = html_attr(node.attrs, "url");
    if (href.empty())
        href = html_attr(node.attrs, "href");
    const std::string target = resolve_url(address, href);
    if (target.empty())
        return;
    const std::string type = html_attr(node.attrs, "type");
    if (type.size() > 8 && type.starts_with("text/html")) {
        append_link_para(doc, parent, "Link", target);
        return;
    }
    // A stated type decides whether the file is playable; the address is judged just when there is
    // no type. A playable "audio/mpeg" of 2500000 bytes is labelled "▶ Play: audio/mpeg (2.5 MB)".
    const bool playable = type.empty() ? is_playable_url(target) : is_playable_type(type);
    std::string label = playable ? "\u25B6 Play" : "Enclosure";
    if (!type.empty())
        label += concat({": ", type});
    label += enclosure_size(html_attr(node.attrs, "length"));
    append_link_para(doc, parent, label, target);
}

/// Where a thumbnail goes when the text does not show it already. Beside the text it stands first.
struct ThumbnailPlace {
    NodeId container = kNoNode;
    std::size_t position = 0;
    NodeId text_from = kNoNode;  ///< The first id of the text that might show it.
};

ThumbnailPlace append_text(Document& doc, NodeId parent, const Entry& entry, std::string_view source,
                           std::string_view base, std::string_view thumbnail)
{
    // Default for an entry without content: the range starts at the next id, where no text has
    // been made yet.
    ThumbnailPlace place{parent, 0, doc.next_id()};
    if (!entry.content)
        return place;
    if (!entry.summary || !folds_behind_summary(source, entry)) {
        place.text_from = append_body(doc, parent, source, *entry.content, base, entry.from_rss);
        return place;
    }
    const NodeId stretch = doc.create(NodeKind::Stretch, parent);
    doc.edit(stretch).expanded = false;
    const NodeId summary = doc.create(NodeKind::Summary, stretch);
    const NodeId summary_from = append_body(doc, summary, source, *entry.summary, base, entry.from_rss);
    // Cleaning comes before the lead image is settled, because it may detach the paragraph that
    // would otherwise be examined.
    clean_summary(doc, summary);
    settle_lead_image(doc, summary, summary_from, thumbnail);
    // The range starts at the full text and leaves out the summary, so a picture shown in the
    // summary can still appear once the stretch is opened.
    place.text_from = append_body(doc, stretch, source, *entry.content, base, entry.from_rss);
    place.container = stretch;
    // Child 0 of the stretch is the summary, so the thumbnail lands between it and the full text.
    place.position = 1;
    return place;
}

}  // namespace

void append_entry_body(Document& doc, NodeId parent, const Entry& entry, std::string_view source,
                       std::string_view address)
{
    // Links in the text are resolved against the entry's own page, if it has one; the thumbnail
    // and the enclosures use the address passed in.
    const std::string_view base = entry.link.empty() ? address : std::string_view(entry.link);
    const std::string thumbnail =
        entry.thumbnail.empty() ? std::string() : resolve_url(address, entry.thumbnail);
    // Counted before the media line is added. If the parent has 3 children, the thumbnail goes to
    // position 3, ahead of the media line and the text, and behind what was there before.
    const std::size_t first_child = doc.get(parent).children.size();
    append_media_line(doc, parent, entry);
    ThumbnailPlace place = append_text(doc, parent, entry, source, base, thumbnail);
    if (place.container == parent)
        place.position = first_child;
    if (!thumbnail.empty() && !shows_image(doc, place.text_from, thumbnail))
        insert_thumb(doc, place.container, place.position, thumbnail);
    for (const XmlNode* enclosure : entry.enclosures)
        append_enclosure(doc, parent, *enclosure, address);
}

}  // namespace quorvel::feed
