/*
 * Runs seeded sessions of random edits on one rich document and checks the tree, the caret, the
 * text and undo. Before an edit, the session records the state both in the history under test and
 * in its own list. The edit then runs on the document, while a plain string is changed the way the
 * text should change, and the letters of the two are compared. The result must also survive being
 * written as markup and read back. At the end of a session, undo walks back through the recorded
 * states to the starting outline.
 */
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "document/text_queries.h"
#include "document/tree_walk.h"
#include "editing/block_editing.h"
#include "editing/caret_motion.h"
#include "editing/list_editing.h"
#include "editing/object_insertion.h"
#include "editing/section_editing.h"
#include "editing/table_editing.h"
#include "editing/text_editing.h"
#include "editing/text_search.h"
#include "editing/undo_history.h"
#include "markup/markup.h"
#include "support/outline_reader.h"

namespace quorvel {
namespace {

constexpr std::uint32_t kSessions = 40;
constexpr int kEditsPerSession = 120;

// Stands in the text for an inline object. It lies above kFirstLetter, so letters() keeps it and a
// lost object shows up as a lost letter would.
constexpr char32_t kObject = 0xFFFC;
constexpr char32_t kFirstLetter = 0x4E00;

/// The letters are ideographs, which no edit makes up and no markup needs to escape.
constexpr std::string_view kStartingOutline =
    R"(h[level=1]("天地") p("玄黄 " em"宇宙" " 洪" img[src=i.png] "荒" math[src=x] a[href=x]"日月" fnref[href=n]"n") )"
    R"(ol(li[level=1]("盈昃" ul(li("辰宿") li("列张" ul(li("寒来"))))) li[level=2]("暑往")) )"
    R"(table(tr(th("秋收") th("冬藏")) tr(td("闰余") td(code"成岁"))) quote("律吕") codeblock("调阳") )"
    R"(section(h("云腾") p("致雨") section(h("露结") note[src=tip]("为霜"))) )"
    R"(stretch(summary(p("金生")) p("丽水")) footnote[label=n](p("玉出")))";

// Decoded to code points, so that one character is one index in the string that models the text.
std::u32string own_text(NodeView node)
{
    return utf8_code_points(plain_text(node));
}

std::u32string all_text(const Document& doc)
{
    std::u32string text;
    for (const NodeId id : text_nodes(doc, doc.root))
        text += own_text(doc.get(id));
    return text;
}

// Turns a caret into an index into all_text: the text of the blocks before its own, the runs
// before its own, then its offset. In the starting outline, offset 1 in the second run of the
// first paragraph gives 2 + 3 + 1 = 6, just before "宙".
std::size_t index_in_all_text(const Document& doc, Caret caret)
{
    std::size_t index = caret.offset;
    for (const NodeId id : text_nodes(doc, doc.root)) {
        if (id == caret.node)
            break;
        index += own_text(doc.get(id)).size();
    }
    for (std::uint32_t span = 0; span < caret.span; ++span)
        index += span_length(doc.get(caret.node).spans[span]);
    return index;
}

/// The ideographs and objects of a text.
std::string letters(std::u32string text)
{
    // Spaces, line breaks and Latin text fall away, so an edit may add separators or words such as
    // "more" without upsetting a comparison.
    std::erase_if(text, [](char32_t c) { return c < kFirstLetter; });
    return utf8_encode(text);
}

// Compares texts as collections of letters, for edits that may move blocks: a lost or doubled
// letter still shows, a changed order does not.
std::string sorted_letters(std::u32string text)
{
    std::ranges::sort(text);
    return letters(text);
}

// Checks what must hold of the tree after an edit, whichever edit it was. A failed ASSERT leaves
// this function but not its caller, which is why the test itself looks for failures after each
// step.
void expect_well_formed(const Document& doc)
{
    std::set<NodeId> seen;
    for (const NodeView node : TreeWalk(doc, doc.root)) {
        // A node reached twice has two places in the tree or lies on a cycle; stopping here also
        // keeps a cycle from being walked forever.
        ASSERT_TRUE(seen.insert(node.id).second);
        int number = 0;
        for (const NodeId id : node.children) {
            const NodeView child = doc.get(id);
            ASSERT_EQ(child.parent, node.id);
            // Both directions are checked: a cell sits in a row and a row holds nothing but cells.
            // The next line does the same for rows and tables.
            ASSERT_EQ(child.kind == NodeKind::Cell, node.kind == NodeKind::Row);
            ASSERT_EQ(child.kind == NodeKind::Row, node.kind == NodeKind::Table);
            if (node.kind == NodeKind::List && child.kind == NodeKind::ListItem) {
                // Items of an ordered list carry 1, 2, 3 and so on in their level, and items of
                // other lists carry 0. Children that are not items take no number.
                ASSERT_EQ(child.level, node.level == kOrderedList ? ++number : 0);
            }
        }
        if (node.kind == NodeKind::Row) {
            // The starting table has two columns, and no edit here may leave a row with more or
            // fewer cells.
            ASSERT_EQ(node.children.size(), 2u);
        }
        // A run without text may remain as a place for the caret, but not one that still has a
        // link or a source.
        for (const InlineSpan& span : node.spans)
            ASSERT_TRUE(!span.text.empty() || (span.href().empty() && span.src().empty()));
    }
}

void expect_valid_caret(const Document& doc, Caret caret)
{
    ASSERT_TRUE(is_at_or_under(doc, caret.node, doc.root));
    if (doc.get(caret.node).kind == NodeKind::Include)
        return;
    // The repair works on copies, and a caret that was already valid must come out of it
    // unchanged.
    Document repaired = doc;
    Caret valid = caret;
    ensure_valid_caret(repaired, valid);
    ASSERT_EQ(caret, valid);
}

/// Makes random edits, and checks each against what it should do to the text.
class Session {
public:
    explicit Session(std::uint32_t seed) : random_(seed) { history_.reset(doc_, selection_); }

