/*
 * Builds a document tree from Org text in one pass over its lines. Each line that is not empty is
 * offered to the read functions in a fixed order, and one that none accepts is added to the open
 * paragraph, which becomes a node only when an empty line, a new block, an item or the end of the
 * text closes it. The stacks of open sections and lists decide where a new node hangs. Constructs
 * of several lines, such as code, drawers and tables, take their further lines themselves, so the
 * main loop does not see those.
 */
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "document/node_building.h"
#include "document/spare_room.h"
#include "foundation/paths.h"
#include "foundation/text.h"
#include "markup/common_syntax.h"
#include "markup/org.h"
#include "markup/org/inline_reader.h"
#include "markup/org/line_guard.h"
#include "markup/org/line_syntax.h"

namespace quorvel {
namespace {

std::string_view org_trim(std::string_view text)
{
    return trimmed(text, kOrgSpaces);
}

std::string without_file_scheme(std::string_view target)
{
    return std::string(strip_prefix_ci(target, "file:").value_or(target));
}

/// Turns a paragraph that is one link to a picture, or one link shown as a picture, into an image.
void promote_to_image(Node& paragraph, std::string_view alt)
{
    if (paragraph.spans.size() != 1 || paragraph.spans.front().kind != InlineKind::Link)
        return;
    // A copy, since the spans are cleared below while its text and target are still needed.
    const InlineSpan link = paragraph.spans.front();
    const std::string picture = without_file_scheme(link.text);
    if (!is_image_url(picture))
        return;

    paragraph.kind = NodeKind::Image;
    paragraph.set_src(picture);
    paragraph.set_alt(alt);
    paragraph.spans.clear();
    // With "[[page.html][file:a.png]]" the picture is "a.png", and the link to "page.html" is kept
    // as the image's one span.
    if (link.href() != link.text)
        paragraph.spans.push_back(inline_link({}, without_file_scheme(link.href())));
}

/// Reads a text line by line. Each `read_` function is given the line just taken, and either deals with it,
/// and with any that belong to it, and answers true, or changes nothing.
class OrgReader {
public:
    explicit OrgReader(std::string_view text) : lines_(split(text, '\n')) { doc_.create(NodeKind::Doc); }

    Document read() &&
    {
        while (!at_end()) {
            const OrgLine line = take_line();
            if (line.text.empty())
                end_paragraph_at_empty_line();
            else if (!read_construct(line))
                append_separated(paragraph_, " ", without_org_text_guard(line.text));
            // Between lines the reader holds no node for writing.
            doc_.pack_recent();
        }
        close_paragraph();
        return std::move(doc_);
    }

private:
    struct OpenList {
        NodeId id = kNoNode;
        std::size_t indent = 0;
    };

    bool at_end() const { return next_ == lines_.size(); }
    OrgLine peek_line() const { return OrgLine(lines_[next_]); }
    OrgLine take_line() { return OrgLine(lines_[next_++]); }

    Node& add(NodeKind kind, NodeId parent) { return doc_.edit(doc_.create(kind, parent)); }
    NodeId container() const { return sections_.empty() ? doc_.root : sections_.back(); }

    /// The last item of the innermost list, or else the section.
    NodeId innermost_parent() const
    {
        // An open list has at least one item, because read_item adds one as soon as list_for has
        // opened the list.
        return lists_.empty() ? container() : doc_.get(lists_.back().id).children.back();
    }

    /// Makes a block that stands outside every paragraph and list.
    Node& begin_block(NodeKind kind)
    {
        close_paragraph_and_lists();
        return add(kind, container());
    }

    void close_paragraph()
    {
        // Both are taken before the check for text, so an alternative text or a footnote does not
        // outlast this close, even when no paragraph comes of it.
        const std::string alt = std::exchange(image_alt_, {});
        const NodeId footnote = std::exchange(footnote_, kNoNode);
        if (paragraph_.empty())
            return;
        Node& paragraph = add(NodeKind::Paragraph, footnote == kNoNode ? innermost_parent() : footnote);
        parse_org_inlines(paragraph, org_trim(paragraph_));
        promote_to_image(paragraph, alt);
        paragraph_.clear();
    }

    void close_paragraph_and_lists()
    {
        close_paragraph();
        lists_.clear();
    }

