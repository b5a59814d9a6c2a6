/*
 * Small helpers for reading and writing line-oriented markup. Some take syntax off a view or
 * gather body text, others flatten, guard or end the lines of output. They keep no state of their
 * own: a caller hands in the view or string to be changed.
 */
#include "markup/common_syntax.h"

#include "document/kinds.h"
#include "document/node_building.h"
#include "foundation/text.h"

namespace quorvel {

std::string_view take_task_box(std::string_view& text)
{
    std::string_view label;
    if (consume_prefix(text, "[ ]"))
        label = kOpenTask;
    else if (consume_prefix_ci(text, "[x]"))
        label = kDoneTask;
    else
        return {};
    text = trimmed_left(text);
    return label;
}

void append_body_line(std::string& body, std::string_view line)
{
    if (!body.empty())
        body += '\n';
    body += line;
}

std::string on_one_line(std::string_view text)
{
    return replace_bytes(text, "\r\n", ' ');
}

std::string guard_lines(std::string_view text, std::string_view guard, bool (*needs_guard)(std::string_view))
{
    std::string guarded;
    for (const std::string_view line : split(text, '\n')) {
        if (needs_guard(line))
            guarded += guard;
        guarded.append(line).push_back('\n');
    }
    // Each line brought its own line feed, so the last is one too many: "a\nb" would come back as
    // "a\nb\n". This relies on `split` giving at least one piece.
    guarded.pop_back();
    return guarded;
}

void end_line(std::string& out)
{
    if (!out.empty() && !out.ends_with('\n'))
        out += '\n';
}

void end_block(std::string& out)
{
    end_line(out);
    if (!out.empty() && !out.ends_with("\n\n"))
        out += '\n';
}

FootnoteContent footnote_content(const Document& doc, NodeView footnote)
{
    FootnoteContent content;
    if (has_text(footnote))
        content.running_text.push_back(footnote);
    for (const NodeId id : footnote.children) {
        const NodeView child = doc.get(id);
        // Only the child's own spans fit the definition, so its children move to `blocks`, where
        // they keep their place before the blocks of later children.
        if (doc.has(id) && accepts_inline(child.kind) && child.kind != NodeKind::CodeBlock) {
            content.running_text.push_back(child);
            content.blocks.insert(content.blocks.end(), child.children.begin(), child.children.end());
        } else {
            content.blocks.push_back(id);
        }
    }
    return content;
}

bool has_text(NodeView node)
{
    return !node.spans.empty() && !image_link_href(node);
}

}  // namespace quorvel
