#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "document/node_building.h"
#include "editing/table_editing.h"
#include "editing/text_editing.h"
#include "editing/undo_history.h"
#include "support/outline_reader.h"

namespace quorvel {
namespace {

TEST(History, WhatTheSweepOfEmptyRunsKeptStaysWithTheDocumentEditedThroughUndoAndRedo)
{
    // A letter before a formula of a long paragraph makes a run of its own and sweeps the paragraph, which
    // keeps its runs; the document edited keeps them through undo and redo, so that the next letter's sweep
    // reads only the chunks that differ.
    Document doc;
    doc.root = doc.create(NodeKind::Article);
    const NodeId block = doc.create(NodeKind::Paragraph, doc.root);
    constexpr std::size_t kFormulas = 6 * kRunsChunk;
    for (std::size_t run = 0; run < kFormulas; ++run)
        doc.append_span(block, inline_math("x_{" + std::to_string(run) + "}", false));
    History history;
    Selection selection = selection_at({block});
    history.reset(doc, selection);
    history.push(doc, selection);
    Caret caret{block, static_cast<std::uint32_t>(kFormulas / 2), 0};
    insert_text(doc, caret, "x");
    const InlineSpans swept = doc.swept_runs.runs;
    ASSERT_EQ(swept.size(), kFormulas + 1);

    ASSERT_TRUE(history.undo(doc, selection));
    EXPECT_EQ(doc.get(block).spans.size(), kFormulas);
    EXPECT_EQ(doc.swept_runs.runs.shared_at_start(swept), swept.size());
    ASSERT_TRUE(history.redo(doc, selection));
    EXPECT_EQ(doc.get(block).spans.size(), kFormulas + 1);
    EXPECT_EQ(doc.swept_runs.runs.shared_at_start(swept), swept.size());
}

TEST(History, RestoresSelectionsAndForgetsRedoAtTheNextChange)
{
    auto [doc, selection] = read_outline(R"(p("a|"))");
    History history;
    history.reset(doc, {});
    EXPECT_FALSE(history.undo(doc, selection));

    history.push(doc, selection);
    doc.append_text(selection.active.node, "b");
    selection.active = {selection.active.node, 1, 1};
    ASSERT_TRUE(history.undo(doc, selection));
    EXPECT_EQ(marked_outline(doc, selection), R"(p("a|"))");
    EXPECT_FALSE(history.undo(doc, selection));
    ASSERT_TRUE(history.redo(doc, selection));
    EXPECT_EQ(marked_outline(doc, selection), R"(p("a^" "b|"))");

    history.undo(doc, selection);
    history.push(doc, selection);
    EXPECT_FALSE(history.redo(doc, selection));
}

TEST(History, UndoesAndRedoesTheRowsOfALongTable)
{
    std::string outline = R"(table(tr(td("|0")))";
    for (int row = 1; row < 100; ++row)
        outline += R"( tr(td(")" + std::to_string(row) + R"(")))";
    outline += ")";
    auto [doc, selection] = read_outline(outline);
    const NodeId table = doc.get(doc.root).children.front();
    History history;
    history.reset(doc, selection);

    // Letters in the first cell, whose states share the table's rows, then a row below it.
    for (const char* letter : {"a", "b"}) {
        history.push(doc, selection);
        insert_text(doc, selection.active, letter);
        selection.anchor = selection.active;
    }
    const std::string typed = marked_outline(doc, selection);
    history.push(doc, selection);
    ASSERT_TRUE(insert_row_below(doc, selection.active));
    selection.anchor = selection.active;
    const std::string with_row = marked_outline(doc, selection);
    ASSERT_EQ(doc.get(table).children.size(), 101u);

    ASSERT_TRUE(history.undo(doc, selection));
    EXPECT_EQ(marked_outline(doc, selection), typed);
    ASSERT_TRUE(history.undo(doc, selection));
    ASSERT_TRUE(history.undo(doc, selection));
    EXPECT_EQ(marked_outline(doc, selection), outline);
    ASSERT_TRUE(history.redo(doc, selection));
    ASSERT_TRUE(history.redo(doc, selection));
    ASSERT_TRUE(history.redo(doc, selection));
    EXPECT_EQ(marked_outline(doc, selection), with_row);
    ASSERT_TRUE(history.undo(doc, selection));
    EXPECT_EQ(doc.get(table).children.size(), 100u);
}

/// How many of 200 changes to a document can be undone.
int changes_undone(Document& doc)
{
    Selection selection;
    History history;
    for (int change = 0; change < 200; ++change)
        history.push(doc, selection);
    int undone = 0;
    while (history.undo(doc, selection))
        ++undone;
    return undone;
}

TEST(History, KeepsFewerStatesOfLargerDocuments)
{
    Document doc;
    for (const auto& [nodes, steps] : {std::pair{5'000u, 127}, {5'001u, 15}, {20'001u, 7}, {80'001u, 3}}) {
        while (doc.nodes.size() < nodes)
            doc.create(NodeKind::Paragraph);
        EXPECT_EQ(changes_undone(doc), steps) << nodes;
    }
}

TEST(History, KeepsFewerStatesOfADocumentWithALongBlock)
{
    for (const auto& [bytes, steps] : {std::pair{1'000'000u, 127}, {1'000'001u, 15}, {8'000'001u, 3}}) {
        Document doc;
        doc.root = doc.create(NodeKind::Article);
        doc.append_text(doc.create(NodeKind::Paragraph, doc.root), std::string(bytes, 'a'));
        EXPECT_EQ(changes_undone(doc), steps) << bytes;
    }
    // A block of many runs is copied whole by an edit, though it holds little text.
    for (const auto& [runs, steps] : {std::pair{1'000u, 127}, {40'000u, 15}, {300'000u, 3}}) {
        Document doc;
        doc.root = doc.create(NodeKind::Article);
        Node& paragraph = doc.edit(doc.create(NodeKind::Paragraph, doc.root));
        for (unsigned run = 0; run < runs; ++run) {
            InlineSpan formula{.kind = InlineKind::Math};
            formula.set_src("x");
            paragraph.spans.push_back(std::move(formula));
        }
        EXPECT_EQ(changes_undone(doc), steps) << runs;
    }
}

}  // namespace
}  // namespace quorvel
