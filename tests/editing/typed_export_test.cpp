#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <random>
#include <ranges>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "document/kinds.h"
#include "document/outline.h"
#include "document/text_queries.h"
#include "document/tree_walk.h"
#include "editing/block_editing.h"
#include "editing/list_editing.h"
#include "editing/section_editing.h"
#include "editing/selecting.h"
#include "editing/table_editing.h"
#include "editing/text_editing.h"
#include "foundation/text.h"
#include "foundation/utf8.h"
#include "markup/markup.h"
#include "markup/org.h"

namespace quorvel {
namespace {

constexpr std::uint32_t kSessions = 1000;
constexpr int kBlocksPerSession = 8;

/// What a writer may type that the markup or Org would read as syntax, blanks among it.
constexpr auto kTyped = std::to_array<std::string_view>({
    "word", "words", "x",   "Done",  "TODO",     ":a:", "é",   " ",  " ",      " ",   "*",
    "**",   "/",     "=",   "~",     "+",        "_",   "`",   "$",  "$$",     "\\",  "[",
    "]",    "(",     ")",   "{",     "}",        "<",   ">",   "&",  "|",      "#",   ":",
    "!",    "^",     "\"",  "'",     "-",        "1.",  "[[",  "]]", "[fn:1]", "*x*", "/x/",
    "=x=",  "~x~",   "+x+", "[[x]]", "$E=mc^2$", "\\(", "\\[", "#+", ":::",    "---",
});

/// The kinds of block that a writer makes with keys, from the new document's first line on.
enum class Block : std::uint8_t {
    Paragraph,
    Heading,
    Header,
    Bulleted,
    Numbered,
    Task,
    Quote,
    Note,
    Code,
    Stretch,
    Table,
    Nested,
    Definition,
    Columns,
    ItemParagraph,
};
constexpr int kBlockKinds = static_cast<int>(Block::ItemParagraph) + 1;

constexpr InlineKind kStyles[] = {InlineKind::Em, InlineKind::Strong, InlineKind::Strike, InlineKind::Code,
                                  InlineKind::Link};

constexpr std::string_view kAddresses[] = {"https://example.org/a_b?c=1&d=(2)", "#words", "notes.md"};

/// The place before the `index`th character of a block.
Caret caret_at(NodeView node, std::size_t index)
{
    Caret caret{node.id};
    for (; caret.span + 1 < node.spans.size(); ++caret.span) {
        const std::size_t length = span_length(node.spans[caret.span]);
        if (index < length)
            break;
        index -= length;
    }
    caret.offset = static_cast<std::uint32_t>(index);
    return caret;
}

/// A character that is not a blank, with a letter for how it is marked.
std::string marked(const InlineSpan& span)
{
    const int kind = span.kind == InlineKind::Code ? 8 : span.kind == InlineKind::Link ? 16 : 0;
    const char mark = static_cast<char>('a' + effective_marks(span) + kind);
    std::string text;
    for (const char32_t c : utf8_code_points(span.text)) {
        text += utf8_encode(c);
        if (c != ' ' && c != '\t')
            text += mark;
    }
    return text;
}

/// The blocks as the writer sees them: each one's rank if it is a heading, and its characters with their
/// marks; and for each, the item whose own text it is or which holds it, as the index of that text among
/// the blocks, or `kNoItem`. What a stretch shows while folded is a block of its own, before its body, in
/// the forms that keep it.
struct SeenBlocks {
    static constexpr int kNoItem = -1;

    std::vector<std::string> texts;
    std::vector<int> items;
};

SeenBlocks seen_blocks(const Document& doc, bool with_summaries)
{
    SeenBlocks seen;
    std::unordered_map<NodeId, int> index_of;
    const auto item_of = [&](NodeView node) {
        NodeId id = node.id;
        while (doc.has(id) && doc.get(id).kind != NodeKind::ListItem)
            id = doc.get(id).parent;
        const auto found = index_of.find(id);
        return found == index_of.end() ? SeenBlocks::kNoItem : found->second;
    };
    const auto add = [&](NodeView node, std::string text) {
        index_of.emplace(node.id, static_cast<int>(seen.texts.size()));
        seen.texts.push_back(std::move(text));
        seen.items.push_back(item_of(node));
    };
    for (const NodeView node : TreeWalk(doc, doc.root)) {
        if (with_summaries && node.kind == NodeKind::Stretch && !is_blank(node.summary()))
            add(node, std::string(trimmed(marked({.text = node.summary().view()}), " ")));
        std::string characters;
        for (const InlineSpan& span : node.spans)
            characters += marked(span);
        // A block of nothing but blanks, a heading among them, has no line of its own in Org.
        std::string text(trimmed(characters, " \n"));
        if (text.empty())
            continue;
        if (is_heading_kind(node.kind))
            text = "h" + std::to_string(heading_rank(doc, node)) + " " + text;
        add(node, std::move(text));
    }
    return seen;
}

/// Writes a document with keys as a person would, starting from a new one.
class Writer {
public:
    explicit Writer(std::uint32_t seed) : random_(seed)
    {
        select_node(doc_, selection_, doc_.get(doc_.get(doc_.root).children.front()).children.front());
    }

