/*
 * Runs the commands that move, drop, duplicate, insert and indent blocks over small documents
 * written as outlines. Each case gives the outline before the command and the one expected after
 * it, with "|" for the caret; a case with a single outline is one that the command has to leave
 * alone. Commands that need more than a document and a caret are wrapped in lambdas, which take
 * the caret by reference where the command moves it. The level of a numbered item is its place in
 * its list, so many cases also show the items being renumbered.
 */
#include <gtest/gtest.h>

#include "document/links.h"
#include "edit_cases.h"
#include "editing/block_editing.h"
#include "editing/list_editing.h"
#include "editing/object_insertion.h"
#include "editing/table_editing.h"

namespace quorvel {
namespace {

auto inserting(NodeKind kind)
{
    // The kind is captured by value because the lambda outlives this call.
    return [=](Document& doc, Caret& caret) { return insert_sibling_after(doc, caret, kind); };
}

/// Drops the caret's block on the one labelled "t".
auto dropping(DropSide side)
{
    // The label is looked up when the case runs, as its document does not exist before. The result
    // is dereferenced unchecked, so each case needs a block labelled "t".
    return [=](Document& doc, Caret caret) {
        return relocate_block(doc, caret.node, jump_to_href(doc, "#t")->node, side);
    };
}

TEST(BlockEditing, MovingAnItemRenumbersItsList)
{
    // The item "b" goes from level 2 to 1 and "a" from 1 to 2, while the caret travels with its
    // text. The first block of a document has nowhere further up to go.
    expect_edits([](Document& doc, Caret caret) { return move_block_up(doc, caret.node); },
                 {{R"(ol(li[level=1]("a") li[level=2]("|b")))", R"(ol(li[level=1]("|b") li[level=2]("a")))"},
                  {R"(p("|a") hr)"}});
    expect_edits([](Document& doc, Caret caret) { return move_block_down(doc, caret.node); },
                 {{R"(p("|a") hr p("b"))", R"(hr p("|a") p("b"))"}, {R"(hr p("|a"))"}});
}

TEST(BlockEditing, ACellMovesWithItsRowAndEveryRowStaysAmongItsKind)
{
    // From a cell it is the row that moves. A header row does not go down among the body rows, and
    // a row stays where it is when one of its cells reaches into the next, as the rowspan of 2
    // does here.
    expect_edits([](Document& doc, Caret caret) { return move_block_down(doc, caret.node); },
                 {
                     {R"(table(tr(th("item") th("count")) tr(td("nut") td("|3")) tr(td("bolt") td("5"))))",
                      R"(table(tr(th("item") th("count")) tr(td("bolt") td("5")) tr(td("nut") td("|3"))))"},
                     {R"(table(tr(th("|item") th("count")) tr(td("nut") td("3"))))"},
                     {R"(table(tr(td[rowspan=2]("a") td("|b")) tr(td("c")) tr(td("d") td("e"))))"},
                 });
    // Where a cell holds several blocks, the caret's paragraph moves within the cell and the row
    // stays. A body row does not rise above the header row.
    expect_edits(
        [](Document& doc, Caret caret) { return move_block_up(doc, caret.node); },
        {
            {R"(table(tr(td("a")) tr(td(p("b") p("|c")))))", R"(table(tr(td("a")) tr(td(p("|c") p("b")))))"},
            {R"(table(tr(th("item")) tr(td("|nut"))))"},
        });
}

TEST(BlockEditing, ADroppedBlockBecomesWhatItsNewPlaceHolds)
{
    // A heading dropped on a list item turns into an item: it takes level 1, and the item it was
    // dropped on becomes level 2.
    expect_edits(dropping(DropSide::Before),
                 {
                     {R"(p("|a") hr p[label=t])", R"(hr p("|a") p[label=t])"},
                     {R"(h2("|a") ol(li[level=1 label=t]))", R"(ol(li[level=1]("|a") li[level=2 label=t]))"},
                 });
    // An item dropped beside a paragraph turns into a paragraph, its nested list follows as a
    // block of its own, and the list it leaves empty goes away. In a bulleted list a numbered item
    // loses its level. Refused are a drop into the block's own descendants, a paragraph dropped on
    // a cell and a cell dropped on a paragraph.
    expect_edits(dropping(DropSide::After),
                 {
                     {R"(p[label=t] hr p("|a"))", R"(p[label=t] p("|a") hr)"},
                     {R"(ol(li[level=1]("|a" ul(li("b")))) p[label=t])", R"(p[label=t] p("|a") ul(li("b")))"},
                     {R"(ol(li[level=1]("|a")) ul(li[label=t]))", R"(ul(li[label=t] li("|a")))"},
                     {R"(ul(li("|a" ul(li[label=t]))))"},
                     {R"(p("|a") table(tr(td[label=t])))"},
                     {R"(p[label=t] table(tr(td("|a"))))"},
                 });
}

TEST(BlockEditing, DuplicatesTheWholeThatABlockBelongsTo)
{
    // An item is copied by itself, but a cell brings its whole table and a caption its whole
    // figure, since neither can stand alone. The caret stays in the original.
    expect_edits(
        [](Document& doc, Caret caret) { return duplicate_block(doc, caret.node); },
        {
            {R"(ol(li[level=1]("|a")) hr)", R"(ol(li[level=1]("|a") li[level=2]("a")) hr)"},
            {R"(table(tr(td[colspan=2](em"|a"))))",
             R"(table(tr(td[colspan=2](em"|a"))) table(tr(td[colspan=2](em"a"))))"},
            {R"(figure(image caption("|a")))", R"(figure(image caption("|a")) figure(image caption("a")))"},
        });
}

TEST(BlockEditing, InsertsAfterTheBlockOrInsideTheCell)
{
    // A rule has no text for a caret, so an empty paragraph comes after it. Text that stood
    // directly in a cell is first wrapped in a paragraph, to be a block beside the new ones. A
    // caret on a list without items gives no place to insert.
    expect_edits(inserting(NodeKind::Rule),
                 {
                     {R"(p("a|") p("b"))", R"(p("a") hr p("|") p("b"))"},
                     {R"(table(tr(td("a|"))))", R"(table(tr(td(p("a") hr p("|")))))"},
                     {R"(ul(|))"},
                 });
    // The new list has no item to stand in, so the caret keeps its place between "a" and "b", now
    // inside the wrapping paragraph.
    expect_edits(inserting(NodeKind::List), {{R"(table(tr(td("a|b"))))", R"(table(tr(td(p("a|b") ul))))"}});
    // Within an item the paragraph goes right after the caret's own text, which puts it before a
    // nested list and not after it. With nested items it is the innermost one around the caret
    // that receives it.
    expect_edits(inserting(NodeKind::Paragraph),
                 {
                     {R"(ul(li("one|") li("two")))", R"(ul(li("one" p("|")) li("two")))"},
                     {R"(ul(li("one|" ul(li("a")))))", R"(ul(li("one" p("|") ul(li("a")))))"},
                     {R"(ul(li("one" ul(li("a|")))))", R"(ul(li("one" ul(li("a" p("|"))))))"},
                     {R"(ul(li("one" p("b|"))))", R"(ul(li("one" p("b") p("|"))))"},
                 });
    // After an item comes another item of the same list, numbered on. Anywhere else the item needs
    // a list to live in, so a bulleted one is made for it, inside the item or cell where the caret
    // stands.
    expect_edits(inserting(NodeKind::ListItem),
                 {
                     {R"(ol(li[level=1]("a|")))", R"(ol(li[level=1]("a") li[level=2]("|")))"},
                     {R"(p("a|") p("b"))", R"(p("a") ul(li("|")) p("b"))"},
                     {R"(ul(li("a" p("b|"))))", R"(ul(li("a" p("b") ul(li("|")))))"},
                     {R"(table(tr(td("a|"))))", R"(table(tr(td(p("a") ul(li("|"))))))"},
                 });
    // A figure, a definition list and a bibliography hold their own parts alone: what is added from within
    // follows them, where the formats read it as itself rather than as a caption, a term or an entry.
    expect_edits(
        inserting(NodeKind::Paragraph),
        {
            {R"(deflist(term("a") def("b|")) p("c"))", R"(deflist(term("a") def("b")) p("|") p("c"))"},
            {R"(figure(image[src=i] caption("a|")))", R"(figure(image[src=i] caption("a")) p("|"))"},
            {R"(aside(p("a|")))", R"(aside(p("a") p("|")))"},
            {R"(biblio(ref[label=k]("a|")))", R"(biblio(ref[label=k]("a")) p("|"))"},
        });
    // A term is one of the parts that a definition list holds, so unlike the paragraph above it
    // stays inside.
    expect_edits(inserting(NodeKind::Term),
                 {{R"(deflist(term("a") def("b|")))", R"(deflist(term("a") def("b") term("|")))"}});
    // The image follows the figure as a block of its own, and its address stands in for the
    // alternative text that was not given.
    expect_edits(
        [](Document& doc, Caret& caret) { return insert_image(doc, caret, {.address = "j"}).has_value(); },
        {{R"(figure(image[src=i] caption("a|")))",
          R"(figure(image[src=i] caption("a")) image[alt=j src=j] p("|"))"}});
    // An empty cell has no text to keep, so no paragraph is made before the list, unlike in the
    // cells above.
    expect_edits(insert_deflist,
                 {{R"(table(tr(td(|))))", R"(table(tr(td(deflist(term("|Term") def("Definition"))))))"}});
    // The caret skips the header row and lands in the first body cell.
    expect_edits(insert_table,
                 {{R"(p("a|"))", R"(p("a") table(tr(th("Header") th("Value")) tr(td("|") td(""))))"}});
    // A request for one column still gives two, with the caret in the first.
    expect_edits([](Document& doc, Caret& caret) { return insert_columns(doc, caret, 1); },
                 {{R"(p("a|"))", R"(p("a") columns(column(p("|")) column(p(""))))"}});
}

TEST(TableEditing, TabGoesThroughTheCellsAndStopsAtTheEnds)
{
    // The caret enters the next cell at its start, across the end of a row if need be. In the last
    // cell nothing happens, so no row is added, and neither does anything outside a table.
    expect_edits([](Document& doc, Caret& caret) { return table_move_cell(doc, caret, CellStep::Next); },
                 {{R"(table(tr(td("a|")) tr(td("b"))))", R"(table(tr(td("a")) tr(td("|b"))))"},
                  {R"(table(tr(td td("a|"))))"},
                  {R"(p("a|"))"}});
    expect_edits([](Document& doc, Caret& caret) { return table_move_cell(doc, caret, CellStep::Previous); },
                 {{R"(table(tr(td("a") td("b|"))))", R"(table(tr(td("|a") td("b"))))"},
                  {R"(table(tr(td("a|") td)))"}});
}

TEST(ListEditing, IndentsUnderThePreviousItemAndOutdentsAfterTheOuterOne)
{
    // The item "b" becomes level 1 of a new list of the same kind under "a", and "c" drops from
    // level 3 to 2. The folded "a" is opened, as the caret would otherwise be in hidden text. A
    // first item has no item before it to go under.
    expect_edits(indent_list_item,
                 {
                     {R"(ol(li[level=1 expanded=false]("a") li[level=2]("|b") li[level=3]("c")))",
                      R"(ol(li[level=1]("a" ol(li[level=1]("|b"))) li[level=2]("c")))"},
                     {R"(ul(li("|a") li("b")))"},
                 });
    // The item "c" stays behind in the inner list and goes from level 2 to 1, while "b" takes the
    // form of the outer list and so has no level. An inner list left empty is removed, and an item
    // of an outermost list stays.
    expect_edits(outdent_list_item, {
                                        {R"(ul(li("a" ol(li[level=1]("|b") li[level=2]("c")))))",
                                         R"(ul(li("a" ol(li[level=1]("c"))) li("|b")))"},
                                        {R"(ul(li("a" ul(li("|b")))))", R"(ul(li("a") li("|b")))"},
                                        {R"(ul(li("|a")))"},
                                    });
}

TEST(ListEditing, TogglingLeavesOneListWithTheItemsChildrenOrSwitchesItsKind)
{
    // In a numbered list the command takes the caret's item out, as a paragraph after the rest of
    // the list, even when the item came first. In a list of the other kind it switches the whole
    // list instead, keeps task labels, and touches just the innermost list. Code is left as it is.
    expect_edits(
        [](Document& doc, Caret caret) { return toggle_list(doc, caret, ListType::Numbered); },
        {
            {R"(h3("|a"))", R"(ol(li[level=1]("|a")))"},
            {R"(ol(li[level=1]("|a") li[level=2]("b")))", R"(ol(li[level=1]("b")) p("|a"))"},
            {R"(ol(li[level=1]("a" ol(li[level=1]("b") li[level=2]("|c")))))",
             R"(ol(li[level=1]("a" ol(li[level=1]("b")) p("|c"))))"},
            {R"(ul(li("a") li[label=task]("|b")))", R"(ol(li[level=1]("a") li[level=2 label=task]("|b")))"},
            {R"(ul(li("a" ul(li("|b")))))", R"(ul(li("a" ol(li[level=1]("|b")))))"},
            {R"(codeblock("|a"))"},
        });
    // The item "b" leaves its list, but its own nested list stays right after it, within the outer
    // item "a".
    expect_edits([](Document& doc, Caret caret) { return toggle_list(doc, caret, ListType::Bulleted); },
                 {
                     {R"(ol(li[level=1]("a") li[level=2]("|b")))", R"(ul(li("a") li("|b")))"},
                     {R"(ul(li("a" ul(li("|b" ul(li("c")))))) hr)", R"(ul(li("a" p("|b") ul(li("c")))) hr)"},
                 });
    // Repeated use goes round: a plain item becomes an open task, then a done one, then a plain
    // item again. A paragraph joins the round as an open task.
    expect_edits(toggle_task_item, {
                                       {R"(p("|a"))", R"(ul(li[label=task]("|a")))"},
                                       {R"(ul(li[label=task]("|a")))", R"(ul(li[label=task-done]("|a")))"},
                                       {R"(ul(li[label=task-done]("|a")))", R"(ul(li("|a")))"},
                                       {R"(ul(li("|a")))", R"(ul(li[label=task]("|a")))"},
                                   });
}

TEST(ObjectInsertion, PlacesObjectsAndMovesTheCaretToWhereTypingGoesOn)
{
    // The second outline has no caret, and there the image goes to the end of the document. The
    // paragraph after the image gives the caret a place for text.
    expect_edits([](Document& doc, Caret& caret) { return insert_image(doc, caret, {"i"}); },
                 {
                     {R"(p("a|") hr)", R"(p("a") image[alt=i src=i] p("|") hr)"},
                     {R"(ul(li("a")))", R"(ul(li("a")) image[alt=i src=i] p("|"))"},
                     {R"(table(tr(td("a|"))))", R"(table(tr(td(p("a") image[alt=i src=i] p("|")))))"},
                 });
    expect_edits(
        [](Document& doc, Caret& caret) {
            // With an empty caption the figure gets the placeholder text, and the caret stands at
            // its start.
            return insert_figure(doc, caret, {"i", "t"}, "");
        },
        {{R"(p("a|"))", R"(p("a") figure(image[alt=t src=i] caption("|Caption")))"}});
    // The caret goes into the inserted block itself, so no paragraph is added after it.
    expect_edits(
        [](Document& doc, Caret& caret) { return insert_transclude(doc, caret, "#s"); },
        {{R"(p("a|") hr)", R"(p("a") include[src=#s]("|") hr)"}, {R"(hr)", R"(hr include[src=#s]("|"))"}});
    // The first bibliography already there is used even though it stands before the caret;
    // otherwise one is made after the caret's block. An empty key becomes "key".
    expect_edits([](Document& doc, Caret& caret) { return insert_biblio_entry(doc, caret, ""); },
                 {
                     {R"(p("a|") hr)", R"(p("a") biblio(ref[label=key]("|Reference text")) hr)"},
                     {R"(biblio(ref) p("a|"))", R"(biblio(ref ref[label=key]("|Reference text")) p("a"))"},
                 });
}

TEST(ObjectInsertion, AnEntryNeverGoesIntoABibliographyThatWasDeleted)
{
    auto [doc, selection] = read_outline(R"(biblio p("a|"))");
    // This takes the bibliography out of the tree. An entry added to it would not appear in the
    // outline, so a new one has to be made after the paragraph.
    doc.detach(doc.get(doc.root).children.front());
    insert_biblio_entry(doc, selection.active, "k");
    EXPECT_EQ(document_outline(doc), R"(p("a") biblio(ref[label=k]("Reference text")))");
}

}  // namespace
}  // namespace quorvel
