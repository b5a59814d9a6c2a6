#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/node_building.h"
#include "editing/text_editing.h"
#include "editing/undo_history.h"

namespace quorvel {
namespace {

/// A paragraph of thousands of runs, formulas among words and emphasis, whose runs lie in many chunks that
/// the states kept for undo share. Each edit is made twice: in the document whose history keeps every
/// state, and in a document made afresh from a plain copy of the runs before it, which shares nothing. The
/// two must end alike, and every state that undo and redo bring back must read as its plain copy did.
class ManyRuns {
public:
    explicit ManyRuns(std::uint32_t seed) : random_(seed)
    {
        doc_.root = doc_.create(NodeKind::Article);
        block_ = doc_.create(NodeKind::Paragraph, doc_.root);
        for (int run = 0; run < 1500; ++run) {
            doc_.edit(block_).spans.push_back(InlineSpan{.text = " and " + std::to_string(run) + " "});
            if (run % 5 == 0)
                doc_.edit(block_).spans.push_back(InlineSpan{.kind = InlineKind::Em, .text = "so"});
            doc_.edit(block_).spans.push_back(inline_math("x_{" + std::to_string(run) + "}", run % 7 == 0));
        }
        selection_ = selection_at({block_});
        history_.reset(doc_, selection_);
        states_.push_back(plain_runs(doc_));
    }

    std::size_t runs() const { return doc_.get(block_).spans.size(); }

    void random_edit()
    {
        const Caret at = random_caret();
        const std::vector<InlineSpan> before = plain_runs(doc_);
        Document fresh = afresh(before);
        const auto both = [&](auto&& edit) {
            history_.push(doc_, selection_);
            Selection mine = selection_;
            Selection theirs = selection_;
            edit(doc_, mine);
            edit(fresh, theirs);
            EXPECT_EQ(mine, theirs);
            selection_ = mine;
        };
        selection_ = selection_at(at);
        const InlineSpans runs_before = doc_.get(block_).runs_kept();
        const auto expect_shares_all_but_the_chunks_around = [&] {
            // An edit at one caret writes the chunk of runs it falls in, and a neighbour or two.
            const InlineSpans& now = doc_.get(block_).runs_kept();
            EXPECT_GE(now.shared_at_start(runs_before) + now.shared_at_end(runs_before) + 3 * kRunsChunk,
                      now.size())
                << "at run " << at.span;
        };
        switch (pick(6)) {
        case 0:
        case 1:
            both([](Document& doc, Selection& selection) { insert_text(doc, selection.active, "x"); });
            expect_shares_all_but_the_chunks_around();
            break;
        case 2:
            both([](Document& doc, Selection& selection) { delete_backward(doc, selection.active); });
            expect_shares_all_but_the_chunks_around();
            break;
        case 3:
            both([](Document& doc, Selection& selection) { delete_forward(doc, selection.active); });
            expect_shares_all_but_the_chunks_around();
            break;
        case 4:
            selection_.active = random_caret_after(at);
            both([](Document& doc, Selection& selection) { delete_selection(doc, selection); });
            break;
        default:
            selection_.active = random_caret_after(at);
            both([](Document& doc, Selection& selection) {
                apply_style_to_selection(doc, selection, InlineKind::Strong);
            });
            break;
        }
        states_.push_back(plain_runs(doc_));
        ASSERT_EQ(states_.back(), plain_runs(fresh));
    }

    /// Undoes every edit, checking each state on the way, and redoes them all again.
    void expect_undone_and_redone()
    {
        for (std::size_t state = states_.size() - 1; state > 0; --state) {
            ASSERT_TRUE(history_.undo(doc_, selection_)) << state;
            ASSERT_EQ(plain_runs(doc_), states_[state - 1]) << "undone to " << state - 1;
        }
        for (std::size_t state = 1; state < states_.size(); ++state) {
            ASSERT_TRUE(history_.redo(doc_, selection_)) << state;
            ASSERT_EQ(plain_runs(doc_), states_[state]) << "redone to " << state;
        }
    }

private:
    std::size_t pick(std::size_t count) { return random_() % count; }

    /// The runs as a plain vector, which shares nothing with the document.
    std::vector<InlineSpan> plain_runs(const Document& doc) const
    {
        std::vector<InlineSpan> runs;
        for (const InlineSpan& span : doc.get(block_).spans)
            runs.push_back(span);
        return runs;
    }

    /// A document of the one paragraph whose runs are made one by one from `runs`.
    Document afresh(const std::vector<InlineSpan>& runs) const
    {
        Document made;
        made.root = made.create(NodeKind::Article);
        const NodeId block = made.create(NodeKind::Paragraph, made.root);
        EXPECT_EQ(block, block_);
        for (const InlineSpan& span : runs)
            made.edit(block).spans.push_back(span);
        return made;
    }

    /// A caret within a run, often near the seam of two chunks of runs.
    Caret random_caret()
    {
        const std::size_t count = runs();
        std::size_t span = pick(count);
        // A run put in or taken out among the first chunks moves every run after it.
        if (pick(4) == 0)
            span = pick(std::min(count, 2 * kRunsChunk));
        else if (pick(3) == 0)
            span = std::min(count - 1, (1 + pick(count / kRunsChunk + 1)) * kRunsChunk - 1 + pick(3));
        const InlineSpan& run = doc_.get(block_).spans[span];
        const auto length = static_cast<std::uint32_t>(run.text.length());
        return {block_, static_cast<std::uint32_t>(span), static_cast<std::uint32_t>(pick(length + 1))};
    }

    /// A caret a few runs, or a few chunks, after `from`.
    Caret random_caret_after(Caret from)
    {
        const std::size_t reach = pick(4) == 0 ? 2 * kRunsChunk : 6;
        const std::size_t span = std::min(runs() - 1, from.span + pick(reach));
        const auto length = static_cast<std::uint32_t>(doc_.get(block_).spans[span].text.length());
        return {block_, static_cast<std::uint32_t>(span),
                span == from.span ? std::max(from.offset, length)
                                  : static_cast<std::uint32_t>(pick(length + 1))};
    }

    std::mt19937 random_;
    Document doc_;
    NodeId block_ = kNoNode;
    Selection selection_;
    History history_;
    std::vector<std::vector<InlineSpan>> states_;
};

TEST(ManyRuns, EditsInAParagraphOfManyChunksOfRunsMatchThoseOfRunsMadeAfreshAndUndoExactly)
{
    for (std::uint32_t seed = 1; seed <= 3; ++seed) {
        SCOPED_TRACE(seed);
        ManyRuns paragraph(seed);
        ASSERT_GT(paragraph.runs(), 4 * kRunsChunk);
        for (int edit = 0; edit < 80; ++edit) {
            paragraph.random_edit();
            if (testing::Test::HasFatalFailure())
                return;
        }
        paragraph.expect_undone_and_redone();
    }
}

}  // namespace
}  // namespace quorvel
