/*
 * Builds the parts of a service page directly in a document: the root and thread, then entries or
 * messages, then the runs and body text inside them. The small functions append to a node that the
 * caller already has, and the larger ones create a block and answer its id so that more can go
 * under it. Links can be rewritten in one sweep once the page is complete, except those marked as
 * external.
 */
#include "services/common/forum_builders.h"

#include <utility>

#include "document/node_building.h"
#include "foundation/text.h"
#include "import/html/fragment_import.h"
#include "services/common/forum_values.h"

namespace quorvel::forum {
namespace {

// Shared by add_external_link and map_links. The latter compares the whole rel, so a link with
// further words in it would not count as external.
constexpr std::string_view kExternal = "external";

}  // namespace

NodeId start_document(Document& doc, std::string_view title)
{
    const NodeId thread = start_listing(doc, title);
    set_thread_title(doc, thread, title);
    return thread;
}

NodeId start_listing(Document& doc, std::string_view title)
{
    doc.meta.title = title;
    // The inner call runs first and makes the root, under which the thread then goes.
    return doc.create(NodeKind::Thread, doc.create(NodeKind::Doc));
}

void add_text(Document& doc, NodeId node, std::string_view text, InlineKind kind)
{
    if (!text.empty())
        doc.append_text(node, text, kind);
}

InlineSpan& add_link(Document& doc, NodeId node, std::string_view text, std::string_view target,
                     InlineRole role)
{
    // The answer refers to the run inside the document, so finish its settings before appending
    // more to the node.
    InlineSpan& link = doc.append_span(node, inline_link(text, target));
    link.role = role;
    return link;
}

InlineSpan& add_link_or_text(Document& doc, NodeId node, std::string_view text, std::string_view target,
                             InlineKind otherwise)
{
    // With a target the other kind is ignored: a linked author in a message is a Link, an unlinked
    // one is Strong.
    return target.empty() ? doc.append_text(node, text, otherwise) : add_link(doc, node, text, target);
}

void add_external_link(Document& doc, NodeId node, std::string_view text, std::string_view target)
{
    add_link(doc, node, text, target, InlineRole::Metadata).set_rel(kExternal);
}

void add_meta(Document& doc, NodeId node, std::string_view text)
{
    add_field(doc, node, text, {});
}

void add_sep(Document& doc, NodeId node)
{
    // Looks only at what the node holds already, so call it just before a piece that is sure to
    // follow, or the separator is left at the end.
    if (const NodeView held = doc.get(node); !held.spans.empty() && held.kind != NodeKind::Metadata)
        add_meta(doc, node, " · ");
}

void add_field(Document& doc, NodeId node, std::string_view text, std::string_view name,
               std::string_view value)
{
    // Empty text drops the raw value as well.
    if (!text.empty())
        doc.append_span(node, {.role = InlineRole::Metadata,
                               .text = std::string(text),
                               .attributes = SpanAttributes{.rel = name, .datetime = value}});
}

void add_published(Document& doc, NodeId node, std::string_view time)
{
    // Shows the short form and keeps the service's own time in datetime.
    add_field(doc, node, short_time(time), "published", time);
}

void add_author(Document& doc, NodeId node, std::string_view name, std::string_view profile)
{
    if (name.empty())
        return;
    InlineSpan& author = add_link_or_text(doc, node, name, profile);
    author.role = InlineRole::Metadata;
    author.set_rel("author");
}

void add_note(Document& doc, NodeId parent, std::string_view text)
{
    add_text_block(doc, parent, NodeKind::Paragraph, text, InlineKind::Em);
}

NodeId add_text_block(Document& doc, NodeId parent, NodeKind kind, std::string_view text, InlineKind style)
{
    const NodeId block = doc.create(kind, parent);
    doc.append_text(block, text, style);
    return block;
}

NodeId add_link_block(Document& doc, NodeId parent, NodeKind kind, std::string_view text,
                      std::string_view target, InlineRole role)
{
    const NodeId block = doc.create(kind, parent);
    add_link(doc, block, text, target, role);
    return block;
}

NodeId add_entry(Document& doc, NodeId parent, std::string_view label)
{
    const NodeId entry = doc.create(NodeKind::Article, parent);
    doc.edit(entry).set_label(label);
    return entry;
}

NodeId add_message(Document& doc, NodeId parent, const MsgHead& head)
{
    const std::string author = head.author.empty() ? "[deleted]" : head.author;
    const std::string time = short_time(head.time);

    const NodeId id = doc.create(NodeKind::Message, parent);
    // Label, source and summary repeat parts of the head on the node itself. They are set through
    // this reference before any runs are appended.
    Node& message = doc.edit(id);
    message.set_label(head.label);
    message.set_src(author);
    message.set_summary(time);
    // The parent goes into alt only for nesting; the link to it below is added either way.
    if (head.nest)
        message.set_alt(head.parent);

    add_link_or_text(doc, id, author, head.author_ref, InlineKind::Strong);
    add_link_or_text(doc, id, time, head.time_ref, InlineKind::Strong).set_datetime(head.time);
    // The link has no text of its own. Its target is the parent's label, so parent "p12" gives
    // "#id:p12".
    if (!head.parent.empty())
        add_link(doc, id, {}, "#id:" + head.parent);
    add_field(doc, id, head.score, "score");
    return id;
}

void append_html(Document& doc, NodeId node, std::string_view html, std::string_view base, Images images)
{
    html_append_blocks(doc, node, html,
                       {.base_url = std::string(base), .show_images = images == Images::Shown});
}

void append_plain(Document& doc, NodeId node, std::string_view text)
{
    NodeId paragraph = kNoNode;
    // "a\nb\n\nc" gives two paragraphs, "a\nb" and "c". Several blank lines in a row part them
    // only once, and no empty paragraph arises.
    for (std::string_view line : split(text, '\n')) {
        // Lines that end in "\r\n" would otherwise keep the "\r" in their text.
        consume_suffix(line, "\r");
        if (is_blank(line)) {
            paragraph = kNoNode;
            continue;
        }
        if (paragraph == kNoNode)
            paragraph = doc.create(NodeKind::Paragraph, node);
        else
            doc.append_text(paragraph, "\n");
        doc.append_text(paragraph, line);
    }
}

void map_links(Document& doc, const std::function<void(std::string& target)>& rewrite)
{
    // Goes by id and not down the tree, so call it after the page is built; links added later are
    // not rewritten.
    for (NodeId id = 1; id < doc.next_id(); ++id) {
        for (InlineSpan& span : doc.edit(id).spans) {
            if (span.kind != InlineKind::Link || span.href().empty() || span.rel() == kExternal)
                continue;
            // The callback changes a copy, which then replaces the target. It also gets the "#id:"
            // links of messages and must leave them as they are if they are to work.
            std::string target = span.href().str();
            rewrite(target);
            span.set_href(std::move(target));
        }
    }
}

}  // namespace quorvel::forum