    /// An empty line ends the lists too, unless the text goes on indented below an item's marker, as a
    /// further paragraph of that item.
    void end_paragraph_at_empty_line()
    {
        close_paragraph();
        // Looks ahead without taking lines; the main loop still meets the further empty lines and
        // comes to the same answer.
        std::size_t next = next_;
        while (next < lines_.size() && OrgLine(lines_[next]).text.empty())
            ++next;
        if (next == lines_.size() || lists_.empty())
            return lists_.clear();
        const OrgLine following(lines_[next]);
        if (following.indent <= lists_.front().indent || parse_org_heading(following))
            return lists_.clear();
        // With lists at 0, 2 and 4, text indented by 3 closes the one at 4 and goes to the last
        // item of the one at 2. The outermost list is indented less than the text, as checked
        // above, so the stack cannot run empty here. An item is left to list_for, which closes
        // lists itself.
        if (!parse_org_item(following.text))
            while (lists_.back().indent >= following.indent)
                lists_.pop_back();
    }

    bool read_construct(const OrgLine& line)
    {
        // Headings come before items, because "* Title" in the first column fits both.
        return read_keyword(line.text) || read_drawer(line.text) || read_rule(line.text) ||
               read_heading(line) || read_table(line.text) || read_item(line) || read_footnote(line);
    }

    bool read_keyword(std::string_view text)
    {
        // A comment or an unlisted keyword is dropped without closing the paragraph, so the text
        // before and after it is joined.
        if (!is_org_comment_or_keyword(text))
            return false;
        if (consume_prefix_ci(text, "#+TITLE:"))
            doc_.meta.title = org_trim(text);
        else if (consume_prefix_ci(text, "#+AUTHOR:"))
            doc_.meta.author = org_trim(text);
        else if (consume_prefix_ci(text, "#+LANGUAGE:") || consume_prefix_ci(text, "#+LANG:"))
            doc_.meta.lang = org_trim(text);
        else if (consume_prefix_ci(text, "#+BEGIN_SRC"))
            take_code_block("#+END_SRC").set_src(before_any(org_trim(text), kBlanks));
        else if (consume_prefix_ci(text, "#+BEGIN_EXAMPLE"))
            take_code_block("#+END_EXAMPLE");
        else if (consume_prefix_ci(text, "#+BEGIN_QUOTE"))
            parse_org_inlines(begin_block(NodeKind::Quote), take_body("#+END_QUOTE"));
        else if (consume_prefix_ci(text, "#+ATTR_HTML:"))
            remember_alt(text);
        return true;
    }

    Node& take_code_block(std::string_view end_marker)
    {
        Node& code = begin_block(NodeKind::CodeBlock);
        code.spans.push_back({.text = take_body(end_marker, BodyKind::Code)});
        return code;
    }

    /// Code has Org's escapes; a quote, which is Org text, has guards alone.
    enum class BodyKind : std::uint8_t { Code, Text };

    // The end marker is sought in the line as written, before any escape is undone, so
    // ",#+END_SRC" is code and loses just its comma. Raw lines are used to keep the indentation.
    // Without an end marker the body runs to the end of the text. No node is made here, so a
    // caller may hold a reference to its block meanwhile.
    std::string take_body(std::string_view end_marker, BodyKind kind = BodyKind::Text)
    {
        std::string body;
        while (!at_end()) {
            const OrgLine line = take_line();
            if (starts_with_ci(line.text, end_marker))
                break;
            if (kind == BodyKind::Code)
                append_body_line(body, without_org_code_escape(without_org_guard(line.raw)));
            else
                append_body_line(body, without_org_text_guard(line.raw));
        }
        return body;
    }

    void remember_alt(std::string_view attributes)
    {
        // For ":alt A red house :width 300" this keeps "A red house"; without a further " :" the
        // rest of the line is taken.
        if (const auto alt = split_once(attributes, ":alt "))
            image_alt_ = org_trim(alt->after.substr(0, alt->after.find(" :")));
    }

    bool read_drawer(std::string_view text)
    {
        if (!starts_with_ci(text, ":PROPERTIES:"))
            return false;
        // A heading is only peeked at, so a drawer without ":END:" stops before it and the heading
        // is still read.
        while (!at_end() && !parse_org_heading(peek_line())) {
            std::string_view property = take_line().text;
            if (starts_with_ci(property, ":END:"))
                break;
            const bool is_id =
                consume_prefix_ci(property, ":CUSTOM_ID:") || consume_prefix_ci(property, ":ID:");
            if (is_id && last_heading_ != kNoNode)
                doc_.edit(last_heading_).set_label(org_trim(property));
        }
        return true;
    }

    bool read_rule(std::string_view text)
    {
        if (!is_org_rule(text))
            return false;
        begin_block(NodeKind::Rule);
        return true;
    }

