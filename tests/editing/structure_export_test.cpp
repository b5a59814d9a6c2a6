// A seeded walk of the commands that change a document's structure, on documents opened and new, with each
// state written in every format that keeps headings and read back: the blocks come back as they were, every
// heading at its rank.

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "document/kinds.h"
#include "document/outline.h"
#include "document/text_queries.h"
#include "document/tree_walk.h"
#include "editing/block_editing.h"
#include "editing/section_editing.h"
#include "foundation/text.h"
#include "markup/markup.h"
#include "support/written_formats.h"

namespace quorvel {
namespace {

constexpr std::uint32_t kWalks = 1000;
constexpr int kStepsPerWalk = 20;

/// The blocks with text, in reading order: a heading as its rank and its text, any other block as its text.
/// What a stretch shows while folded is a block of its own, before its body, in the forms that keep it.
std::vector<std::string> blocks_read(const Document& doc, bool with_summaries)
{
    std::vector<std::string> blocks;
    for (const NodeView node : TreeWalk(doc, doc.root)) {
        if (with_summaries && node.kind == NodeKind::Stretch && !is_blank(node.summary()))
            blocks.emplace_back(trimmed(node.summary().view(), " "));
        std::string text(trimmed(plain_text(node), " \n"));
        if (text.empty())
            continue;
        if (is_heading_kind(node.kind))
            text = "h" + std::to_string(heading_rank(doc, node)) + " " + text;
        blocks.push_back(std::move(text));
    }
    return blocks;
}

/// An opened document: headings of three levels over paragraphs, lists, quotes and rules.
std::string opened_document(std::mt19937& rng)
{
    std::string text = "# Query string\n\nThe module reads and writes query strings.\n\n";
    for (int block = 0; block < 14; ++block) {
        const std::string word = "block" + std::to_string(block);
        switch (rng() % 8) {
        case 0: text += "## `" + word + "()`\n\n"; break;
        case 1: text += "### " + word + "\n\n"; break;
        case 2: text += "- " + word + " one\n- " + word + " two\n\n"; break;
        case 3: text += "> " + word + " quoted\n\n"; break;
        case 4: text += "---\n\n"; break;
        default: text += "The " + word + " paragraph.\n\n";
        }
    }
    return text;
}

/// A new document, as a writer begins one: paragraphs, of which the walk makes headings.
std::string new_document(std::mt19937& rng)
{
    std::string text;
    for (unsigned block = 0, blocks = 6 + rng() % 8; block < blocks; ++block)
        text += "Line " + std::to_string(block) + " of the draft.\n\n";
    return text;
}

enum class Command : std::uint8_t {
    WrapInSection,
    WrapInArticle,
    Unwrap,
    Promote,
    Demote,
    SectionUp,
    SectionDown,
    HeadingLevel,
    MakeHeader,
    Paragraph,
    Stretch,
    Unstretch,
    Duplicate,
    BlockUp,
    BlockDown,
};

constexpr std::string_view kCommandNames[] = {
    "wrap in section", "wrap in article", "unwrap",        "promote",  "demote",
    "section up",      "section down",    "heading level", "header",   "paragraph",
    "stretch",         "unstretch",       "duplicate",     "block up", "block down",
};

/// The blocks that a caret may stand in: those with text of their own.
std::vector<NodeId> caret_blocks(const Document& doc)
{
    std::vector<NodeId> blocks;
    for (const NodeView node : TreeWalk(doc, doc.root))
        if (!node.spans.empty())
            blocks.push_back(node.id);
    return blocks;
}

void run(Document& doc, Command command, Caret caret, std::mt19937& rng)
{
    using enum Command;
    switch (command) {
    case WrapInSection: wrap_in_section(doc, caret); break;
    case WrapInArticle: wrap_in_article(doc, caret); break;
    case Unwrap: unwrap_sectioning(doc, caret); break;
    case Promote: promote_section(doc, caret); break;
    case Demote: demote_section(doc, caret); break;
    case SectionUp: move_section_up(doc, caret); break;
    case SectionDown: move_section_down(doc, caret); break;
    case HeadingLevel: set_heading_level(doc, caret, 1 + static_cast<int>(rng() % 6)); break;
    case MakeHeader: make_header(doc, caret); break;
    case Paragraph: set_heading_level(doc, caret, 0); break;
    case Stretch: wrap_block_in_stretch(doc, caret.node, ""); break;
    case Unstretch: unwrap_stretch(doc, caret.node); break;
    case Duplicate: duplicate_block(doc, caret.node); break;
    case BlockUp: move_block_up(doc, caret.node); break;
    case BlockDown: move_block_down(doc, caret.node); break;
    }
}

/// Whether a format writes the summaries of stretches, which its reading back is compared with or without.
struct Format {
    test::WrittenFormat format;
    bool keeps_summaries;
};

constexpr Format kFormats[] = {
    {test::kMarkupFormat, true},
    {test::kOrgFormat, false},
    {test::kXmlFormat, true},
};

TEST(StructureExport, EveryStructuralCommandInAnyOrderReadsBackAsTheDocumentItWrote)
{
    for (std::uint32_t seed = 0; seed < kWalks; ++seed) {
        std::mt19937 rng(seed);
        const bool opened = seed % 2 == 0;
        Document doc = parse_markup(opened ? opened_document(rng) : new_document(rng));
        std::string steps;
        for (int step = 0; step < kStepsPerWalk; ++step) {
            const std::vector<NodeId> blocks = caret_blocks(doc);
            ASSERT_FALSE(blocks.empty());
            const NodeId block = blocks[rng() % blocks.size()];
            const auto command = static_cast<Command>(rng() % std::size(kCommandNames));
            run(doc, command, {block}, rng);
            steps += concat({"\n  ", kCommandNames[static_cast<int>(command)], " on \"",
                             trimmed(plain_text(doc.get(block)), " "), "\""});

            bool kept = true;
            for (const auto& [format, keeps_summaries] : kFormats) {
                const auto& [name, write, read] = format;
                const std::string written = write(doc);
                if (blocks_read(read(written), keeps_summaries) == blocks_read(doc, keeps_summaries))
                    continue;
                kept = false;
                ADD_FAILURE() << name << ", " << (opened ? "opened" : "new") << " document, seed " << seed
                              << ", after" << steps << "\n"
                              << written;
            }
            if (!kept)
                break;
        }
    }
}

TEST(StructureExport, WrappingASectionsOwnHeadingMakesNoSecondSection)
{
    Document doc =
        parse_markup("# Query string\n\n## `querystring.encode()`\n\nAn alias.\n\n### Aside\n\nMore.\n");
    const NodeId heading = caret_blocks(doc).at(1);
    const std::string before = serialize_markup(doc);
    EXPECT_FALSE(wrap_in_section(doc, {heading}));
    EXPECT_FALSE(wrap_in_article(doc, {heading}));
    EXPECT_EQ(serialize_markup(doc), before);
    EXPECT_EQ(heading_rank(doc, doc.get(heading)), 2);
}

}  // namespace
}  // namespace quorvel
