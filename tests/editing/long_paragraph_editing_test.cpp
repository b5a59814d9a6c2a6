/*
 * Edits one paragraph long enough to be held in pieces and compares it after each edit with a
 * plain string that took the same change. An edit sets the selection and pushes it to the history,
 * changes the document and the string, then records the new text. Those records are what undo and
 * redo are checked against, back to the start and forward to the end. One test draws its edits
 * from a seed, often close to where pieces begin; the other shrinks the text until it leaves the
 * pieces and then grows it back.
 */
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/span_text.h"
#include "document/text_queries.h"
#include "document/text_scanning.h"
#include "editing/text_editing.h"
#include "editing/undo_history.h"
#include "foundation/utf8.h"

namespace quorvel {
namespace {

/// Words of one, two, three and four bytes a character, so that the cuts between pieces fall beside and
/// inside characters of every length.
std::u32string mixed_words(std::size_t at_least)
{
    static const std::u32string kWords[] = {U"word ", U"na\u00EFve ", U"\u6F22\u5B57 ", U"\U0001D11E\u00E9",
                                            U"\n"};
    std::u32string text;
    for (std::size_t i = 0, bytes = 0; bytes < at_least; ++i) {
        // Steps of seven modulo five take the words in the order 0, 2, 4, 1, 3, so each comes once
        // in five steps. Such a round is 26 bytes but 17 characters. The last word is added whole,
        // so the text may run a few bytes past the number asked for.
        text += kWords[(i * 7) % 5];
        bytes += utf8_encode(kWords[(i * 7) % 5]).size();
    }
    return text;
}

/// One paragraph whose text, a plain string beside it, takes the same edits; every state is kept in
/// the order made, to be walked back by undo and forward again by redo.
class LongParagraph {
public:
    LongParagraph(std::uint32_t seed, std::size_t bytes) : random_(seed), text_(mixed_words(bytes))
    {
        doc_.root = doc_.create(NodeKind::Article);
        block_ = doc_.create(NodeKind::Paragraph, doc_.root);
        doc_.append_text(block_, utf8_encode(text_));
        selection_ = selection_at({block_});
        // Reset only after the text is in, so that the oldest state undo can reach is the full
        // paragraph, matching the first entry of states_.
        history_.reset(doc_, selection_);
        states_.push_back(utf8_encode(text_));
    }

    // Reads the first span only, so the paragraph must have one.
    const SpanText& span_text() const { return doc_.get(block_).spans.front().text; }

    /// A place that is often where a piece begins or one character beside it.
    std::size_t random_place()
    {
        const SpanText& held = span_text();
        if (pick(2) == 0 && held.piece_count() > 1) {
            const std::size_t piece = held.piece_start(pick(held.piece_count()));
            // Adds 0, 1 or 2 and then takes one away: a piece beginning at character 500 gives
            // 499, 500 or 501. At character 0 the subtraction would wrap round, hence the test for
            // zero, and the upper bound keeps the place within the text.
            const std::size_t beside = held.char_index(piece) + pick(3);
            return std::min(beside > 0 ? beside - 1 : 0, text_.size());
        }
        return pick(text_.size() + 1);
    }

    void type_at(std::size_t at, const std::u32string& typed)
    {
        before_edit(at, at);
        insert_text(doc_, selection_.active, utf8_encode(typed));
        text_.insert(at, typed);
        after_edit();
    }

    void erase_before(std::size_t at)
    {
        before_edit(at, at);
        delete_backward(doc_, selection_.active);
        // With the caret at the very start there is nothing before it to delete, and the paragraph
        // is expected to stay as it was. The edit still adds a state.
        if (at > 0)
            text_.erase(at - 1, 1);
        after_edit();
    }

    void erase_after(std::size_t at)
    {
        before_edit(at, at);
        delete_forward(doc_, selection_.active);
        if (at < text_.size())
            text_.erase(at, 1);
        after_edit();
    }

    void erase_between(std::size_t from, std::size_t to)
    {
        before_edit(from, to);
        delete_selection(doc_, selection_);
        // The ends may come in either order, so the string is cut from the smaller one by their
        // distance.
        text_.erase(std::min(from, to), to > from ? to - from : from - to);
        after_edit();
    }

