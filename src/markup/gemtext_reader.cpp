/*
 * Turns gemtext into blocks below one root, a line at a time. The kind of each line picks the
 * block, and a fence hands the remaining text to `read_preformatted`, which moves it past the
 * closing fence before the main loop goes on. The one thing remembered between lines is the open
 * list, which gathers neighbouring items.
 */
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "document/node_building.h"
#include "document/spare_room.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "markup/common_syntax.h"
#include "markup/gemtext.h"
#include "markup/gemtext_syntax.h"

namespace quorvel {
namespace {

std::string_view gem_trim(std::string_view text)
{
    // The carriage return is named because a last line without a line feed can still end in one.
    return trimmed_right(trimmed_left(text), " \t\r");
}

/// Like `take_line`, but a carriage return that no line feed follows is text.
std::string_view take_gemtext_line(std::string_view& text)
{
    return contains(text, '\n') ? take_line(text) : take_until(text, '\n');
}

Node& add_block(Document& doc, NodeKind kind, NodeId parent, std::string_view text)
{
    Node& node = doc.edit(doc.create(kind, parent));
    // Empty text adds no span, so an empty heading or quote is a node without any.
    if (!text.empty())
        node.spans.push_back({.text = std::string(text)});
    return node;
}

/// Takes the lines after an opening fence, up to and with the closing one.
void read_preformatted(Document& doc, std::string_view opening, std::string_view& text)
{
    std::string body;
    bool closed = false;
    while (!text.empty() && !closed) {
        const std::string_view line = take_gemtext_line(text);
        closed = line.starts_with(kGemtextFence);
        // The closing line is taken but kept out of the body. A body line with a fence after
        // blanks loses as many bytes as the guard has, since the guard is what let it stand there
        // without closing the block.
        if (!closed)
            append_body_line(body, fence_after_blanks(line) ? line.substr(kGemtextFenceGuard.size()) : line);
    }
    // A closed pair of fences with an empty body leaves no block. An unclosed fence takes
    // everything to the end of the text and always makes one.
    if (!closed || !body.empty())
        add_block(doc, NodeKind::CodeBlock, doc.root, body)
            .set_label(gem_trim(opening.substr(kGemtextFence.size())));
}

void read_link(Document& doc, std::string_view line)
{
    // Skips the two bytes of "=>". "=> a.gmi Home" gives the address "a.gmi" and the label "Home",
    // while "=> a.gmi" shows the address as its own label.
    const std::string_view rest = gem_trim(line.substr(2));
    const std::string_view address = before_any(rest, kBlanks);
    const std::string_view label = gem_trim(rest.substr(address.size()));
    doc.append_span(doc.create(NodeKind::Paragraph, doc.root),
                    inline_link(label.empty() ? address : label, address));
}

void read_heading(Document& doc, std::string_view line)
{
    // Hashes beyond the greatest level are not counted as marker and stay in the heading's text.
    const std::size_t level = std::min<std::size_t>(run_length(line, '#'), kMaxGemtextHeadingLevel);
    add_block(doc, NodeKind::Heading, doc.root, gem_trim(line.substr(level))).level = static_cast<int>(level);
}

}  // namespace

Document parse_gemtext(std::string_view text)
{
    Document doc;
    const NodeId root = doc.create(NodeKind::Doc);
    NodeId list = kNoNode;
    while (!text.empty()) {
        const std::string_view line = take_gemtext_line(text);
        const GemtextLine kind = gemtext_line_kind(line);
        // Any other line ends the list, even a blank one, so items on both sides of a blank line
        // fall into two lists.
        if (kind != GemtextLine::Item)
            list = kNoNode;
        else if (list == kNoNode)
            list = doc.create(NodeKind::List, root);

        switch (kind) {
        case GemtextLine::Fence: read_preformatted(doc, line, text); break;
        case GemtextLine::Link: read_link(doc, line); break;
        case GemtextLine::Heading: read_heading(doc, line); break;
        case GemtextLine::Item: add_block(doc, NodeKind::ListItem, list, gem_trim(line.substr(1))); break;
        case GemtextLine::Quote: add_block(doc, NodeKind::Quote, root, gem_trim(line.substr(1))); break;
        case GemtextLine::Text:
            // Blank lines make no block. A paragraph keeps the blanks at its ends, unlike the
            // other kinds, whose text is trimmed.
            if (!is_blank(line, " \t\r"))
                add_block(doc, NodeKind::Paragraph, root, line);
            break;
        }
    }
    fit_long_children(doc, root);
    return doc;
}

bool looks_like_gemtext(std::string_view text)
{
    constexpr int kLinesToLookAt = 40;
    constexpr int kTelltalesNeeded = 3;
    int telltales = 0;
    // Works on its own copy of the view, so the caller's text is not consumed. A text of two links
    // and nothing else falls short of the three needed.
    for (int line = 0; line < kLinesToLookAt && !text.empty(); ++line)
        if (starts_with_any(take_line(text), {"=>", kGemtextFence, "* ", "> "}))
            ++telltales;
    return telltales >= kTelltalesNeeded;
}

bool path_uses_gemtext(std::string_view path)
{
    return path_ends_with_ci(path, ".gmi") || path_ends_with_ci(path, ".gemini");
}

}  // namespace quorvel