    Document write() &&
    {
        delete_selection(doc_, selection_);
        for (int i = 0; i < kBlocksPerSession; ++i) {
            const auto kind = static_cast<Block>(below(kBlockKinds));
            if (i > 0)
                begin_block(kind);
            write_block(kind);
        }
        return std::move(doc_);
    }

private:
    Caret& caret() { return selection_.active; }
    int below(int limit) { return static_cast<int>(random_() % static_cast<unsigned>(limit)); }

    std::string typed_text()
    {
        std::string text;
        for (int count = 1 + below(8); count > 0; --count)
            text += kTyped[random_() % kTyped.size()];
        return text;
    }

    /// The markup's attributes have no escapes: a value that holds both kinds of quote is written with
    /// typographic apostrophes, so the summary holds one kind only.
    std::string summary()
    {
        std::string text = typed_text();
        std::erase(text, '\'');
        return text;
    }

    static bool is_list_item(Block kind)
    {
        return kind == Block::Bulleted || kind == Block::Numbered || kind == Block::Task ||
               kind == Block::Nested;
    }

    /// Whether Enter at the end of the item before gives the next item of this kind.
    bool continues_list(Block kind) const
    {
        return is_list_item(last_) && (kind == last_ || kind == Block::Nested);
    }

    /// Enter, or whatever leaves the block before for a new paragraph.
    void begin_block(Block kind)
    {
        const NodeView before = doc_.get(caret().node);
        caret() = caret_at_end(before);
        // Out of a table or a list of definitions, the next block follows the whole.
        if (before.kind == NodeKind::Cell || before.kind == NodeKind::Def)
            caret() = {outermost_container(before)};
        if (before.kind == NodeKind::CodeBlock || before.kind == NodeKind::Note ||
            before.kind == NodeKind::Quote || caret().node != before.id) {
            insert_sibling_after(doc_, caret(), NodeKind::Paragraph);
            return;
        }
        if (kind == Block::ItemParagraph && begin_item_paragraph(before))
            return;
        split_block(doc_, caret());
        if (doc_.get(caret().node).kind == NodeKind::ListItem && !continues_list(kind))
            split_block(doc_, caret());
    }

    /// Ctrl+Enter in a paragraph of an item gives it another; out of an item, Enter on an empty item
    /// below it, with Tab where the item is no inner one, gives a paragraph within the item, after any
    /// inner list.
    bool begin_item_paragraph(NodeView before)
    {
        if (before.kind == NodeKind::Paragraph && doc_.get(before.parent).kind == NodeKind::ListItem) {
            insert_sibling_after(doc_, caret(), NodeKind::Paragraph);
            return true;
        }
        if (before.kind != NodeKind::ListItem)
            return false;
        split_block(doc_, caret());
        const NodeId list = doc_.get(caret().node).parent;
        if (doc_.get(doc_.get(list).parent).kind != NodeKind::ListItem)
            indent_list_item(doc_, caret());
        split_block(doc_, caret());
        return true;
    }

    NodeId outermost_container(NodeView block) const
    {
        NodeId id = block.id;
        while (is_container(doc_.get(doc_.get(id).parent).kind))
            id = doc_.get(id).parent;
        return id;
    }

    static bool is_container(NodeKind kind)
    {
        using enum NodeKind;
        return kind == Row || kind == Table || kind == DefList;
    }

    void write_block(Block kind)
    {
        last_ = kind;
        if (kind == Block::Table)
            return write_table();
        if (kind == Block::Definition)
            return write_definition();
        if (kind == Block::Columns)
            return write_columns();
        if (kind == Block::Code || kind == Block::Note)
            insert_sibling_after(doc_, caret(), kind == Block::Code ? NodeKind::CodeBlock : NodeKind::Note);
        type_into_block(kind != Block::Code);
        set_kind(kind);
    }

    void type_into_block(bool styled)
    {
        const NodeId block = caret().node;
        const std::string text = typed_text();
        insert_text(doc_, caret(), text);
        EXPECT_TRUE(contains(plain_text(doc_.get(block)), text))
            << "typed into " << block_tag(doc_.get(block).kind);
        if (styled)
            style_some_of(block, utf8_code_points(text).size());
        caret() = caret_at_end(doc_.get(block));
    }