    void edit()
    {
        // The selection runs from a random caret over up to five words, and is empty when no step
        // is drawn. The swap below puts the active end first in about half the cases, so edits
        // meet selections made in both directions.
        selection_ = {random_caret(), {}};
        selection_.active = selection_.anchor;
        for (std::size_t steps = pick(6); steps > 0; --steps)
            move_word_right(doc_, selection_.active);
        if (pick(2) == 0)
            std::swap(selection_.anchor, selection_.active);

        // Both records are taken before the edit and after the selection is chosen, since undo
        // must bring back exactly this pair.
        earlier_.push_back({doc_, selection_});
        history_.push(doc_, selection_);
        SCOPED_TRACE(marked_outline(doc_, selection_));
        if (pick(2) == 0)
            edit_text();
        else
            edit_structure();

        expect_well_formed(doc_);
        expect_valid_caret(doc_, selection_.active);
        const std::string markup = serialize_markup(doc_);
        // Order is left out of this comparison, and so are objects, because reading back may turn
        // an inline image into a block.
        EXPECT_EQ(sorted_letters(without_objects(all_text(parse_markup(markup)))),
                  sorted_letters(without_objects(all_text(doc_))))
            << markup;
    }

    void undo_everything()
    {
        // Goes from the last edit to the first. An edit that changed nothing still has its own
        // step, so the two records stay paired.
        for (; !earlier_.empty(); earlier_.pop_back()) {
            ASSERT_TRUE(history_.undo(doc_, selection_));
            ASSERT_EQ(selection_, earlier_.back().selection);
            ASSERT_EQ(document_outline(doc_), earlier_.back().outline);
        }
        // Compares the nodes themselves, which can differ where the printed outlines agree.
        EXPECT_TRUE(std::ranges::equal(doc_.nodes, read_outline(kStartingOutline).doc.nodes));
    }

private:
    /// Printed when it is recorded, so that it cannot share a fault with the history's snapshots.
    struct State {
        State(const Document& doc, const Selection& at) : outline(document_outline(doc)), selection(at) {}

