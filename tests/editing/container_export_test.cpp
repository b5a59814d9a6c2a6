// A seeded walk of the commands that add a block, with the caret in every kind of container and after it,
// with text typed into each new block, and deletions across them: each state is written in every format and
// read back, and comes back as the blocks that it shows, in their order, each of the same kind where the
// format has that kind, each heading at its rank. The markup has no form for the blocks of an item but its
// lists: they come back after the list, in their order.

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "document/kinds.h"
#include "document/outline.h"
#include "document/text_queries.h"
#include "document/tree_walk.h"
#include "editing/block_editing.h"
#include "editing/object_insertion.h"
#include "editing/table_editing.h"
#include "editing/text_editing.h"
#include "foundation/text.h"
#include "support/written_formats.h"

namespace quorvel {
namespace {

constexpr std::uint32_t kWalks = 600;
constexpr int kStepsPerWalk = 12;

/// A document with every container that a writer makes or opens: a definition list, a figure, an aside,
/// a stretch, a quote, lists of items, a section and columns.
constexpr std::string_view kContainers = R"(# Notes

Opening words here.

:::deflist
Term one
: Definition one
:::

:::figure
![A pic](pic.png)
Caption one
:::

:::aside
Aside words.
:::

:::stretch summary="More"
  Stretch body words.
:::

> Quoted words.

- Item one
- Item two
  - Nested item

1. First step
2. Second step

- [ ] Task item

## Section heading

Section words.

:::columns
  :::column
    Left words.
  :::
  :::column
    Right words.
  :::
:::

Closing words.
)";

/// What a format keeps of a block besides its text.
enum class Keeps : std::uint8_t {
    KindsAndRanks,  ///< Every kind of block, every heading's rank and what a folded stretch shows.
    Ranks,          ///< Headings and their ranks; other blocks become paragraphs.
    Lines,          ///< The text alone, each block on its own lines, a picture as a link to it.
    Text,           ///< The text alone.
};

/// The words of a table's cell and of every block in it: Org writes each cell on one line, its pictures as
/// links to them.
std::string cell_words(const Document& doc, NodeId cell)
{
    std::vector<std::string_view> words;
    std::string text;
    for (const NodeView node : TreeWalk(doc, cell))
        text.append(plain_text(node)).push_back(' ');
    for (const std::string_view word : split_words(text))
        if (!word.starts_with("file:"))
            words.push_back(word);
    return join(words, " ");
}

/// The blocks that a document shows, in reading order, with what the format keeps of each.
std::vector<std::string> blocks_shown(const Document& doc, Keeps keeps)
{
    std::vector<std::string> blocks;
    TreeWalk walk(doc, doc.root);
    for (const NodeView node : walk) {
        if (keeps == Keeps::Ranks && node.kind == NodeKind::Cell) {
            if (std::string words = cell_words(doc, node.id); !words.empty())
                blocks.push_back(std::move(words));
            walk.skip_children();
            continue;
        }
        if (keeps == Keeps::KindsAndRanks && node.kind == NodeKind::Stretch && !is_blank(node.summary()))
            blocks.push_back(concat({"folded ", node.summary()}));
        if (keeps == Keeps::KindsAndRanks && node.kind == NodeKind::Image)
            blocks.push_back(concat({"picture ", node.src()}));
        if (keeps == Keeps::Lines && node.kind == NodeKind::Image)
            blocks.emplace_back(node.alt().empty() ? node.src() : node.alt());
        const std::string text(trimmed(plain_text(node), " \n"));
        if (text.empty())
            continue;
        if (keeps == Keeps::Lines)
            blocks.push_back(text);
        else if (keeps == Keeps::Text)
            // An empty line ends a block of plain text, even within code.
            for (std::string_view rest = text; !rest.empty();) {
                const TextHalves halves = split_once(rest, "\n\n").value_or(TextHalves{rest, {}});
                if (const std::string_view part = trimmed(halves.before, " \n"); !part.empty())
                    blocks.emplace_back(part);
                rest = halves.after;
            }
        else if (is_heading_kind(node.kind))
            blocks.push_back(concat({"h", std::to_string(heading_rank(doc, node)), " ", text}));
        else if (keeps == Keeps::Ranks)
            blocks.push_back(text);
        else
            // A cell's own text and a paragraph within it are one kind of block to a reader.
            blocks.push_back(concat({node.kind == NodeKind::Cell ? "p" : block_tag(node.kind), " ", text}));
    }
    return blocks;
}

enum class Command : std::uint8_t {
    Paragraph,
    Heading,
    Quote,
    Code,
    Note,
    Rule,
    Item,
    Enter,
    Table,
    Definitions,
    Columns,
    Picture,
    Figure,
    Reference,
    Paste,
    Delete,
    Join,
};

constexpr std::string_view kCommandNames[] = {
    "paragraph after",
    "heading after",
    "quote after",
    "code after",
    "note after",
    "rule after",
    "item after",
    "Enter",
    "table",
    "definitions",
    "columns",
    "picture",
    "figure",
    "reference",
    "paste",
    "delete to",
    "Backspace at the start of",
};

constexpr std::array kAddedKinds{NodeKind::Paragraph, NodeKind::Heading, NodeKind::Quote,
                                 NodeKind::CodeBlock, NodeKind::Note,    NodeKind::Rule,
                                 NodeKind::ListItem};

/// The blocks that a caret may stand in: those with text of their own.
std::vector<NodeId> caret_blocks(const Document& doc)
{
    std::vector<NodeId> blocks;
    for (const NodeView node : TreeWalk(doc, doc.root))
        if (!node.spans.empty() && is_text_node_kind(node.kind))
            blocks.push_back(node.id);
    return blocks;
}

/// Somewhere within the block's text, its ends included.
Caret caret_within(NodeView node, std::mt19937& random)
{
    Caret caret{node.id};
    caret.span = static_cast<std::uint32_t>(random() % node.spans.size());
    caret.offset = static_cast<std::uint32_t>(random() % (span_length(node.spans[caret.span]) + 1));
    return caret;
}

/// Carries out one command at the caret; the caret then stands where the command leaves it.
void run(Document& doc, Command command, Caret& caret, NodeId other_end, std::mt19937& random)
{
    using enum Command;
    switch (command) {
    case Enter: split_block(doc, caret); break;
    case Table: insert_table(doc, caret); break;
    case Definitions: insert_deflist(doc, caret); break;
    case Columns: insert_columns(doc, caret, 2); break;
    case Picture: insert_image(doc, caret, {.address = "new.png", .alt = "New"}); break;
    case Figure: insert_figure(doc, caret, {.address = "fig.png", .alt = "Fig"}, ""); break;
    case Reference: insert_biblio_entry(doc, caret, "key"); break;
    case Paste: paste_plain_text(doc, caret, "pasted one\n\npasted two"); break;
    case Join:
        caret = {caret.node};
        delete_backward(doc, caret);
        break;
    case Delete: {
        Selection selection{caret, caret_within(doc.get(other_end), random)};
        delete_selection(doc, selection);
        caret = selection.active;
        break;
    }
    default: insert_sibling_after(doc, caret, kAddedKinds[static_cast<std::size_t>(command)]); break;
    }
}

/// What a format keeps of the blocks, which its reading back is compared by.
struct Format {
    test::WrittenFormat format;
    Keeps keeps;
};

constexpr Format kFormats[] = {
    {test::kMarkupFormat, Keeps::KindsAndRanks},
    {test::kXmlFormat, Keeps::KindsAndRanks},
    {test::kOrgFormat, Keeps::Ranks},
    {test::kGemtextFormat, Keeps::Lines},
    {test::kPlainTextFormat, Keeps::Text},
};

TEST(ContainerExport, EveryCommandThatAddsABlockInOrAfterAContainerReadsBackAsTheDocumentItWrote)
{
    for (std::uint32_t seed = 0; seed < kWalks; ++seed) {
        std::mt19937 random(seed);
        Document doc = parse_markup(kContainers);
        std::string steps;
        for (int step = 0; step < kStepsPerWalk; ++step) {
            const std::vector<NodeId> blocks = caret_blocks(doc);
            ASSERT_FALSE(blocks.empty());
            const NodeId block = blocks[random() % blocks.size()];
            const NodeId other_end = blocks[random() % blocks.size()];
            const auto command = static_cast<Command>(random() % std::size(kCommandNames));
            Caret caret = caret_within(doc.get(block), random);
            steps += concat({"\n  ", kCommandNames[static_cast<int>(command)], " in \"",
                             trimmed(plain_text(doc.get(block)), " "), "\""});
            run(doc, command, caret, other_end, random);
            // The word typed next is the block's own, wherever the command left the caret.
            insert_text(doc, caret, concat({"typed", std::to_string(step), " "}));

            bool kept = true;
            for (const auto& [format, keeps] : kFormats) {
                const auto& [name, write, read] = format;
                const std::string written = write(doc);
                const std::vector<std::string> shown = blocks_shown(doc, keeps);
                const std::vector<std::string> read_back = blocks_shown(read(written), keeps);
                if (read_back == shown)
                    continue;
                kept = false;
                ADD_FAILURE() << name << ", seed " << seed << ", after" << steps << "\n"
                              << written << "\nshown:     " << join(shown, " | ")
                              << "\nread back: " << join(read_back, " | ");
            }
            if (!kept)
                break;
        }
    }
}

}  // namespace
}  // namespace quorvel
