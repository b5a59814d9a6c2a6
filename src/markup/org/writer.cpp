#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "document/metadata_record.h"
#include "document/node_building.h"
#include "document/outline.h"
#include "document/text_queries.h"
#include "document/tree_walk.h"
#include "foundation/text.h"
#include "markup/common_syntax.h"
#include "markup/org.h"
#include "markup/org/inline_reader.h"
#include "markup/org/inline_writer.h"
#include "markup/org/line_guard.h"
#include "markup/org/line_syntax.h"

namespace quorvel {
namespace {

constexpr std::size_t kIndentStep = 2;

/// All that a cell holds, its blocks included, on one line, its bars named as Org names them there.
std::string cell_text(const Document& doc, NodeId cell)
{
    std::string text;
    for (const NodeView node : TreeWalk(doc, cell)) {
        if (node.kind == NodeKind::Image && !node.src().empty())
            append_separated(text, " ", org_image(node));
        append_separated(text, " ", org_inlines(node));
    }
    return replace_all(on_one_line(text), "|", kOrgBarInCell);
}

int star_count(const Document& doc, NodeView heading)
{
    return std::clamp(heading_rank(doc, heading), 1, kOrgMaxLevel);
}

bool is_task(NodeView item)
{
    return item.label() == kOpenTask || item.label() == kDoneTask;
}

std::string item_markers(const Document& doc, NodeView item)
{
    const NodeView list = doc.get(item.parent);
    const bool numbered = list.kind == NodeKind::List && list.level == kOrderedList;
    std::string markers = numbered ? std::to_string(std::max(item.level, 1)) + ". " : "- ";
    if (item.label() == kOpenTask)
        markers += "[ ] ";
    else if (item.label() == kDoneTask)
        markers += "[X] ";
    return markers;
}

class OrgWriter {
public:
    OrgWriter(const Document& doc, std::string& out) : doc_(doc), out_(out) {}

    void write_block(NodeId id)
    {
        if (!doc_.has(id))
            return;
        const NodeView node = doc_.get(id);
        switch (node.kind) {
        case NodeKind::List:
            write_outline(node, 0);
            end_block(out_);
            break;
        case NodeKind::ListItem: write_outline(node, 0); break;
        case NodeKind::Table: write_table(node); break;
        case NodeKind::Footnote: write_footnote(node); break;
        default:
            write_own_lines(node);
            write_children(node);
            break;
        }
    }

private:
    void write(std::initializer_list<std::string_view> parts)
    {
        for (const std::string_view part : parts)
            out_ += part;
    }

    void write_children(NodeView node)
    {
        for (const NodeId child : node.children)
            write_block(child);
    }

    void write_own_lines(NodeView node)
    {
        switch (node.kind) {
        case NodeKind::NumberedHeading:
        case NodeKind::Heading: return write_heading(node);
        case NodeKind::Paragraph: return write_paragraph(node);
        case NodeKind::Quote:
            return write({"#+BEGIN_QUOTE\n", guard_org_quote(org_inlines(node, OrgLineFeeds::Keep)),
                          "\n#+END_QUOTE\n\n"});
        case NodeKind::CodeBlock: return write_code_block(node);
        case NodeKind::Doc: write_keywords(); break;
        case NodeKind::Image: write_image(node); break;
        case NodeKind::Rule: out_ += "-----\n\n"; break;
        default: break;
        }
        write_stray_text(node);
    }

    /// Blanks before a paragraph's text would indent it, and after an item keep it within the item; the
    /// reader trims them all the same.
    void write_paragraph(NodeView node)
    {
        write({guard_org_text(trimmed_left(org_inlines(node), kOrgSpaces)), "\n\n"});
    }

    /// The text of a block that Org has no form for becomes a paragraph.
    void write_stray_text(NodeView node)
    {
        if (has_text(node))
            write_paragraph(node);
    }

    void write_keyword(std::string_view keyword, std::string_view value)
    {
        if (!value.empty())
            write({keyword, on_one_line(value), "\n"});
    }

    void write_keywords()
    {
        write_keyword("#+TITLE: ", doc_.meta.title);
        write_keyword("#+AUTHOR: ", doc_.meta.author);
        write_keyword("#+LANGUAGE: ", doc_.meta.lang);
        end_block(out_);
    }