        std::string outline;
        Selection selection;
    };

    /// An image that is alone in its paragraph is read back as an image block.
    static std::u32string without_objects(std::u32string text)
    {
        std::erase(text, kObject);
        return text;
    }

    // Gives 0 to count - 1, so count must not be zero. The generator's sequence is fixed by the
    // standard, which lets a reported seed replay the same draws.
    std::size_t pick(std::size_t count) { return random_() % count; }

    std::string new_word()
    {
        // Takes two letters and moves the counter past them, so no two new words share a letter:
        // the first is U+4E00 U+4E01, the second starts at U+4E02.
        const char32_t first = std::exchange(next_letter_, next_letter_ + 2);
        return utf8_encode(first) + utf8_encode(first + 1);
    }

    Caret random_caret()
    {
        const std::vector<NodeId> blocks = text_nodes(doc_, doc_.root);
        Caret caret{blocks[pick(blocks.size())]};
        // At least one caret in three stays at the start of its block, where a backward deletion
        // has no letter of that block to take.
        advance_caret(doc_, caret, pick(3) == 0 ? 0 : pick(8));
        return caret;
    }

    // Runs one edit on the document and the same change on a string, then compares their letters
    // in order. The indexes and the copy of the block are taken first, because the edit changes
    // what they are computed from.
    void edit_text()
    {
        Caret& caret = selection_.active;
        std::u32string text = all_text(doc_);
        const std::size_t at = index_in_all_text(doc_, caret);
        const std::size_t anchor = index_in_all_text(doc_, selection_.anchor);
        const std::string word = new_word();
        const Node block(doc_.get(caret.node));
        const std::size_t block_start = index_in_all_text(doc_, {caret.node});
        const auto insert = [&](const std::string& typed) { text.insert(at, utf8_code_points(typed)); };

        const std::function<void()> edits[] = {
            [&] {
                insert_text(doc_, caret, word + " ");
                // The typed space is left out of the model, since letters() drops it on both
                // sides.
                insert(word);
            },
            [&] {
                insert_styled(doc_, caret, word, InlineKind::Link, "x");
                insert(word);
            },
            [&] {
                delete_selection(doc_, selection_);
                // The active end may come before the anchor, so the range is taken from the
                // smaller index to the larger.
                text.erase(std::min(at, anchor), std::max(at, anchor) - std::min(at, anchor));
            },
            [&] {
                delete_forward(doc_, caret);
                // At the end of the block there is no letter of its own to delete; joining the
                // next block to it leaves the letters as they were.
                if (at < block_start + own_text(block).size())
                    text.erase(at, 1);
            },
            [&] {
                // With an empty run just before the caret, a backward deletion is expected to take
                // no letter, even though the block has text further back.
                const bool stops_in_empty_span =
                    caret.offset == 0 && caret.span > 0 && block.spans[caret.span - 1].text.empty();
                delete_backward(doc_, caret);
                if (at > block_start && !stops_in_empty_span)
                    text.erase(at - 1, 1);
            },
            [&] {
                apply_style_to_selection(doc_, selection_,
                                         pick(2) == 0 ? InlineKind::Strong : InlineKind::Code);
            },
            [&] {
                // Searches for the letter after the caret, so that there is usually something to
                // replace. At the end of the text, or before an object or a space, it falls back
                // to the first letter, which may not occur.
                const char32_t letter = at < text.size() && text[at] != kObject && text[at] >= kFirstLetter
                                            ? text[at]
                                            : kFirstLetter;
                replace_all(doc_, utf8_encode(letter), word);
                text = utf8_code_points(replace_all(utf8_encode(text), utf8_encode(letter), word));
                // The replacement is not told of the caret, whose run or offset may no longer
                // exist afterwards.
                ensure_valid_caret(doc_, caret);
            },
        };
        const std::size_t choice = pick(std::size(edits));
        edits[choice]();
        EXPECT_EQ(letters(all_text(doc_)), letters(text)) << "text edit " << choice;
    }