    bool read_heading(const OrgLine& line)
    {
        const auto parts = parse_org_heading(line);
        if (!parts)
            return false;
        close_paragraph_and_lists();
        // A heading of level 2 after sections of levels 1 and 3 closes the one at 3 and puts its
        // section below the one at 1, so levels rise strictly along the stack.
        while (!sections_.empty() && doc_.get(sections_.back()).level >= parts->level)
            sections_.pop_back();
        Node& section = add(NodeKind::Section, container());
        section.level = parts->level;
        sections_.push_back(section.id);

        Node& heading = add(NodeKind::Heading, section.id);
        heading.level = parts->level;
        heading.set_src(parts->keyword);
        heading.set_tags(parts->tags);
        parse_org_inlines(heading, parts->title);
        last_heading_ = heading.id;
        return true;
    }

    bool read_table(std::string_view first_row)
    {
        if (!is_org_table_line(first_row) || is_org_table_separator(first_row))
            return false;
        const NodeId table = begin_block(NodeKind::Table).id;
        // Rows above the first separator get header cells, and rows below it get level 0.
        int cell_level = kHeaderCell;
        add_row(table, first_row, cell_level);
        while (!at_end() && is_org_table_line(peek_line().text)) {
            if (const std::string_view text = take_line().text; is_org_table_separator(text))
                cell_level = 0;
            else
                add_row(table, text, cell_level);
        }
        return true;
    }

    void add_row(NodeId table, std::string_view text, int cell_level)
    {
        const NodeId row = doc_.create(NodeKind::Row, table);
        const auto cells = org_table_cells(text);
        // A long table has many rows, each of which then holds its cells in one allocation of their size.
        doc_.edit(row).children.reserve(cells.size());
        for (const std::string_view cell_text : cells) {
            Node& cell = add(NodeKind::Cell, row);
            cell.level = cell_level;
            // Named bars are turned back only after the row is split, so they cannot end a cell.
            parse_org_inlines(cell, replace_all(cell_text, kOrgBarInCell, "|"));
        }
    }

    bool read_item(const OrgLine& line)
    {
        const auto parts = parse_org_item(line.text);
        if (!parts)
            return false;
        close_paragraph();
        Node& item = add(NodeKind::ListItem, list_for(line.indent, parts->number ? kOrderedList : 0));
        item.level = parts->number.value_or(0);
        item.set_label(parts->task);
        // The guard stands before what would read as a check box, so it is looked for only when no
        // box was taken.
        parse_org_inlines(item, item.label().empty() ? without_org_task_box_guard(parts->text) : parts->text);
        return true;
    }

    /// The open list that takes an item of this indentation and ordering, or a new one.
    NodeId list_for(std::size_t indent, int list_level)
    {
        // With lists at 0 and 4, an item at 2 closes the one at 4 and opens a new list under the
        // last item at 0. At the nesting limit a deeper item joins the innermost list instead,
        // which bounds the depth. If the list found has the other ordering, it is closed and a new
        // one opens beside it.
        while (!lists_.empty() && lists_.back().indent > indent)
            lists_.pop_back();
        if (!lists_.empty() && (lists_.back().indent == indent || lists_.size() == kMaxNestingDepth)) {
            if (doc_.get(lists_.back().id).level == list_level)
                return lists_.back().id;
            lists_.pop_back();
        }
        Node& list = add(NodeKind::List, innermost_parent());
        list.level = list_level;
        lists_.push_back({list.id, indent});
        return list.id;
    }

    bool read_footnote(const OrgLine& line)
    {
        std::string_view text = line.raw;
        const auto label = take_org_footnote_label(text);
        if (!label)
            return false;
        Node& footnote = begin_block(NodeKind::Footnote);
        footnote.set_label(*label);
        // Set after begin_block, which closes the paragraph before and would clear it. Lines that
        // follow join this paragraph, and once it closes, text goes to the section again.
        footnote_ = footnote.id;
        paragraph_ = org_trim(text);
        return true;
    }

    std::vector<std::string_view> lines_;
    std::size_t next_ = 0;

    Document doc_;
    std::vector<NodeId> sections_;
    std::vector<OpenList> lists_;
    // Receives the identifier from a property drawer, even when other text stands between the two.
    NodeId last_heading_ = kNoNode;

    /// The open paragraph, the footnote that it defines, and its alternative text should it be an image.
    std::string paragraph_;
    NodeId footnote_ = kNoNode;
    std::string image_alt_;
};

}  // namespace

// No text is refused: a line that fits no construct becomes paragraph text, and an unclosed block
// runs to the end.
Document parse_org(std::string_view text)
{
    // Fitted once the reader has given back its table of lines, so that the copy does not come on top of it.
    Document doc = OrgReader(text).read();
    fit_long_children(doc, doc.root);
    doc.pack();
    return doc;
}

bool path_uses_org(std::string_view path)
{
    return path_ends_with_ci(path, ".org");
}

}  // namespace quorvel
