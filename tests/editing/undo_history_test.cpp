#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <random>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "document/node_building.h"
#include "editing/block_editing.h"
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

TEST(History, KeepsAsManyStatesOfALongBlockAsItsEditsCopyAllow)
{
    // A letter in a long block writes the chunk of runs or the piece of text it falls in, which is what its
    // state costs beside the next: a long paragraph, or one of many runs, keeps every state an ordinary one
    // does.
    const auto long_block = [](std::size_t bytes, std::size_t runs) {
        Document doc;
        doc.root = doc.create(NodeKind::Article);
        const NodeId paragraph = doc.create(NodeKind::Paragraph, doc.root);
        doc.append_text(paragraph, std::string(bytes, 'a'));
        for (std::size_t run = 0; run < runs; ++run)
            doc.edit(paragraph).spans.push_back(inline_math("x", false));
        return std::pair{doc, paragraph};
    };
    for (const auto& [bytes, runs] : {std::pair{std::size_t{2'000'000}, std::size_t{0}},
                                      {std::size_t{9'000'000}, std::size_t{0}},
                                      {std::size_t{10}, std::size_t{300'000}}}) {
        auto [doc, paragraph] = long_block(bytes, runs);
        History history;
        Selection selection;
        history.reset(doc, selection);
        for (int letter = 0; letter < 200; ++letter) {
            history.push(doc, selection);
            Caret caret{paragraph, 0, static_cast<std::uint32_t>(letter * 7 % 10)};
            insert_text(doc, caret, "b");
        }
        int undone = 0;
        while (history.undo(doc, selection))
            ++undone;
        EXPECT_EQ(undone, 127) << bytes << " bytes, " << runs << " runs";
        EXPECT_EQ(doc.get(paragraph).spans.front().text.size(), bytes + 200 - 127) << bytes;
    }
    // Edits that each write the whole block anew keep no more of their states than the bound holds.
    auto [doc, paragraph] = long_block(9'000'000, 0);
    History history;
    Selection selection;
    history.reset(doc, selection);
    for (char letter = 'b'; letter < 'b' + 12; ++letter) {
        history.push(doc, selection);
        doc.edit(paragraph).spans.front().text = std::string(9'000'000, letter);
        EXPECT_LE(history.kept_bytes(), History::kKeptBytes + 9'100'000) << letter;
    }
    int undone = 0;
    while (history.undo(doc, selection))
        ++undone;
    EXPECT_EQ(undone, static_cast<int>(History::kFewestStates) - 1);
    EXPECT_EQ(doc.get(paragraph).spans.front().text[0], 'b' + 12 - History::kFewestStates);
}

/// Where each allocation that a state keeps lies, with its bytes, as `bytes_held_apart` counts them: the
/// node records, runs and texts kept apart, each piece of a long text and the list of them, and the lists of
/// children kept apart.
using Kept = std::unordered_map<const void*, std::size_t>;

Kept kept_by(const Document& doc)
{
    Kept kept;
    for (std::size_t index = 0; index < doc.nodes.size(); ++index) {
        const NodeView node = doc.nodes[index];
        kept[static_cast<const char*>(doc.nodes.piece_place(index)) + index % 16] = sizeof(Node);
        if (node.children_kept().allocated_bytes() != 0)
            kept[node.children.data()] = node.children_kept().allocated_bytes();
        const bool runs_apart = node.runs_kept().allocated_bytes() != 0;
        for (const InlineSpan& run : node.spans) {
            if (runs_apart)
                kept[&run] = sizeof(InlineSpan);
            if (run.text.in_pieces()) {
                kept[run.text.pieces_list()] = run.text.pieces_list_bytes();
                for (std::size_t piece = 0; piece < run.text.piece_count(); ++piece)
                    kept[run.text.piece(piece).data()] = run.text.piece(piece).size();
            } else if (run.text.size() > 15) {
                kept[run.text.data()] = run.text.size();
            }
        }
    }
    return kept;
}

/// The bytes of `kept` that none of `others` keeps.
std::size_t kept_alone(const Kept& kept, const std::vector<const Kept*>& others)
{
    std::size_t bytes = 0;
    for (const auto& [place, size] : kept)
        if (std::ranges::none_of(others, [&](const Kept* other) { return other->contains(place); }))
            bytes += size;
    return bytes;
}

TEST(History, CountsWhatEachStateKeepsThatTheStateAfterItDoesNot)
{
    // A seeded walk of letters, erasures, pasted lines, splits, styles and undo and redo, in a document of a
    // paragraph of thousands of runs, one of a text long enough to be held in pieces, and short ones. After
    // every step each state kept counts what a plain look at every allocation finds it keeps and the state
    // after it does not, the oldest what no other state keeps, and the history the sum of them.
    // Blocks copied whole share their runs' chunks and their texts' pieces with the block copied, which an
    // edit of either then leaves to the other: a state counts such a chunk where the edit wrote it, if it
    // keeps the chunk in another block too, so that it never counts less than it keeps alone.
    const auto counts = [](bool copies, std::size_t counted, std::size_t alone) {
        if (copies ? counted >= alone : counted == alone)
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "counted " << counted << ", kept alone " << alone;
    };
    for (const auto& [seed, copies] :
         {std::pair{3u, false}, {17u, false}, {101u, false}, {5u, true}, {23u, true}}) {
        std::mt19937 random(seed);
        Document doc;
        doc.root = doc.create(NodeKind::Article);
        std::vector<NodeId> blocks;
        blocks.push_back(doc.create(NodeKind::Paragraph, doc.root));
        for (int run = 0; run < 2000; ++run) {
            doc.edit(blocks[0]).spans.push_back(InlineSpan{.text = " and words " + std::to_string(run)});
            doc.edit(blocks[0]).spans.push_back(inline_math("x_{" + std::to_string(run) + "}", false));
        }
        blocks.push_back(doc.create(NodeKind::Paragraph, doc.root));
        doc.append_text(blocks[1], std::string(200'000, 'l'));
        for (int paragraph = 0; paragraph < 40; ++paragraph)
            doc.append_text(blocks.emplace_back(doc.create(NodeKind::Paragraph, doc.root)),
                            "A paragraph of a few words, " + std::to_string(paragraph));
        History history;
        Selection selection;
        history.reset(doc, selection);
        const auto random_caret = [&] {
            const NodeId block = random() % 3 == 0 ? blocks[random() % blocks.size()] : blocks[random() % 2];
            const NodeView node = doc.get(block);
            if (node.spans.empty())
                return Caret{block, 0, 0};
            const auto span = static_cast<std::uint32_t>(random() % node.spans.size());
            const std::size_t length = node.spans[span].text.length();
            return Caret{block, span, static_cast<std::uint32_t>(length == 0 ? 0 : random() % (length + 1))};
        };
        for (int step = 0; step < 100; ++step) {
            const std::string where = "seed " + std::to_string(seed) + ", step " + std::to_string(step);
            const unsigned choice = random() % (copies ? 11 : 10);
            bool redone = false;
            if (choice == 0) {
                history.undo(doc, selection);
            } else if (choice == 1) {
                redone = history.redo(doc, selection);
            } else {
                history.push(doc, selection);
                Caret caret = random_caret();
                switch (choice) {
                case 2: delete_backward(doc, caret); break;
                case 3: delete_forward(doc, caret); break;
                case 4:
                    if (split_block(doc, caret))
                        blocks.push_back(caret.node);
                    break;
                case 5: paste_plain_text(doc, caret, "pasted\nlines of text\nand more"); break;
                case 6: {
                    Selection styled{caret, caret};
                    styled.active.offset = 0;
                    apply_style_to_selection(doc, styled, InlineKind::Strong);
                    break;
                }
                case 10:
                    // The copy shares the runs' chunks and the pieces of the text with the block copied.
                    if (const std::optional<NodeId> copy = duplicate_block(doc, caret.node))
                        blocks.push_back(*copy);
                    break;
                default: insert_text(doc, caret, random() % 2 ? "a" : "a longer piece of text typed in");
                }
                selection = selection_at(caret);
            }
            const std::deque<EditorSnapshot>& states = history.undo_states();
            // Each state is looked at once its count is made, after a push or a redo, and all of them now
            // and then. A long text joined since is looked at as it is now, as the count was made.
            const bool all = step % 25 == 24;
            std::vector<Kept> kept(states.size() + 1);
            const auto kept_at = [&](std::size_t state) -> const Kept* {
                if (kept[state].empty())
                    kept[state] = kept_by(state < states.size() ? states[state].document : doc);
                return &kept[state];
            };
            std::size_t sum = 0;
            for (std::size_t state = 0; state + 1 < states.size(); ++state) {
                if (all || (!redone && state + 2 == states.size())) {
                    ASSERT_TRUE(counts(copies, states[state].held_apart,
                                       kept_alone(*kept_at(state), {kept_at(state + 1)})))
                        << where << ", state " << state << " of " << states.size();
                }
                sum += states[state].held_apart;
            }
            // The state that a redo left is kept beside the document, which came after it.
            if (redone) {
                EXPECT_TRUE(counts(copies, states.back().held_apart,
                                   kept_alone(*kept_at(states.size() - 1), {kept_at(states.size())})))
                    << where;
            }
            sum += states.back().held_apart;
            EXPECT_EQ(history.kept_bytes(), sum) << where;
            const auto others = [&] {
                std::vector<const Kept*> all_after;
                for (std::size_t state = 1; state <= states.size(); ++state)
                    all_after.push_back(kept_at(state));
                return all_after;
            };
            if (all && states.size() > 1) {
                EXPECT_TRUE(counts(copies, states.front().held_apart, kept_alone(*kept_at(0), others())))
                    << where;
            }
        }
    }
}

}  // namespace
}  // namespace quorvel