    /// A new table's header cells and the cells of its first row, with Tab between them.
    void write_table()
    {
        insert_table(doc_, caret());
        type_into_block(true);
        table_move_cell(doc_, caret(), CellStep::Next);
        type_into_block(true);
    }

    /// Types over the word that a new block holds for a start.
    void type_over_block(NodeId block)
    {
        select_node(doc_, selection_, block);
        delete_selection(doc_, selection_);
        type_into_block(true);
    }

    void write_definition()
    {
        insert_deflist(doc_, caret());
        const NodeId term = caret().node;
        type_over_block(term);
        const NodeIdsView entries = doc_.get(doc_.get(term).parent).children;
        type_over_block(entries.back());
    }

    void write_columns()
    {
        insert_columns(doc_, caret(), 2);
        const NodeId first = caret().node;
        type_into_block(true);
        const NodeIdsView columns = doc_.get(doc_.get(doc_.get(first).parent).parent).children;
        caret() = {doc_.get(columns.back()).children.front()};
        type_into_block(true);
    }

    /// Selects stretches of the text, blanks at their ends or not, and styles each of them.
    void style_some_of(NodeId block, std::size_t length)
    {
        std::vector<std::pair<std::size_t, std::size_t>> ranges;
        for (std::size_t at = 0; at < length;) {
            const std::size_t start = at + static_cast<std::size_t>(below(4));
            const std::size_t end = start + 1 + static_cast<std::size_t>(below(6));
            if (end > length)
                break;
            ranges.emplace_back(start, end);
            at = end + 1;
        }
        // From the end, so that the places before each range stay where they were.
        for (const auto& [start, end] : ranges | std::views::reverse) {
            if (below(3) == 0)
                continue;
            Selection selection{caret_at(doc_.get(block), start), caret_at(doc_.get(block), end)};
            const InlineKind style = kStyles[below(std::size(kStyles))];
            apply_style_to_selection(doc_, selection, style,
                                     style == InlineKind::Link ? kAddresses[below(std::size(kAddresses))]
                                                               : "");
        }
    }

    void set_kind(Block kind)
    {
        switch (kind) {
        case Block::Heading: set_heading_level(doc_, caret(), 1 + below(kMaxHeadingLevel)); break;
        case Block::Header: make_header(doc_, caret()); break;
        case Block::Bulleted:
            if (doc_.get(caret().node).kind != NodeKind::ListItem)
                toggle_list(doc_, caret(), ListType::Bulleted);
            break;
        case Block::Numbered:
            if (doc_.get(caret().node).kind != NodeKind::ListItem)
                toggle_list(doc_, caret(), ListType::Numbered);
            break;
        case Block::Task: toggle_task_item(doc_, caret()); break;
        case Block::Nested:
            if (doc_.get(caret().node).kind == NodeKind::ListItem)
                indent_list_item(doc_, caret());
            else
                toggle_list(doc_, caret(), ListType::Bulleted);
            break;
        case Block::Quote: toggle_quote(doc_, caret()); break;
        case Block::Stretch: wrap_block_in_stretch(doc_, caret().node, summary()); break;
        default: break;
        }
    }

    std::mt19937 random_;
    Document doc_ = parse_markup("# Untitled\n");
    Selection selection_;
    Block last_ = Block::Heading;
};

TEST(TypedExport, MarkupAndOrgKeepTheCharactersMarksAndRanksOfWhatWasTyped)
{
    // Every block reads back with its own text, in its place among the others. A paragraph of an item
    // may come back after the list, where the format ends the list before it, but never within another item.
    struct Format {
        std::string_view name;
        std::string (*write)(const Document&);
        Document (*read)(std::string_view);
        bool keeps_summaries;
    };
    for (std::uint32_t seed = 0; seed < kSessions; ++seed) {
        const Document typed = Writer(seed).write();
        for (const auto& [name, write, read, keeps_summaries] :
             {Format{"markup", serialize_markup, parse_markup, true},
              Format{"Org", serialize_org, parse_org, false}}) {
            const SeenBlocks before = seen_blocks(typed, keeps_summaries);
            const std::string written = write(typed);
            const SeenBlocks after = seen_blocks(read(written), keeps_summaries);
            ASSERT_EQ(after.texts, before.texts) << name << ", seed " << seed << ":\n" << written;
            for (std::size_t i = 0; i < after.items.size(); ++i)
                ASSERT_TRUE(after.items[i] == before.items[i] || after.items[i] == SeenBlocks::kNoItem)
                    << name << ", seed " << seed << ": " << after.texts[i] << " moved into the item of "
                    << after.texts[static_cast<std::size_t>(after.items[i])] << ":\n"
                    << written;
        }
    }
}

}  // namespace
}  // namespace quorvel
