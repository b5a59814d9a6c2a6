/*
 * Turns markup text into a document, block by block. At each line that is not blank the rules are
 * tried in the order of their table, and the first to answer true has added its block and moved
 * the reader past it. A rule that refuses must leave the reader and the tree as they were, since
 * the next one looks at the same line, so rules that need several lines peek ahead before they
 * take any. What a line means can also depend on the open parent, as for terms, captions and
 * references.
 */
#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "document/kinds.h"
#include "document/node_building.h"
#include "document/spare_room.h"
#include "foundation/text.h"
#include "markup/common_syntax.h"
#include "markup/dialect/block_reader.h"
#include "markup/dialect/line_syntax.h"
#include "markup/markup.h"

namespace quorvel {
namespace {

/// Joins the lines of a paragraph or quote, for as long as `continues` accepts the next one.
template <class Test>
std::string take_wrapped_text(BlockReader& reader, std::string_view prefix, Test continues)
{
    // The first line is taken untested, so the caller must know that it has the prefix, and
    // `continues` must vouch for it on the others.
    std::string text;
    for (;;) {
        const MarkupLine line = reader.take_line();
        text += trimmed_right(line.content.substr(prefix.size()), " ");
        if (reader.line().blank || !continues(reader.line().content))
            return text;
        // Two blanks at the end of a line keep the break: "a  " and "b" give "a\nb", while "a" and
        // "b" give "a b".
        text += line.text.ends_with("  ") ? '\n' : ' ';
    }
}

bool read_display_math(BlockReader& reader)
{
    constexpr std::string_view kDelimiter = "$$";
    const auto first = strip_prefix(reader.line().content, kDelimiter);
    // A formula closed on its opening line is not taken here but left to the later rules.
    if (!first || contains(*first, kDelimiter))
        return false;

    std::string tex(*first);
    // A line past the end counts as blank, which ends the search for an unclosed formula. The
    // lines "$$a" and "b$$" give "a b".
    for (std::size_t ahead = 1; !reader.line(ahead).blank; ++ahead) {
        const std::string_view line = reader.line(ahead).text;
        const auto last = split_once(line, kDelimiter);
        tex.append(" ").append(last ? last->before : line);
        if (!last)
            continue;
        // Refusing this late is possible because the lines have only been peeked at.
        if (!is_blank(last->after) || is_blank(tex))
            return false;
        reader.add(NodeKind::Paragraph).spans.push_back(inline_math(trimmed(tex), true));
        reader.skip_lines(ahead + 1);
        return true;
    }
    return false;
}

bool closes_fence(std::string_view line, std::string_view fence)
{
    // The whole run is skipped, not just the fence's length, so a longer run closes as well:
    // "`````" ends a block opened by "```", but "```c" does not.
    return line.starts_with(fence) && is_blank(line.substr(run_length(line, fence.front())));
}

bool read_fenced_code(BlockReader& reader)
{
    const std::string_view opening = reader.line().content;
    if (!opening.starts_with("```") && !opening.starts_with("~~~"))
        return false;
    const std::string_view fence = opening.substr(0, run_length(opening, opening.front()));
    const std::string_view info = trimmed_left(opening.substr(fence.size()));
    // A run of backticks that returns on the same line opens a code span.
    if (fence.front() == '`' && contains(info, fence))
        return false;
    reader.skip_lines(1);

    std::string body;
    // Without a closing fence the block takes all the rest of the text.
    while (!reader.at_end()) {
        const MarkupLine line = reader.take_line();
        if (closes_fence(line.content, fence))
            break;
        // The whole line goes in, not its `content`, so that the code keeps its indentation.
        append_body_line(body, line.text);
    }

    Node& code = reader.add(NodeKind::CodeBlock);
    // Only the first word of the info is kept: "c++ title" gives "c++".
    code.set_src(leading_run(info, [](char c) { return is_ascii_alnum(c) || is_one_of(c, "#+-._"); }));
    if (!body.empty())
        code.spans.push_back({.text = std::move(body)});
    return true;
}

bool read_thematic_break(BlockReader& reader)
{
    if (!is_run_of(reader.line().content, "-*_"))
        return false;
    reader.add(NodeKind::Rule);
    reader.skip_lines(1);
    return true;
}

void add_heading(BlockReader& reader, int level, std::string_view text)
{
    // The section comes first, so that the heading becomes its first child, where the writer looks
    // for a section's title.
    reader.open_section(level);
    Node& heading = reader.add(NodeKind::Heading);
    heading.level = level;
    reader.set_text(heading, text);
}

bool read_atx_heading(BlockReader& reader)
{
    const std::string_view line = reader.line().content;
    const std::size_t hashes = run_length(line, '#');
    // The blank is required: "## A" has level 2 and the text "A", while "##A" and a bare "##" are
    // refused, the latter because `byte_at` gives NUL past the end.
    if (hashes == 0 || hashes > kMaxHeadingLevel || byte_at(line, hashes) != ' ')
        return false;
    add_heading(reader, static_cast<int>(hashes), line.substr(hashes + 1));
    reader.skip_lines(1);
    return true;
}

bool read_setext_heading(BlockReader& reader)
{
    const std::string_view line = reader.line().content;
    const std::string_view underline = reader.line(1).content;
    // A line that starts like another block is no title, so "> a" above "---" stays a quote. The
    // table tries thematic breaks earlier, but on the current line, so they do not take this
    // underline.
    if (!is_run_of(underline, "=-") || starts_with_any(line, {"#", ">", "|", "```", "~~~", kColons}))
        return false;
    add_heading(reader, underline.front() == '=' ? 1 : 2, line);
    reader.skip_lines(2);
    return true;
}

bool read_quote(BlockReader& reader)
{
    static constexpr std::string_view kPrefix = "> ";
    const auto is_quoted = [](std::string_view line) { return line.starts_with(kPrefix); };
    if (!is_quoted(reader.line().content))
        return false;
    reader.set_text(reader.add(NodeKind::Quote), take_wrapped_text(reader, kPrefix, is_quoted));
    return true;
}

bool read_term_or_definition(BlockReader& reader)
{
    std::string_view line = reader.line().content;
    if (reader.parent_kind() != NodeKind::DefList || line.starts_with(kColons))
        return false;
    // `consume_prefix` also cuts the marker off `line`, so it has to run before the text is set.
    Node& node = reader.add(consume_prefix(line, ": ") ? NodeKind::Def : NodeKind::Term);
    reader.set_text(node, line);
    reader.skip_lines(1);
    return true;
}

/// Whether the line is indented by four blanks or a tab beyond the definition that it may belong to.
bool hangs_under(const MarkupLine& line, const MarkupLine& definition)
{
    std::string_view text = line.text;
    // Only the definition's exact indent comes off. Under a definition indented by two blanks, a
    // line needs six, or a tab at its start.
    consume_prefix(text, definition.text.substr(0, definition.indent()));
    return !line.blank && (text.starts_with("    ") || text.starts_with('\t'));
}

void read_footnote_paragraphs(BlockReader& reader, NodeId footnote, const MarkupLine& definition,
                              std::string text)
{
    do {
        // Straight after the text even an unindented line carries on the paragraph, unless it
        // begins another block. After a blank line only an indented one does: "[^1]: a", "b", "",
        // "    c" gives the paragraphs "a b" and "c".
        while (!reader.line().blank &&
               (hangs_under(reader.line(), definition) || !interrupts_paragraph(trimmed(reader.line().text))))
            append_separated(text, " ", trimmed(reader.take_line().text));
        if (!text.empty())
            reader.set_text(reader.add(NodeKind::Paragraph, footnote), std::exchange(text, {}));
        // Lines past the end are blank as well, so without the test for the end this would never
        // stop.
        while (!reader.at_end() && reader.line().blank)
            reader.skip_lines(1);
    } while (hangs_under(reader.line(), definition));
}

bool read_footnote(BlockReader& reader)
{
    const std::size_t close = footnote_def_close(reader.line().content);
    if (close == 0)
        return false;
    const MarkupLine definition = reader.take_line();
    // For "[^1]: a" `close` is 3: the label lies between 2 and 3, and the text starts after the
    // colon, at 5.
    const std::string_view text = trimmed(definition.content.substr(close + 2));

    Node& node = reader.add(reader.parent_kind() == NodeKind::Biblio ? NodeKind::Ref : NodeKind::Footnote);
    node.set_label(between(definition.content, 2, close));
    // A reference keeps to its one line; only a footnote gathers further lines and paragraphs.
    if (node.kind == NodeKind::Ref)
        reader.set_text(node, text);
    else
        read_footnote_paragraphs(reader, node.id, definition, std::string(text));
    return true;
}

bool read_caption(BlockReader& reader)
{
    const NodeKind parent = reader.parent_kind();
    // Directly in a figure or table, a line left over by the other rules is a caption, unless it
    // starts like an image or a colon fence; those become paragraphs.
    if ((parent != NodeKind::Figure && parent != NodeKind::Table) ||
        starts_with_any(reader.line().content, {"![", kColons}))
        return false;
    reader.set_text(reader.add(NodeKind::Caption), reader.take_line().content);
    return true;
}

void read_paragraph(BlockReader& reader)
{
    const auto continues = [](std::string_view line) { return !interrupts_paragraph(line); };
    // The first line is taken whatever it holds, so a line that every rule refused still moves the
    // reader on and the main loop ends.
    reader.set_text(reader.add(NodeKind::Paragraph), take_wrapped_text(reader, "", continues));
}

/// In the order of their precedence. A line that none of them takes begins a paragraph.
constexpr std::array kBlockRules{
    read_extension,          read_display_math,   read_fenced_code, read_block_image, read_thematic_break,
    read_atx_heading,        read_setext_heading, read_list,        read_quote,       read_pipe_table,
    read_term_or_definition, read_footnote,       read_caption,
};

Document read_blocks(std::string_view text)
{
    BlockReader reader(text);
    // Tried once, before any other line is read, so front matter counts only at the very start.
    read_front_matter(reader);
    while (!reader.at_end()) {
        if (reader.line().blank)
            reader.skip_lines(1);
        else if (std::ranges::none_of(kBlockRules, [&](auto rule) { return rule(reader); }))
            read_paragraph(reader);
        // Between blocks the reader holds no node for writing.
        reader.doc.pack_recent();
    }
    return std::move(reader.doc);
}

}  // namespace

Document parse_markup(std::string_view text)
{
    // Fitted once the reader has given back its table of lines, so that the copy does not come on top of it.
    Document doc = read_blocks(text);
    fit_long_children(doc, doc.root);
    doc.pack();
    return doc;
}

}  // namespace quorvel
