#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "document/kinds.h"
#include "document/span_text.h"
#include "document/text_queries.h"
#include "format_cases.h"
#include "markup/gemtext.h"
#include "markup/markup.h"
#include "markup/org.h"
#include "markup/plain_text.h"
#include "markup/sexpr_document.h"
#include "markup/xml.h"
#include "random_document.h"

namespace quorvel {
namespace {

constexpr std::uint32_t kSeeds = 500;

void expect_no_word_lost(std::string (*write)(const Document&), Reader read)
{
    for (std::uint32_t seed = 0; seed < kSeeds; ++seed) {
        const RandomDocument made = random_document(seed);
        const std::string written = write(made.doc);
        const std::string outline = document_outline(read(written));
        for (const std::string& word : made.words)
            ASSERT_TRUE(contains(outline, word))
                << "seed " << seed << " lost " << word << " from\n"
                << written << "\nwritten from " << document_outline(made.doc);
    }
}

/// Each character that is not a blank, with a digit for its marks.
std::string marked_characters(const Document& doc)
{
    std::string characters;
    for (const NodeView node : TreeWalk(doc, doc.root))
        for (const InlineSpan& span : node.spans)
            for (const char c : span.text)
                if (!is_ascii_blank(c))
                    characters += {c, static_cast<char>('0' + effective_marks(span))};
    return characters;
}

TEST(RoundTrip, MarkupLosesNoWord)
{
    expect_no_word_lost(serialize_markup, parse_markup);
}

TEST(RoundTrip, OrgLosesNoWord)
{
    expect_no_word_lost(serialize_org, parse_org);
}

TEST(RoundTrip, GemtextLosesNoWord)
{
    expect_no_word_lost(serialize_gemtext, parse_gemtext);
}

TEST(RoundTrip, MarkupKeepsEveryCharacterOfAParagraphWithItsMarks)
{
    for (std::uint32_t seed = 0; seed < kSeeds; ++seed) {
        const Document doc = random_paragraph(seed);
        const std::string written = serialize_markup(doc);
        ASSERT_EQ(marked_characters(parse_markup(written)), marked_characters(doc)) << written;
    }
}

/// The text of every block, one after the other.
std::string text_of_blocks(const Document& doc)
{
    std::string text;
    for (const NodeView node : TreeWalk(doc, doc.root))
        append_separated(text, " ", trimmed(plain_text(node), " \n"));
    return text;
}

struct Format {
    std::string (*write)(const Document&);
    Reader read;
};

/// Every format that is both written and read; the S-expression form is only read.
constexpr Format kWrittenAndRead[] = {{serialize_markup, parse_markup},
                                      {serialize_org, parse_org},
                                      {serialize_gemtext, parse_gemtext},
                                      {[](const Document& doc) { return serialize_xml(doc); }, parse_xml},
                                      {serialize_plain_text, plain_text_document}};

TEST(RoundTrip, FlattenedFormatsWriteAStretchAsItsBodyAlone)
{
    // What a folded stretch shows is most often the start of its body: written too, it would stand twice.
    Draft draft;
    const NodeId stretch = draft.add(NodeKind::Stretch).id;
    draft.doc.edit(stretch).set_summary("The body's fir…");
    draft.add(NodeKind::Paragraph, "The body's first words", stretch);
    for (const auto& [write, read] :
         {Format{serialize_org, parse_org}, Format{serialize_gemtext, parse_gemtext},
          Format{serialize_plain_text, plain_text_document}}) {
        const std::string written = write(draft.doc);
        EXPECT_EQ(text_of_blocks(read(written)), "The body's first words") << written;
    }
}

/// Rows enough for many pieces of the node table, with cells of one run, of none and of several.
std::string long_pipe_table(int rows)
{
    std::string text = "|n|word|marked|\n|-|-|-|\n";
    for (int row = 0; row < rows; ++row)
        text += fmt::format("|{}|{}|{}|\n", row, row % 7 == 0 ? "" : fmt::format("w{}", row),
                            row % 3 == 0 ? fmt::format("a *b{}* c", row) : "x");
    return text;
}

TEST(RoundTrip, ALongTableReadsBackAsItWasWrittenInEachFormatThatHoldsTables)
{
    const Document table = parse_markup(long_pipe_table(3000));
    ASSERT_GT(table.nodes.size(), 12'000u);
    const std::string outline = document_outline(table);
    for (const auto& [write, read] :
         {Format{serialize_markup, parse_markup}, Format{serialize_org, parse_org},
          Format{[](const Document& doc) { return serialize_xml(doc); }, parse_xml}}) {
        const std::string written = write(table);
        const Document read_back = read(written);
        EXPECT_EQ(document_outline(read_back), outline);
        EXPECT_EQ(write(read_back), written);
    }
}

/// Far more than a run keeps in one block, with characters of every length and some that the formats
/// escape, on one line.
std::string long_line_of_words(std::size_t at_least)
{
    constexpr std::string_view kWords[] = {"word",       "na\u00EFve,", "\u6F22\u5B57",
                                           "\U0001D11E", "a<b&c>d",     "[x]"};
    std::string text;
    for (std::size_t i = 0; text.size() < at_least; ++i)
        append_separated(text, " ", kWords[(i * 5) % std::size(kWords)]);
    return text;
}

/// The one block of a document read back, which holds `line` in pieces.
void expect_one_long_block(const Document& doc, const std::string& line)
{
    const std::vector<NodeId> blocks = text_nodes(doc, doc.root);
    ASSERT_EQ(blocks.size(), 1u);
    const NodeView block = doc.get(blocks.front());
    EXPECT_EQ(trimmed(plain_text(block), "\n"), line);
    EXPECT_TRUE(block.spans.front().text.in_pieces());
}

TEST(RoundTrip, AParagraphHeldInPiecesReadsBackWholeInEachFormat)
{
    const std::string line = long_line_of_words(3 * SpanText::kInPieces);
    Draft draft;
    draft.add(NodeKind::Paragraph, line);
    ASSERT_TRUE(draft.doc.get(draft.doc.get(draft.doc.root).children.front()).spans.front().text.in_pieces());
    for (const auto& [write, read] : kWrittenAndRead) {
        const std::string written = write(draft.doc);
        const Document read_back = read(written);
        expect_one_long_block(read_back, line);
        EXPECT_EQ(write(read_back), written);
    }
    // The S-expression form is only read.
    expect_one_long_block(parse_sexpr("(doc (p \"" + line + "\"))"), line);
}

/// The blocks at the top of a document read back, which a reader adds one at a time.
void expect_top_held_in_its_size(const Document& doc, std::size_t blocks)
{
    const NodeIdsView top = doc.get(doc.root).children;
    EXPECT_EQ(top.size(), blocks);
    EXPECT_EQ(doc.get(doc.root).children_kept().capacity(), blocks);
}

TEST(RoundTrip, ALongDocumentKeepsNoRoomBeyondTheBlocksOfItsTopInEachFormat)
{
    // Each reader adds the top's blocks one at a time: a long document would keep room for as many again
    // for as long as it is open, which many small blocks, as 100,000 short tables, feel most.
    constexpr std::size_t kBlocks = 5000;
    Draft draft;
    for (std::size_t block = 0; block < kBlocks; ++block)
        draft.add(NodeKind::Paragraph, fmt::format("Block {}.", block));
    for (const auto& [write, read] : kWrittenAndRead) {
        const std::string written = write(draft.doc);
        SCOPED_TRACE(written.substr(0, 40));
        expect_top_held_in_its_size(read(written), kBlocks);
    }
    std::string forms;
    for (std::size_t block = 0; block < kBlocks; ++block)
        forms += fmt::format("(p \"Block {}.\")", block);
    expect_top_held_in_its_size(parse_sexpr("(doc " + forms + ")"), kBlocks);
}

}  // namespace
}  // namespace quorvel
