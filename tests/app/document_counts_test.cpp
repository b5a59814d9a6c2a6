#include <algorithm>
#include <cstdint>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "app/app_fixture.h"
#include "app/drawing/status_line.h"
#include "app/views/view_slots.h"
#include "document/caret.h"
#include "document/outline.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "foundation/threads.h"

namespace quorvel::app {
namespace {

/// A paragraph of `count` inline runs of every kind, in a seeded order, between two short ones.
std::string paragraph_of_many_runs(std::uint32_t seed, int count)
{
    std::mt19937 random(seed);
    std::string text = "# A heading\n\nBefore.\n\n";
    for (int run = 0; run < count; ++run) {
        const std::string n = std::to_string(run);
        switch (random() % 8) {
        case 0: text += "*em " + n + "*"; break;
        case 1: text += "**strong" + n + "**"; break;
        case 2: text += "`code " + n + "`"; break;
        case 3: text += "[link " + n + "](https://example.org/" + n + ")"; break;
        case 4: text += "$x_{" + n + "}$"; break;
        case 5: text += "![picture " + n + "](p" + n + ".png)"; break;
        case 6: text += "[^" + n + "]"; break;
        default: text += "wörd" + n; break;
        }
        text += random() % 3 == 0 ? "" : " ";
    }
    return text + "\n\nAfter.\n";
}

Caret caret_in(NodeView node, std::mt19937& random)
{
    const auto span = static_cast<std::uint32_t>(random() % node.spans.size());
    return {.node = node.id,
            .span = span,
            .offset = static_cast<std::uint32_t>(random() % (span_length(node.spans[span]) + 1))};
}

/// A caret a few runs on from `from`, or back from it.
Caret caret_near(NodeView node, const Caret& from, std::mt19937& random)
{
    const auto last = static_cast<std::int64_t>(node.spans.size()) - 1;
    const auto span = static_cast<std::uint32_t>(std::clamp<std::int64_t>(
        static_cast<std::int64_t>(from.span) + static_cast<int>(random() % 41) - 20, 0, last));
    return {.node = node.id,
            .span = span,
            .offset = static_cast<std::uint32_t>(random() % (span_length(node.spans[span]) + 1))};
}

class DocumentCounts : public AppFixture {
protected:
    Pane& pane() { return focused_pane(app()); }

    /// The counts of the whole document that the status line settles on.
    std::string settled_counts()
    {
        compute_status(app());
        EXPECT_TRUE(run_frames_until([this] { return !pane().status_counts.made_apart(); }));
        compute_status(app());
        return pane().status_counts.text;
    }

