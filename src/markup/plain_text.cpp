/*
 * Turns plain text into a flat row of code blocks under the root, and a document back into text.
 * Reading gathers lines in one buffer, which becomes a block at the first blank line after a
 * paragraph. Writing joins the trimmed texts of the nodes.
 */
#include "markup/plain_text.h"

#include <utility>

#include "document/metadata_record.h"
#include "document/spare_room.h"
#include "document/tree_walk.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "foundation/work_apart.h"

namespace quorvel {

Document plain_text_document(std::string_view text)
{
    Document doc;
    doc.plain_lines = true;
    doc.create(NodeKind::Doc);

    std::string block;
    bool in_paragraph = false;
    const auto end_paragraph = [&] {
        // Cuts the line feed of the last line; `in_paragraph` must be true, which ensures that
        // there is one.
        block.pop_back();
        doc.append_span(doc.create(NodeKind::CodeBlock, doc.root), {.text = std::exchange(block, {})});
        in_paragraph = false;
    };

    while (!text.empty()) {
        // A long text of few blocks is read apart, and may be given up meanwhile.
        stop_if_given_up();
        const std::string_view line = trimmed_right(take_line(text), "\f\r");
        if (!is_blank(line, "\t\f ")) {
            block.append(line).push_back('\n');
            in_paragraph = true;
        } else if (in_paragraph) {
            end_paragraph();
        } else {
            // So "a\n\n\nb" gives the blocks "a" and "\nb", while blank lines that end the text
            // are dropped.
            block += '\n';
        }
    }
    if (in_paragraph)
        end_paragraph();
    fit_long_children(doc, doc.root);
    return doc;
}

std::string serialize_plain_text(const Document& doc)
{
    std::string out;
    for (const NodeView node : TreeWalk(doc, doc.root))
        append_separated(out, "\n\n", trimmed_right(record_text(node), "\n"));
    if (!out.empty())
        out += '\n';
    return out;
}

bool path_uses_plain_text(std::string_view path)
{
    return path_ends_with_ci(path, ".txt");
}

}  // namespace quorvel
