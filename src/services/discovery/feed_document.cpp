/*
 * Turns the text of an RSS, RDF or Atom feed into a document. parse_feed parses the XML into a
 * flat list of nodes, has the reader for the root element fill a FeedInfo, and gives that to
 * build_articles or build_thread. Entries point into the node list, and bodies may be cut from the
 * source text, so both must stay alive and unmoved until the document is built. Changes to the
 * nodes therefore come before any reading.
 */
#include "services/discovery/feed_document.h"

#include <algorithm>

#include "document/node_building.h"
#include "foundation/failure.h"
#include "foundation/resolve_url.h"
#include "foundation/text.h"
#include "import/html/tag_helpers.h"
#include "services/discovery/feed_content.h"
#include "services/discovery/feed_dates.h"
#include "services/discovery/feed_entries.h"
#include "services/discovery/feed_entry_body.h"
#include "services/discovery/feed_xml.h"

namespace quorvel {
namespace feed {
namespace {

/// A prefixed Atom document reads like an unprefixed one.
void drop_atom_prefix(XmlNodes& nodes)
{
    for (XmlNode& node : nodes) {
        // The length test keeps a bare "atom:" from becoming an empty name.
        if (node.name.size() > 5 && node.name.starts_with("atom:"))
            node.name.erase(0, 5);
    }
}

bool is_alternate(const XmlNode& link)
{
    // In Atom a link without a rel means the same as "alternate".
    const std::string rel = html_attr(link.attrs, "rel");
    return rel.empty() || rel == "alternate";
}

std::string author_name(const XmlNodes& nodes, const XmlNode& parent)
{
    const XmlNode* author = child(nodes, parent, "author");
    return author ? child_text(nodes, *author, "name") : std::string();
}

// Returns the node to use as the body, or null. Only when content and summary are both there is
// the summary stored in the entry; a lone summary becomes the body itself and so is not recorded
// twice. The description in a media group is the last resort, for entries that carry only media.
const XmlNode* atom_body(const XmlNodes& nodes, const XmlNode& node, Entry& entry)
{
    const XmlNode* content = child(nodes, node, "content");
    const XmlNode* summary = child(nodes, node, "summary");
    if (content && summary) {
        entry.summary = summary;
        return content;
    }
    if (content || summary)
        return content ? content : summary;
    const XmlNode* group = child(nodes, node, "media:group");
    return group ? child(nodes, *group, "media:description") : nullptr;
}

Entry read_atom_entry(const XmlNodes& nodes, std::string_view source, const XmlNode& node,
                      std::string_view address)
{
    Entry entry;
    entry.title = text_construct(source, child(nodes, node, "title"));
    for (const XmlNode* link : children(nodes, node, "link")) {
        if (html_attr(link->attrs, "rel") == "enclosure")
            entry.enclosures.push_back(link);
        else if (entry.link.empty() && is_alternate(*link))
            entry.link = resolve_url(address, html_attr(link->attrs, "href"));
    }
    entry.author = author_name(nodes, node);
    entry.date = child_text(nodes, node, "published");
    // The date of publication is preferred, and the last update stands in when it is missing.
    if (entry.date.empty())
        entry.date = child_text(nodes, node, "updated");
    entry.content = atom_body(nodes, node, entry);
    read_media(nodes, node, entry);
    return entry;
}

void read_atom(const XmlNodes& nodes, std::string_view source, const XmlNode& root, std::string_view address,
               FeedInfo& info)
{
    info.title = text_construct(source, child(nodes, root, "title"));
    info.subtitle = text_construct(source, child(nodes, root, "subtitle"));
    info.author = author_name(nodes, root);
    for (const XmlNode* link : children(nodes, root, "link")) {
        if (is_alternate(*link)) {
            info.link = resolve_url(address, html_attr(link->attrs, "href"));
            // Only the first alternate link is the feed's own page; without the break a later one
            // would replace it.
            break;
        }
    }
    for (const XmlNode* entry : children(nodes, root, "entry"))
        info.entries.push_back(read_atom_entry(nodes, source, *entry, address));
}

/// RDF lists its items beside the channel, RSS inside it. A root without a channel is its own channel,
/// and its items are then taken once.
void read_rss_root(const XmlNodes& nodes, const XmlNode& root, std::string_view address, FeedInfo& info)
{
    const XmlNode* channel = child(nodes, root, "channel");
    // If a document has items in both places, those beside the channel come first.
    std::vector<const XmlNode*> items = children(nodes, root, "item");
    if (channel)
        std::ranges::copy(children(nodes, *channel, "item"), std::back_inserter(items));
    read_rss(nodes, channel ? *channel : root, items, address, info);
}

void append_title_span(Document& doc, NodeId node, std::string_view text, std::string_view href)
{
    doc.append_text(node, text, href.empty() ? InlineKind::Text : InlineKind::Link).set_href(href);
}

void append_subtitle(Document& doc, NodeId parent, const FeedInfo& info, std::string_view title)
{
    // Some feeds repeat their title as the subtitle, which would print the same line twice.
    if (!info.subtitle.empty() && info.subtitle != title)
        doc.append_text(doc.create(NodeKind::Paragraph, parent), info.subtitle, InlineKind::Em);
}

std::string entry_label(std::size_t number)
{
    // Labels count positions in this document, "e1", "e2" and so on, so an entry's label changes
    // when newer entries come before it.
    return "e" + std::to_string(number);
}

void append_byline(Document& doc, NodeId article, const Entry& entry, const FeedInfo& info)
{
    // An entry without an author takes the author of the whole feed.
    const std::string_view author = entry.author.empty() ? std::string_view(info.author) : entry.author;
    const std::string date = format_date(entry.date);
    // Leaving before the node is created avoids an empty metadata line.
    if (author.empty() && date.empty())
        return;
    const NodeId metadata = doc.create(NodeKind::Metadata, article);
    if (!author.empty()) {
        InlineSpan& span = doc.append_text(metadata, author);
        span.role = InlineRole::Metadata;
        span.set_rel("author");
    }
    if (!date.empty()) {
        InlineSpan& span = doc.append_text(metadata, date);
        span.role = InlineRole::Metadata;
        span.set_rel("published");
        // The raw date is converted again for machines. When it cannot be read, the visible text
        // is the feed's own wording and this value is empty.
        span.set_datetime(iso_datetime(entry.date));
    }
}

// Lays out a feed whose entries have no titles as a thread of messages. As a message gets no
// heading, its author and date are attributes of the node, and the link that build_articles puts
// on the heading becomes a paragraph below the body.
void build_thread(Document& doc, NodeId root, const FeedInfo& info, std::string_view source,
                  std::string_view address, std::string_view title)
{
    const NodeId thread = doc.create(NodeKind::Thread, root);
    doc.edit(thread).set_label("feed");
    const NodeId heading = set_thread_title(doc, thread, title);
    // With no heading there is no span to turn into a link, so this test guards the call of front
    // below.
    if (heading != kNoNode && !info.link.empty()) {
        InlineSpan& span = doc.edit(heading).spans.front();
        span.kind = InlineKind::Link;
        span.set_href(info.link);
    }
    append_subtitle(doc, thread, info, title);
    for (std::size_t n = 1; const Entry& entry : info.entries) {
        const NodeId message = doc.create(NodeKind::Message, thread);
        Node& node = doc.edit(message);
        node.set_label(entry_label(n++));
        // The src of a message holds the name of its sender: the entry's author, else the feed's,
        // else the title.
        node.set_src(first_nonempty({entry.author, info.author, title}));
        node.set_summary(format_date(entry.date));
        append_entry_body(doc, message, entry, source, address);
        if (!entry.link.empty())
            append_link_para(doc, message, "Permalink", entry.link);
    }
}

void append_closing_line(Document& doc, NodeId root, std::size_t count, std::string_view address)
{
    const NodeId closing = doc.create(NodeKind::Paragraph, root);
    doc.append_text(closing, std::to_string(count) + " entries \u00B7 ");
    doc.append_text(closing, address, InlineKind::Link).set_href(address);
}

}  // namespace

// Lays out a feed as a section of articles, each with a linked heading, a byline and its body. It
// also serves feeds without entries, for which it leaves a note in place of the articles.
void build_articles(Document& doc, NodeId root, const FeedInfo& info, std::string_view source,
                    std::string_view address, std::string_view title)
{
    const NodeId section = doc.create(NodeKind::Section, root);
    doc.edit(section).set_label("feed");
    append_title_span(doc, doc.create(NodeKind::Heading, section), title, info.link);
    append_subtitle(doc, section, info, title);
    for (std::size_t n = 1; const Entry& entry : info.entries) {
        const NodeId article = doc.create(NodeKind::Article, section);
        doc.edit(article).set_label(entry_label(n++));
        // Happens in feeds where only some entries have titles; the placeholder gives the entry's
        // link a text to stand on.
        append_title_span(doc, doc.create(NodeKind::Heading, article),
                          entry.title.empty() ? std::string_view("(untitled)") : entry.title, entry.link);
        append_byline(doc, article, entry, info);
        append_entry_body(doc, article, entry, source, address);
    }
    if (info.entries.empty())
        doc.append_text(doc.create(NodeKind::Paragraph, section), "This feed has no entries.");
}

}  // namespace feed

std::optional<Document> parse_feed(std::string_view text, std::string_view address, std::string* error)
{
    using namespace feed;
    // A UTF-8 byte order mark is cut off before parsing. From here on `source` must be used and
    // not `text`, because the nodes belong to the shortened text.
    const std::string_view source =
        text.size() > 2 && text.starts_with("\xEF\xBB\xBF") ? text.substr(3) : text;
    XmlNodes nodes = parse_xml(source);
    // The first node stands for the document itself, and its first child is the root element.
    if (nodes.front().child_indices.empty()) {
        fail(error, "empty feed");
        return std::nullopt;
    }
    const std::int32_t root_index = nodes.front().child_indices.front();
    // Done before the readers look for children by their plain names, and only under a prefixed
    // Atom root. In an RSS feed "atom:link" must keep its prefix, or it would pass for the
    // channel's own "link".
    if (nodes[root_index].name == "atom:feed")
        drop_atom_prefix(nodes);
    const XmlNode& root = nodes[root_index];
    FeedInfo info;
    if (root.name == "feed") {
        read_atom(nodes, source, root, address, info);
    } else if (root.name == "rss" || root.name == "rdf:rdf") {
        read_rss_root(nodes, root, address, info);
    } else {
        fail(error, concat({"not an RSS / Atom feed (root <", root.name, ">)"}));
        return std::nullopt;
    }
    // A view into info or address, both of which outlive the building of the document.
    const std::string_view title = info.title.empty() ? address : std::string_view(info.title);
    Document doc;
    const NodeId doc_root = doc.create(NodeKind::Doc);
    doc.meta.title = title;
    // One title is enough for the article layout: of ten entries with a single title, nine are
    // headed "(untitled)". An empty feed is counted as titled so that it reaches the note in
    // build_articles.
    const bool titled = info.entries.empty() || std::ranges::any_of(info.entries, [](const Entry& entry) {
                            return !entry.title.empty();
                        });
    if (titled)
        build_articles(doc, doc_root, info, source, address, title);
    else
        build_thread(doc, doc_root, info, source, address, title);
    // Added to the document's root, so it follows the section or thread in either layout.
    append_closing_line(doc, doc_root, info.entries.size(), address);
    return doc;
}

}  // namespace quorvel