    /// The same, counted over the whole document at once.
    std::string whole_counts()
    {
        const DocumentStats stats = document_stats(buffer().doc);
        std::string text = concat({counted(stats.words, "word"), " · ", counted(stats.chars, "char")});
        if (stats.headings > 0)
            text += concat({" · ", counted(stats.headings, "heading")});
        return text;
    }
};

// The counts of the whole document after each edit in a paragraph of thousands of runs of every kind, which
// is counted again apart, are those of a count of the whole document: letters typed inside and between
// runs, selections across runs deleted and cut, runs pasted, undone and redone, in seeded orders; the counts
// from before an edit stand while the new ones are made.
TEST_F(DocumentCounts, AfterEditsInAParagraphOfManyRunsAreThoseOfAWholeCount)
{
    for (const std::uint32_t seed : {1U, 2U}) {
        start_with(paragraph_of_many_runs(seed, 8000));
        std::mt19937 random(seed);
        const auto long_block = [this] {
            const Document& doc = buffer().doc;
            NodeId longest = kNoNode;
            for (const NodeId id : text_nodes_except(doc, {}))
                if (longest == kNoNode || doc.get(id).spans.size() > doc.get(longest).spans.size())
                    longest = id;
            return longest;
        };
        pane().sel = {};
        ASSERT_EQ(settled_counts(), whole_counts());
        for (int step = 0; step < 40; ++step) {
            const NodeView node = buffer().doc.get(long_block());
            ASSERT_GT(node.spans.size(), 4096U);
            const Caret at = caret_in(node, random);
            pane().sel = {at, at};
            std::string what;
            switch (random() % 6) {
            case 0:
                type(random() % 2 == 0 ? "a" : " b");
                what = "typed";
                break;
            case 1:
                pane().sel = {at, caret_near(node, at, random)};
                press(random() % 2 == 0 ? SDLK_DELETE : SDLK_BACKSPACE);
                what = "deleted across runs";
                break;
            case 2:
                pane().sel = {at, caret_near(node, at, random)};
                command(UiCommand::Copy);
                pane().sel = {at, at};
                command(UiCommand::Paste);
                what = "pasted runs";
                break;
            case 3:
                pane().sel = {at, caret_near(node, at, random)};
                command(UiCommand::Cut);
                what = "cut across runs";
                break;
            case 4:
                command(UiCommand::Undo);
                what = "undone";
                break;
            default:
                command(UiCommand::Redo);
                what = "redone";
                break;
            }
            run_frames();
            pane().sel = {pane().sel.active, pane().sel.active};
            const std::string before = pane().status_counts.text;
            compute_status(app());
            if (pane().status_counts.made_apart()) {
                EXPECT_EQ(pane().status_counts.text, before) << "the counts from before stand meanwhile";
            }
            EXPECT_EQ(settled_counts(), whole_counts())
                << "seed " << seed << ", step " << step << ": " << what;
        }
    }
}

// A recount that is done by the time it is looked at, as where no thread can start, is taken up at once:
// the tally that stands after the edit is the one from before, counted on through the edited block and
// those above it, not the document counted again from nothing on the window's thread. Letters, deletions
// and pastes in the long block, and undo and redo, with nothing left waiting after.
TEST_F(DocumentCounts, ARecountDoneAtOnceIsTakenUpRatherThanMadeAgain)
{
    std::string text = paragraph_of_many_runs(3, 6000);
    for (int paragraph = 0; paragraph < 300; ++paragraph)
        text += "\nParagraph " + std::to_string(paragraph) + " of a few words.\n\n";
    start_with(text);
    pane().sel = {};
    ASSERT_EQ(settled_counts(), whole_counts());
    NodeId long_block = kNoNode;
    for (const NodeId id : text_nodes_except(buffer().doc, {}))
        if (buffer().doc.get(id).spans.size() > 4096)
            long_block = id;
    ASSERT_NE(long_block, kNoNode);

    const ThreadsRefused refused;
    std::mt19937 random(3);
    for (int step = 0; step < 12; ++step) {
        const auto read_before = static_cast<std::int64_t>(pane().status_counts.document.rule().nodes_read);
        const Caret at = caret_in(buffer().doc.get(long_block), random);
        // Each step is one frame, whose status line is looked at as it left it.
        switch (step % 4) {
        case 0:
            pane().sel = {at, at};
            type("a");
            break;
        case 1:
            pane().sel = {at, caret_near(buffer().doc.get(long_block), at, random)};
            type(" b");
            break;
        case 2: command(UiCommand::Undo); break;
        default: command(UiCommand::Redo); break;
        }
        ASSERT_TRUE(pane().sel.empty()) << "step " << step;
        const StatusCounts& counts = pane().status_counts;
        EXPECT_FALSE(counts.made_apart()) << "step " << step << ": a recount that is done waits for nothing";
        EXPECT_EQ(counts.text, whole_counts()) << "step " << step;
        const auto read = static_cast<std::int64_t>(counts.document.rule().nodes_read) - read_before;
        EXPECT_GT(read, 0) << "step " << step << ": the tally from before the edit counts on";
        EXPECT_LT(read, 100) << "step " << step
                             << ": only the edited block and those beside and above it are read";
    }
}

}  // namespace
}  // namespace quorvel::app