    void random_edit()
    {
        const std::size_t at = random_place();
        switch (pick(5)) {
        case 0: type_at(at, U"x"); break;
        case 1: type_at(at, pick(2) == 0 ? U"\u00E9\U0001F600" : U" \u6F22 "); break;
        case 2: erase_before(at); break;
        case 3: erase_after(at); break;
        // Takes up to 8999 characters, enough to reach well beyond the caret's surroundings, and
        // stops at the end of the text.
        default: erase_between(at, std::min(text_.size(), at + pick(9000))); break;
        }
    }

    std::size_t length() const { return text_.size(); }

    /// Undoes every edit, checking each state on the way, and redoes them all again.
    void expect_undone_and_redone()
    {
        // There is one state more than there are edits, so 60 edits allow exactly 60 undos and the
        // next must report false. An edit that changed nothing counts as a step as well.
        for (std::size_t state = states_.size() - 1; state > 0; --state) {
            ASSERT_TRUE(history_.undo(doc_, selection_)) << state;
            expect_text(states_[state - 1]);
        }
        EXPECT_FALSE(history_.undo(doc_, selection_));
        for (std::size_t state = 1; state < states_.size(); ++state) {
            ASSERT_TRUE(history_.redo(doc_, selection_)) << state;
            expect_text(states_[state]);
        }
        EXPECT_FALSE(history_.redo(doc_, selection_));
    }

private:
    std::size_t pick(std::size_t count) { return random_() % count; }

    void before_edit(std::size_t anchor, std::size_t active)
    {
        selection_ = {{block_, 0, static_cast<std::uint32_t>(anchor)},
                      {block_, 0, static_cast<std::uint32_t>(active)}};
        // Has to run before the document changes, since undo must bring back the state from before
        // the edit.
        history_.push(doc_, selection_);
    }

    void after_edit()
    {
        states_.push_back(utf8_encode(text_));
        expect_text(states_.back());
    }

    /// The paragraph holds the text, and its counts are those of the text.
    void expect_text(const std::string& expected) const
    {
        const NodeView block = doc_.get(block_);
        ASSERT_EQ(plain_text(block), expected);
        std::size_t characters = 0;
        for (const InlineSpan& span : block.spans)
            characters += span.text.length();
        EXPECT_EQ(characters, utf8_length(expected));
        // The word count comes from the first span alone, so it can be compared with that of the
        // whole text only when there is no other span. Both flags start equal so that the two
        // counts begin alike.
        if (block.spans.size() == 1) {
            bool ours = true;
            bool theirs = true;
            EXPECT_EQ(span_text().words(ours), count_words(expected, theirs));
        }
    }

    std::mt19937 random_;
    // Kept as code points so that an index here is also a caret offset in the paragraph's single
    // span.
    std::u32string text_;
    Document doc_;
    NodeId block_ = kNoNode;
    Selection selection_;
    History history_;
    // Entry 0 is the opening text and entry n the text after n edits.
    std::vector<std::string> states_;
};

TEST(LongParagraph, RandomEditsAtAndBesideTheCutsUndoAndRedoExactly)
{
    for (std::uint32_t seed = 1; seed <= 4; ++seed) {
        SCOPED_TRACE(seed);
        LongParagraph paragraph(seed, 3 * SpanText::kInPieces);
        ASSERT_TRUE(paragraph.span_text().in_pieces());
        for (int edit = 0; edit < 60; ++edit)
            paragraph.random_edit();
        paragraph.expect_undone_and_redone();
    }
}

TEST(LongParagraph, EditsThatTakeTheTextOutOfPiecesAndBackUndoAndRedoExactly)
{
    LongParagraph paragraph(7, SpanText::kInPieces + 100);
    ASSERT_TRUE(paragraph.span_text().in_pieces());
    // Leaves the first ten and the last ten characters, too few to stay in pieces.
    paragraph.erase_between(10, paragraph.length() - 10);
    EXPECT_FALSE(paragraph.span_text().in_pieces());
    paragraph.type_at(5, mixed_words(SpanText::kInPieces + 1));
    EXPECT_TRUE(paragraph.span_text().in_pieces());
    // Deletes at both extreme ends of the regrown text before all four edits are undone across
    // both changes of form.
    paragraph.erase_before(paragraph.length());
    paragraph.erase_after(0);
    paragraph.expect_undone_and_redone();
}

}  // namespace
}  // namespace quorvel