    // Runs one structural command and checks that no letter was lost or doubled. Text that a
    // command adds is appended to the model wherever it landed, because the comparison ignores
    // order.
    void edit_structure()
    {
        Caret& caret = selection_.active;
        std::u32string text = all_text(doc_);
        constexpr NodeKind kInserted[] = {NodeKind::Paragraph, NodeKind::Heading,   NodeKind::Rule,
                                          NodeKind::Quote,     NodeKind::CodeBlock, NodeKind::Note};

        // Results are ignored: a command may decline its caret as long as the text is kept.
        // Targets are drawn freely, so a block may be told to move beside itself or its own
        // parent. Failures print the index into this list.
        const std::function<void()> edits[] = {
            [&] { split_block(doc_, caret); },
            [&] {
                const std::string paragraphs = join({new_word(), new_word()}, "\n\n");
                paste_plain_text(doc_, caret, paragraphs);
                text += utf8_code_points(paragraphs);
            },
            [&] {
                if (const std::optional<NodeId> copy = duplicate_block(doc_, caret.node))
                    for (const NodeId id : text_nodes(doc_, *copy))
                        text += own_text(doc_.get(id));
            },
            [&] { move_block_up(doc_, caret.node); },
            [&] { move_block_down(doc_, caret.node); },
            [&] { relocate_block(doc_, caret.node, random_caret().node, DropSide::Before); },
            [&] { relocate_block(doc_, caret.node, doc_.get(random_caret().node).parent, DropSide::After); },
            [&] { insert_sibling_after(doc_, caret, kInserted[pick(std::size(kInserted))]); },
            [&] { insert_table(doc_, caret); },
            [&] { insert_deflist(doc_, caret); },
            [&] { insert_columns(doc_, caret, 2); },
            [&] { indent_list_item(doc_, caret); },
            [&] { outdent_list_item(doc_, caret); },
            [&] { toggle_list(doc_, caret, ListType::Numbered); },
            [&] { toggle_task_item(doc_, caret); },
            [&] { set_heading_level(doc_, caret, static_cast<int>(pick(3))); },
            [&] { make_header(doc_, caret); },
            [&] { wrap_in_section(doc_, caret); },
            [&] { wrap_in_article(doc_, caret); },
            [&] { unwrap_sectioning(doc_, caret); },
            [&] { promote_section(doc_, caret); },
            [&] { demote_section(doc_, caret); },
            [&] { move_section_up(doc_, caret); },
            [&] { move_section_down(doc_, caret); },
            [&] { wrap_block_in_stretch(doc_, caret.node, "more"); },
            [&] { unwrap_stretch(doc_, caret.node); },
            [&] { insert_transclude(doc_, caret, "other.md"); },
            [&] { insert_image(doc_, caret, {"i.png"}); },
            [&] { insert_figure(doc_, caret, {"i.png"}, ""); },
            [&] { insert_biblio_entry(doc_, caret, "key"); },
        };
        const std::size_t choice = pick(std::size(edits));
        edits[choice]();
        EXPECT_EQ(sorted_letters(all_text(doc_)), sorted_letters(text)) << "structure edit " << choice;
    }

    std::mt19937 random_;
    // Never goes back, not even when an edit makes no use of the word drawn for it.
    char32_t next_letter_ = kFirstLetter;
    Document doc_ = read_outline(kStartingOutline).doc;
    Selection selection_;
    History history_;
    std::vector<State> earlier_;
};

TEST(RandomEditing, KeepsTheTreeTheCaretAndTheTextAndCanBeUndone)
{
    for (std::uint32_t seed = 0; seed < kSessions; ++seed) {
        Session session(seed);
        for (int step = 0; step < kEditsPerSession; ++step) {
            session.edit();
            // Stops at the first broken state, before another edit builds on it, and names the
            // seed and step that reach it.
            ASSERT_FALSE(HasFailure()) << "seed " << seed << ", step " << step;
        }
        session.undo_everything();
    }
}

}  // namespace
}  // namespace quorvel
