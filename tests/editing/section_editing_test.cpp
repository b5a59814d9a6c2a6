/*
 * Checks the commands that make headings, wrap and unwrap sections, move them and fold blocks,
 * mostly as pairs of outlines before and after one edit. The bar in an outline marks the caret. A
 * case with a single outline has no change to expect, such as asking for level 0 in a paragraph.
 * The last test calls its command directly, because it also checks the returned node and a second
 * call.
 */
#include <optional>

#include <gtest/gtest.h>

#include "edit_cases.h"
#include "editing/section_editing.h"

namespace quorvel {
namespace {

// Fixes the level in a copy, so the result can be passed as a command that takes just a document
// and a caret.
auto setting_level(int level)
{
    return [=](Document& doc, Caret caret) { return set_heading_level(doc, caret, level); };
}

TEST(SectionEditing, TurnsTextIntoHeadingsAndBack)
{
    // A level above the range is brought down to 6, and a note becomes a heading as a paragraph
    // does.
    expect_edits(setting_level(9), {{R"(p("|a"))", R"(h[level=6]("|a"))"},
                                    {R"(note[src=tip]("|a"))", R"(h[level=6]("|a"))"},
                                    {R"(codeblock("|a"))"}});
    expect_edits(setting_level(0),
                 {{R"(quote("|a"))", R"(p("|a"))"}, {R"(h2("|a"))", R"(p("|a"))"}, {R"(p("|a"))"}});
    // The item loses its task label with its place in the list, its sublist moves up beside the
    // new heading, and the item after it is renumbered from 2 to 1.
    expect_edits(make_header, {{R"(ol(li[level=1 label=task]("|a" ul(li("b"))) li[level=2]("c")))",
                                R"(ol(h("|a") ul(li("b")) li[level=1]("c")))"}});
}

TEST(SectionEditing, WrapsUpToTheNextTopicAndUnwraps)
{
    // The section starts at the caret's block and ends before the rule. In the article case below,
    // the next heading ends it.
    expect_edits(wrap_in_section, {
                                      {R"(p h("|a") p("b") hr p)", R"(p section(h("|a") p("b")) hr p)"},
                                      {R"(section(| p))"},
                                      {R"(table(tr(td("|a"))))"},
                                  });
    expect_edits(wrap_in_article, {{R"(p("|a") h("b"))", R"(article(p("|a")) h("b"))"}});
    expect_edits(unwrap_sectioning,
                 {{R"(hr section(h("a") p("|b")) p)", R"(hr h("a") p("|b") p)"}, {R"(p("|a"))"}});
}

TEST(SectionEditing, MovesSectionsAndAdjustsTheirHeadings)
{
    // The inner section moves out to just after its parent and its heading goes from level 3 to 2.
    // The parent stays, even when that leaves it empty.
    expect_edits(
        promote_section,
        {
            {R"(section(section(h[level=3]("|a")) p) hr)", R"(section(p) section(h[level=2]("|a")) hr)"},
            {R"(article(section(h("|a"))))", R"(article section(h[level=1]("|a")))"},
            {R"(section(h("|a")))"},
        });
    // The section becomes the last child of an earlier sibling section, found here past a rule. A
    // section that comes after it cannot take it in.
    expect_edits(demote_section,
                 {
                     {R"(section(p) hr section(h("|a")))", R"(section(p section(h[level=2]("|a"))) hr)"},
                     {R"(hr section(h("|a")) section)"},
                 });
    expect_edits(move_section_up, {{R"(hr section(p("|a")))", R"(section(p("|a")) hr)"}, {R"(hr p("|a"))"}});
    expect_edits(move_section_down, {{R"(section(p("|a")) hr)", R"(hr section(p("|a")))"}});
}

TEST(SectionEditing, FoldsABlockBehindItsOpeningWords)
{
    // An empty summary is made from the block's text. The long text has 48 characters but 49
    // bytes, as "é" takes two; the summary keeps the 47 before it and adds "…".
    expect_edits([](Document& doc, Caret caret) { return wrap_block_in_stretch(doc, caret.node, ""); },
                 {
                     {R"(p(|))", R"(stretch[expanded=false summary=…](p("|")))"},
                     {R"(p("|0123456789012345678901234567890123456789abcdefgé"))",
                      R"(stretch[expanded=false summary=0123456789012345678901234567890123456789abcdefg…])"
                      R"((p("|0123456789012345678901234567890123456789abcdefgé")))"},
                     {R"(table(tr(td("|a"))))"},
                 });
}

TEST(SectionEditing, UnwrappingAStretchKeepsBothOfItsForms)
{
    auto [doc, selection] = read_outline(R"(stretch(summary(p("a") p("b")) p("|c")) hr)");
    const std::optional<NodeId> first = unwrap_stretch(doc, selection.active.node);
    EXPECT_EQ(document_outline(doc), R"(p("a") p("b") p("c") hr)");
    // The answer is the first block set free, here one from the summary. The caret's block is
    // still there, but no stretch holds it now, so a second call declines.
    EXPECT_EQ(first, doc.get(doc.root).children.front());
    EXPECT_FALSE(unwrap_stretch(doc, selection.active.node));
}

}  // namespace
}  // namespace quorvel