    void write_heading(NodeView heading)
    {
        // The reader trims the title, and then takes words at its ends for its keyword or its tags, unless
        // they are guarded.
        std::string title(trimmed(on_one_line(org_inlines(heading)), kOrgSpaces));
        if (heading.src().empty() && opens_with_org_keyword(title))
            title.insert(0, kOrgGuard);
        if (heading.tags().empty() && ends_with_org_tags(title))
            title += kOrgGuard;
        title = concat({heading.src(), heading.src().empty() ? "" : " ", title});
        if (!heading.tags().empty())
            title += concat({" :", heading.tags(), ":"});
        out_.append(static_cast<std::size_t>(star_count(doc_, heading)), '*');
        write({" ", on_one_line(title), "\n"});
        if (!heading.label().empty())
            write({":PROPERTIES:\n:CUSTOM_ID: ", on_one_line(heading.label()), "\n:END:\n"});
        out_ += '\n';
    }

    void write_code_block(NodeView code)
    {
        write({"#+BEGIN_SRC", code.src().empty() ? "" : " ", on_one_line(code.src()), "\n",
               escape_org_code(plain_text(code))});
        end_line(out_);
        out_ += "#+END_SRC\n\n";
    }

    void write_image(NodeView image)
    {
        if (image.src().empty())
            return;
        write_keyword("#+ATTR_HTML: :alt ", image.alt());
        write({on_one_line(org_image(image)), "\n\n"});
    }

    /// Writes lists and items with no empty line among them, which would end the outline.
    void write_outline(NodeView node, std::size_t indent)
    {
        if (node.id == kNoNode)
            return;
        switch (node.kind) {
        case NodeKind::List: write_stray_text(node); break;
        case NodeKind::ListItem: return write_item(node, indent);
        case NodeKind::Paragraph:
            // One that is in no item, among the items of a list, would read back as the text of the one
            // before: it stands after an empty line, as the blocks of other kinds do.
            if (doc_.get(node.parent).kind == NodeKind::ListItem) {
                write_indented(org_inlines(node), indent);
                break;
            }
            [[fallthrough]];
        default: end_block(out_); return write_block(node.id);
        }
        for (const NodeId child : node.children)
            write_outline(doc_.get(child), indent);
    }

    /// Each paragraph of an item stands after an empty line, indented below the item's text: Org's readers
    /// would join a line right below the item's own to the item's first paragraph.
    void write_item(NodeView item, std::size_t indent)
    {
        const std::string text = org_inlines(item);
        out_.append(indent, ' ');
        write({item_markers(doc_, item),
               is_task(item) ? guard_org_following_lines(text) : guard_org_item_text(text), "\n"});
        for (const NodeId id : item.children) {
            const NodeView child = doc_.get(id);
            if (child.kind == NodeKind::Paragraph)
                end_block(out_);
            write_outline(child, indent + kIndentStep);
        }
    }

    void write_indented(std::string_view text, std::size_t indent)
    {
        out_.append(indent, ' ');
        write({guard_org_text(trimmed_left(text, kOrgSpaces)), "\n"});
    }

    /// Whatever is in no cell, such as a caption, follows the rows.
    void write_table(NodeView table)
    {
        write_stray_text(table);
        std::vector<NodeId> leftovers;
        for (const NodeId id : table.children) {
            if (const NodeView row = doc_.get(id); row.kind == NodeKind::Row)
                write_row(row, leftovers);
            else
                leftovers.push_back(id);
        }
        out_ += '\n';

        for (const NodeId id : table.children)
            if (const NodeView row = doc_.get(id); row.kind == NodeKind::Row)
                write_stray_text(row);
        for (const NodeId id : leftovers)
            write_block(id);
    }

    void write_row(NodeView row, std::vector<NodeId>& leftovers)
    {
        std::string separator = "|";
        bool has_header = false;
        out_ += '|';
        for (const NodeId id : row.children) {
            if (doc_.get(id).kind != NodeKind::Cell) {
                leftovers.push_back(id);
                continue;
            }
            write({" ", cell_text(doc_, id), " |"});
            separator += "---+";
            has_header = has_header || doc_.get(id).level > 0;
        }
        out_ += '\n';
        separator.back() = '|';
        if (has_header)
            write({separator, "\n"});
    }

    void write_footnote(NodeView footnote)
    {
        const FootnoteContent content = footnote_content(doc_, footnote);
        std::string text = concat({"[fn:", on_one_line(footnote.label()), "]"});
        for (const NodeView& node : content.running_text)
            text.append(" ").append(org_inlines(node));
        write({guard_org_following_lines(text), "\n\n"});
        for (const NodeId id : content.blocks)
            write_block(id);
    }

    const Document& doc_;
    std::string& out_;
};

}  // namespace

std::string serialize_org(const Document& doc)
{
    std::string out;
    OrgWriter(doc, out).write_block(doc.root);
    return out;
}

}  // namespace quorvel
