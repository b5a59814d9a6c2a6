#include "markup/dialect/block_writer.h"

#include <algorithm>
#include <ranges>
#include <span>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <fmt/format.h>

#include "document/folds.h"
#include "document/kinds.h"
#include "document/node_building.h"
#include "document/outline.h"
#include "document/text_queries.h"
#include "foundation/text.h"
#include "markup/common_syntax.h"
#include "markup/dialect/inline_writer.h"
#include "markup/dialect/line_syntax.h"
#include "markup/dialect/opening_line.h"
#include "markup/markup.h"

namespace quorvel {
namespace {

constexpr std::size_t kIndentStep = 2;
constexpr double kLeastImageScale = 0.05;

std::string text_on_own_lines(NodeView node)
{
    return protect_line_starts(serialize_inlines(node), FirstLine::Bare);
}

std::string text_after_marker(NodeView node)
{
    return protect_line_starts(serialize_inlines(node), FirstLine::AfterMarker);
}

/// Writes a line and the empty line after it.
void write_spaced(const BlockWriter& writer, std::initializer_list<std::string_view> parts)
{
    writer.line(parts);
    writer.out += '\n';
}

void write_heading_line(const BlockWriter& writer, NodeView heading, int level)
{
    const std::string hashes(static_cast<std::size_t>(std::clamp(level, 1, kMaxHeadingLevel)), '#');
    write_spaced(writer, {hashes, " ", text_after_marker(heading)});
}

/// Whether the heading has nothing but its text and level, which a heading line holds.
bool fits_heading_line(NodeView heading)
{
    return heading.kind == NodeKind::Heading && heading.label().empty() && heading.style().empty() &&
           heading.src().empty() && heading.tags().empty() && !heading.spans.empty();
}

/// Whether a heading line says all that there is to say about the section.
bool is_plainly_titled(const Document& doc, NodeView section)
{
    return section.kind == NodeKind::Section && section.label().empty() && section.style().empty() &&
           !section.children.empty() && fits_heading_line(doc.get(section.children.front()));
}

/// The level of the heading line that stands for the section, or 0 if it needs a ":::section" block. Read
/// back, the line gives its heading that level for its own, so it is the heading's rank: its own level, or
/// for one without the number of sections around it. And it opens a section within the one around only at a
/// deeper level than that one's line.
int heading_line_level(const Document& doc, NodeView section)
{
    if (!is_plainly_titled(doc, section))
        return 0;
    const NodeView parent = doc.get(section.parent);
    const int outer = parent.kind == NodeKind::Section ? heading_line_level(doc, parent) : 0;
    if (parent.kind == NodeKind::Section && outer == 0)
        return 0;
    const int rank = heading_rank(doc, doc.get(section.children.front()));
    return rank > outer && rank <= kMaxHeadingLevel ? rank : 0;
}

bool titles_section(const Document& doc, NodeView heading)
{
    const NodeView parent = doc.get(heading.parent);
    return parent.kind == NodeKind::Section && parent.children.front() == heading.id;
}

/// The level of the heading line that a heading of no section of its own is written as, or 0 if it needs a
/// ":::heading" block. The title of a ":::section" block is not, since the line would open a second section
/// within it. One without a level is written as a line of its rank only where a section opened before it
/// would otherwise take it in and lower its rank.
int heading_line_of(const Document& doc, NodeView heading, bool taken_in)
{
    if (!fits_heading_line(heading) || titles_section(doc, heading))
        return 0;
    const int level = heading.level > 0 ? heading.level : taken_in ? heading_rank(doc, heading) : 0;
    return level <= kMaxHeadingLevel ? level : 0;
}

int heading_line_rank(const BlockWriter& writer, NodeView heading)
{
    return heading_line_of(writer.doc, heading, writer.taken_in.contains(heading.id));
}

/// The lower of two levels of open sections, where 0 is none.
int lower_level(int a, int b)
{
    return a == 0 || (b != 0 && b < a) ? b : a;
}

/// The level of the section that a block opens when read back, and that stays open after it to take in the
/// blocks that follow; 0 for none. A heading line in a list, which has no closing line, ends the list and
/// opens one.
int level_opened(const Document& doc, NodeView node, bool taken_in)
{
    switch (node.kind) {
    case NodeKind::Heading: return heading_line_of(doc, node, taken_in);
    case NodeKind::Section: return heading_line_level(doc, node);
    case NodeKind::List:
    case NodeKind::ListItem: {
        int lowest = 0;
        for (const NodeId id : node.children)
            lowest = lower_level(lowest, level_opened(doc, doc.get(id), taken_in));
        return lowest;
    }
    default: return 0;
    }
}

/// Collects the headings without a level below the node that a section which a heading line opens would take
/// in when read back: one opened before them, or before a block that holds them. A section written as a
/// heading line closes those opened before it at its level or deeper, and is taken in by one of a higher.
void collect_taken_in(const Document& doc, NodeView node, bool is_taken_in, std::unordered_set<NodeId>& found)
{
    int lowest_open = 0;
    for (const NodeId id : node.children) {
        const NodeView child = doc.get(id);
        const int line = child.kind == NodeKind::Section ? heading_line_level(doc, child) : 0;
        const bool child_is_taken_in = is_taken_in || (lowest_open > 0 && (line == 0 || line > lowest_open));
        if (child_is_taken_in && child.kind == NodeKind::Heading && child.level == 0)
            found.insert(id);
        collect_taken_in(doc, child, child_is_taken_in, found);
        lowest_open = lower_level(lowest_open, level_opened(doc, child, child_is_taken_in));
    }
}

void write_container(const BlockWriter& writer, NodeView node, const BlockWriter& inside)
{
    writer.line({opening_line(node)});
    inside.content(node);
    writer.end_container();
}

void write_section(const BlockWriter& writer, NodeView section)
{
    const int level = heading_line_level(writer.doc, section);
    if (level == 0)
        return write_container(writer, section, writer);

    const NodeView title = writer.doc.get(section.children.front());
    write_heading_line(writer, title, level);
    writer.children(title);
    writer.stray_text(section);
    for (const NodeId child : std::span(section.children).subspan(1))
        writer.block(child);
}

std::string item_markers(const Document& doc, NodeView item)
{
    std::string markers = item.level > 0 ? fmt::format("{}. ", item.level) : "- ";
    if (item.label() == kOpenTask)
        markers += "[ ] ";
    else if (item.label() == kDoneTask)
        markers += "[x] ";
    if (!item.expanded && list_item_foldable(doc, item.id))
        markers += kFoldMark;
    return markers;
}

/// Writes lists and items with no empty line among them, since one would end the whole outline.
void write_outline(const BlockWriter& writer, NodeView node)
{
    if (node.kind == NodeKind::ListItem) {
        const std::string text = text_after_marker(node);
        // A link whose text is "x" must not pass for a task box.
        const bool looks_like_box = node.label().empty() && starts_with_any_ci(text, {"[x]", "[ ]"});
        writer.line({item_markers(writer.doc, node), looks_like_box ? " " : "", text});
        for (const NodeId child : node.children)
            write_outline(writer.indented(), writer.doc.get(child));
    } else if (node.kind == NodeKind::List) {
        writer.stray_text(node);
        for (const NodeId child : node.children)
            write_outline(writer, writer.doc.get(child));
    } else if (node.id != kNoNode) {
        end_block(writer.out);
        writer.block(node.id);
        end_block(writer.out);
    }
}

void write_image(const BlockWriter& writer, NodeView image)
{
    std::string text = written_alt(image.alt()) + written_address(image.src());
    if (const SharedString* href = image_link_href(image))
        text = concat({"[", text, "]", written_address(*href)});

    std::string options = image.float_side().empty() ? "" : "float=" + on_one_line(image.float_side());
    if (is_notable_scale(image.scale(), kLeastImageScale))
        append_separated(options, " ", fmt::format("scale={:f}", image.scale()));
    write_spaced(writer, {text, options.empty() ? "" : concat({"{", options, "}"})});
    writer.stray_text(image);
}

void write_code_block(const BlockWriter& writer, NodeView node)
{
    const std::string code = plain_text(node);
    const std::string fence = backticks_around(code, kMinRun);
    writer.line({fence, replace_bytes(node.src(), "\r\n`", ' ')});
    writer.out += code;
    end_line(writer.out);
    write_spaced(writer, {fence});
}

void write_quote(const BlockWriter& writer, NodeView quote)
{
    const std::string text = serialize_inlines(quote);
    for (const std::string_view line : split(text, '\n'))
        writer.line({"> ", line});
    writer.out += '\n';
}

void write_term(const BlockWriter& writer, NodeView term)
{
    const std::string text = text_on_own_lines(term);
    const std::string_view content = trimmed_left(text);
    if (content.starts_with(": "))
        writer.line({"\\", content});
    else
        writer.line({text});
}

/// The block's runs cut at its line breaks: one block of runs for each line that holds any.
std::vector<Node> lines_of_runs(NodeView block)
{
    std::vector<Node> lines(1);
    for (const InlineSpan& span : block.spans) {
        std::string_view text = span.text;
        if (!contains(text, '\n')) {
            lines.back().spans.push_back(span);
            continue;
        }
        while (true) {
            const std::size_t end = text.find('\n');
            InlineSpan piece = span;
            piece.text = text.substr(0, end);
            if (!piece.text.empty())
                lines.back().spans.push_back(std::move(piece));
            if (end == std::string_view::npos)
                break;
            if (!lines.back().spans.empty())
                lines.emplace_back();
            text.remove_prefix(end + 1);
        }
    }
    std::erase_if(lines, [](NodeView line) { return line.spans.empty(); });
    return lines;
}

/// A definition in a list of them is one line, so each line of one that breaks its text is written as a
/// definition of its own, as a second paragraph of it reads.
void write_definition(const BlockWriter& writer, NodeView definition)
{
    const std::vector<Node> lines = lines_of_runs(definition);
    if (lines.empty())
        writer.line({": "});
    for (const NodeView line : lines)
        writer.line({": ", text_after_marker(line)});
}

void write_footnote(const BlockWriter& writer, NodeView footnote)
{
    const FootnoteContent content = footnote_content(writer.doc, footnote);
    std::span paragraphs(content.running_text);
    std::string definition = concat({"[^", on_one_line(footnote.label()), "]:"});
    if (!paragraphs.empty()) {
        append_separated(definition, " ", text_after_marker(paragraphs.front()));
        paragraphs = paragraphs.subspan(1);
    }
    write_spaced(writer, {definition});
    for (const NodeView& paragraph : paragraphs)
        write_spaced(writer, {"    ", text_after_marker(paragraph)});
    for (const NodeId id : content.blocks)
        writer.block(id);
}

/// Whether the block could be taken for more text, or an underline, of a one-line block just before it.
bool must_stand_apart(const Document& doc, NodeView node)
{
    const NodeIdsView siblings = doc.get(node.parent).children;
    return (node.kind == NodeKind::CodeBlock || node.kind == NodeKind::Rule) && !siblings.empty() &&
           siblings.front() != node.id;
}

/// A heading without a level that a section opened before it would take in holds its rank, where it titles a
/// ":::section" block and so can be no heading line.
void write_heading_block(const BlockWriter& writer, NodeView heading)
{
    const bool taken_in = heading.level == 0 && writer.taken_in.contains(heading.id);
    writer.line({heading_block_line(heading, taken_in ? heading_rank(writer.doc, heading) : heading.level)});
    writer.line({text_on_own_lines(heading)});
    writer.end_container();
}

/// Writes a block whose form has no room for other blocks. False if the node is not of such a kind.
bool write_leaf(const BlockWriter& writer, NodeView node)
{
    switch (node.kind) {
    case NodeKind::NumberedHeading: write_heading_line(writer, node, node.level); break;
    case NodeKind::Heading:
        if (const int rank = heading_line_rank(writer, node); rank > 0)
            write_heading_line(writer, node, rank);
        else
            write_heading_block(writer, node);
        break;
    case NodeKind::Metadata:
    case NodeKind::Note:
        writer.line({opening_line(node)});
        writer.line({text_on_own_lines(node)});
        writer.end_container();
        break;
    case NodeKind::Paragraph:
    case NodeKind::Caption: write_spaced(writer, {text_on_own_lines(node)}); break;
    case NodeKind::Image: write_image(writer, node); break;
    case NodeKind::Quote: write_quote(writer, node); break;
    case NodeKind::CodeBlock: write_code_block(writer, node); break;
    case NodeKind::Rule:
    case NodeKind::Include:
    case NodeKind::Page:
        write_spaced(writer, {node.kind == NodeKind::Rule ? "---" : opening_line(node)});
        writer.stray_text(node);
        break;
    case NodeKind::Term: write_term(writer, node); break;
    case NodeKind::Def: write_definition(writer, node); break;
    case NodeKind::Ref:
        writer.line({"[^", on_one_line(node.label().empty() ? node.src() : node.label()),
                     "]: ", text_after_marker(node)});
        break;
    case NodeKind::Name:
    case NodeKind::Value: writer.line({opening_line(node), " ", on_one_line(serialize_inlines(node))}); break;
    default: return false;
    }
    return true;
}

void write_branch(const BlockWriter& writer, NodeView node)
{
    switch (node.kind) {
    case NodeKind::Section: write_section(writer, node); break;
    case NodeKind::List:
        write_outline(writer, node);
        end_block(writer.out);
        break;
    case NodeKind::ListItem: write_outline(writer, node); break;
    case NodeKind::Table: write_table(writer, node); break;
    case NodeKind::Footnote: write_footnote(writer, node); break;
    case NodeKind::Stretch:
    case NodeKind::Columns:
    case NodeKind::Column: write_container(writer, node, writer.indented()); break;
    case NodeKind::Row:
    case NodeKind::Cell: writer.content(node); break;
    default:
        if (opening_line(node).empty())
            writer.content(node);
        else
            write_container(writer, node, writer);
    }
}

}  // namespace

BlockWriter BlockWriter::indented() const
{
    BlockWriter inner = *this;
    inner.indent_ += kIndentStep;
    return inner;
}

void BlockWriter::line(std::initializer_list<std::string_view> parts) const
{
    out.append(indent_, ' ');
    for (const std::string_view part : parts)
        out += part;
    out += '\n';
}

void BlockWriter::block(NodeId id) const
{
    if (!doc.has(id))
        return;
    const NodeView node = doc.get(id);
    if (must_stand_apart(doc, node))
        end_block(out);
    if (!write_leaf(*this, node)) {
        write_branch(*this, node);
    } else if (!node.children.empty()) {
        end_block(out);
        children(node);
    }
}

void BlockWriter::stray_text(NodeView node) const
{
    if (has_text(node))
        write_spaced(*this, {text_on_own_lines(node)});
}

void BlockWriter::content(NodeView node) const
{
    stray_text(node);
    children(node);
}

void BlockWriter::children(NodeView node) const
{
    for (const NodeId child : node.children)
        block(child);
}

void BlockWriter::end_container() const
{
    write_spaced(*this, {kColons});
}

std::string serialize_markup(const Document& doc)
{
    std::string out;
    if (!doc.meta.front_matter.empty())
        out = concat({"---\n", doc.meta.front_matter, "\n---\n\n"});
    std::unordered_set<NodeId> taken_in;
    collect_taken_in(doc, doc.get(doc.root), false, taken_in);
    BlockWriter(doc, out, taken_in).block(doc.root);
    return out;
}

bool markup_keeps_anchor(NodeKind kind)
{
    using enum NodeKind;
    constexpr NodeKind kAnchored[] = {Heading,  Metadata, Article,    Section, Thread, Message,
                                      Footnote, Ref,      Collection, Chrome,  Aside,  Page};
    return std::ranges::find(kAnchored, kind) != std::end(kAnchored);
}

}  // namespace quorvel
