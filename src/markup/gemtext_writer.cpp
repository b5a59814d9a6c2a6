/*
 * Turns a document tree into gemtext by walking it depth first and appending to one string. A
 * block's own line is written first, then its children in order, with footnotes handled on a path
 * of their own. Inline runs are flattened to plain text, since gemtext has no inline markup. Apart
 * from blank lines and the body of code blocks, output goes through write_line, which keeps a
 * marker and its text on one line.
 */
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "document/metadata_record.h"
#include "document/node_building.h"
#include "foundation/text.h"
#include "markup/common_syntax.h"
#include "markup/gemtext.h"
#include "markup/gemtext_syntax.h"

namespace quorvel {
namespace {

// Links fall to the default case, so their text stays and their address is lost. A footnote
// reference becomes "[1]" for the href "1", the same form in which write_footnote begins a note.
std::string gemtext_plain(NodeView node)
{
    if (metadata_is_record(node))
        return record_text(node);
    std::string text;
    for (const InlineSpan& span : node.spans) {
        switch (span.kind) {
        case InlineKind::FootnoteRef: text += concat({"[", span.href(), "]"}); break;
        case InlineKind::Image:
            text += concat({"[", span.alt().empty() ? "image" : span.alt().view(), "]"});
            break;
        case InlineKind::Math: text += span.src().view(); break;
        default: text += span.text;
        }
    }
    return text;
}

/// The text on one line and without control characters, but for tabs.
std::string gemtext_escape_line(std::string_view text)
{
    std::string line = on_one_line(text);
    std::erase_if(line, [](char c) { return static_cast<unsigned char>(c) < ' ' && c != '\t'; });
    return line;
}

class GemtextWriter {
public:
    GemtextWriter(const Document& doc, std::string& out) : doc_(doc), out_(out) {}

    void write_block(NodeId id)
    {
        if (!doc_.has(id))
            return;
        const NodeView node = doc_.get(id);
        // Returns before write_children, because write_footnote writes the note's blocks itself
        // and they would otherwise appear twice.
        if (node.kind == NodeKind::Footnote)
            return write_footnote(node);

        // A block's own text comes before the blocks that it holds, as it reads.
        if (!write_own_lines(node) && has_text(node))
            write_text_line(gemtext_plain(node));
        write_children(node);
        // The blank line ends the list. A nested list adds one too, as its items are written by
        // the same recursion.
        if (node.kind == NodeKind::List)
            out_ += '\n';
    }

private:
    void write_children(NodeView node)
    {
        for (const NodeId child : node.children)
            write_block(child);
    }

    /// Writes what gemtext has a line for, and tells whether the node's text was in it.
    bool write_own_lines(NodeView node)
    {
        switch (node.kind) {
        case NodeKind::NumberedHeading:
        case NodeKind::Heading: write_heading(node); return true;
        case NodeKind::Paragraph: write_paragraph(node); return true;
        case NodeKind::ListItem: write_line("* ", gemtext_plain(node)); return true;
        case NodeKind::Quote: write_line("> ", gemtext_plain(node)); return true;
        case NodeKind::CodeBlock: write_preformatted(node); return true;
        // Answers false so that write_block still writes any text of the node on a line below the
        // link.
        case NodeKind::Image: write_image(node); return false;
        case NodeKind::Rule: out_ += '\n'; return false;
        default: return false;
        }
    }

    void write_line(std::string_view marker, std::string_view text)
    {
        out_.append(marker).append(gemtext_escape_line(text)).push_back('\n');
    }

    /// Gemtext has no escapes, but a line that begins with a blank is always text.
    void write_text_line(std::string_view text)
    {
        // The kind is judged after cleaning, since removing a control character before "#" could
        // bring the marker to the front.
        const std::string line = gemtext_escape_line(text);
        write_line(gemtext_line_kind(line) == GemtextLine::Text ? "" : " ", line);
    }

    void write_link(std::string address, std::string_view label)
    {
        append_separated(address, " ", label);
        write_line("=> ", address);
    }

    void write_heading(NodeView heading)
    {
        // Level 5 gives "###" and level 0 gives "#". Clamping before the cast also keeps a
        // negative level from becoming a huge count.
        const auto level = static_cast<std::size_t>(std::clamp(heading.level, 1, kMaxGemtextHeadingLevel));
        write_line(std::string(level, '#') + ' ', gemtext_plain(heading));
    }

    void write_paragraph(NodeView paragraph)
    {
        // Only a link that stands alone gets a link line, and a label equal to its address is left
        // out.
        if (paragraph.spans.size() == 1) {
            const InlineSpan& span = paragraph.spans.front();
            if (span.kind == InlineKind::Link && !span.href().empty())
                return write_link(span.href(), span.href() == span.text ? "" : span.text);
        }
        write_text_line(gemtext_plain(paragraph));
    }

    void write_image(NodeView image)
    {
        if (image.src().empty())
            return;
        write_link(image.src(), image.alt());
        if (const SharedString* href = image_link_href(image))
            write_link(*href, {});
    }

    void write_preformatted(NodeView code)
    {
        write_line(kGemtextFence, code.label());
        // The body bypasses write_line to keep its line breaks. A line "```" becomes " ```", and "
        // ```" gains a second blank.
        out_ += guard_lines(gemtext_plain(code), kGemtextFenceGuard, fence_after_blanks);
        end_line(out_);
        write_line(kGemtextFence, {});
    }

    void write_footnote(NodeView footnote)
    {
        const FootnoteContent content = footnote_content(doc_, footnote);
        std::string line = concat({"[", footnote.label(), "]"});
        // Running text joins the label's line, as in "[1] See above", and the remaining blocks
        // follow below.
        for (const NodeView& node : content.running_text)
            line.append(" ").append(gemtext_plain(node));
        write_text_line(line);
        for (const NodeId id : content.blocks)
            write_block(id);
    }

    // Both are references, so the document and the string must outlive the writer.
    const Document& doc_;
    std::string& out_;
};

}  // namespace

std::string serialize_gemtext(const Document& doc)
{
    std::string out;
    GemtextWriter(doc, out).write_block(doc.root);
    return out;
}

}  // namespace quorvel
