/*
 * Lays out small documents and checks where their boxes and glyphs land and which text is shown. A
 * test builds a tree node by node under `root`, sets what it needs in `engine` and `request`, and
 * calls lay_out(); from then on `result` and the helpers that read it describe that layout until
 * the next one. Nodes and request settings stay in place within a test, so a second layout sees
 * the earlier ones too. Where fixed numbers would not reach, the answer is worked out a second way
 * and the two are compared. Documents read from other files outlive a single layout, until
 * clear_external_doc_cache() drops them.
 */
#include <array>
#include <chrono>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <unordered_set>
#include <vector>

#include <fmt/format.h>
#include <sys/stat.h>

#include "document/anchor_index.h"
#include "document/kinds.h"
#include "document/text_queries.h"
#include "engine_fixture.h"
#include "foundation/sexpr.h"
#include "import/format_choice.h"
#include "layout/handles.h"
#include "layout/height_hints.h"
#include "layout/included_documents.h"
#include "layout/page_chrome.h"
#include "markup/sexpr_document.h"
#include "support/hanging_files.h"
#include "support/temp_dir.h"

namespace quorvel {
namespace {

using enum NodeKind;
using testing::EndsWith;

class Blocks : public EngineFixture {
protected:
    // Hangs a transclusion directly under the root and answers its id, which most callers put into
    // `request.cut` so that the layout narrows to this one and earlier includes stay out of the
    // expected text.
    NodeId add_include(std::string src)
    {
        const NodeId id = add(root, Include);
        doc.edit(id).set_src(std::move(src));
        return id;
    }
};

TEST_F(Blocks, StandInATextColumnBetweenTheMargins)
{
    engine.settings = {};
    // The column starts at 32 and is still 40 wide, which ends at 72 and so beyond the width of
    // 60: a very narrow view gives up its right margin before the column shrinks further.
    EXPECT_EQ(engine.text_column(60).x, 32);
    EXPECT_EQ(engine.text_column(60).width, 40);
    engine.settings.measure_chars = 26;
    // The alphabet has 26 letters, the same number as the measure, so its measured width is the
    // expected column width. In a view of 1000 the column's middle stands at 500.
    const auto column = engine.text_column(1000);
    EXPECT_FLOAT_EQ(column.width, font().measure("abcdefghijklmnopqrstuvwxyz"));
    EXPECT_FLOAT_EQ(column.x + column.width / 2, 500);

    const NodeId rule = add(root, Rule);
    EXPECT_EQ(lay_out(1000).height, 24 + 22 + 24 + 24);
    EXPECT_EQ(box(rule).x, column.x);
    // A document in which no root was ever made has no height at all, not even the margins counted
    // above.
    EXPECT_EQ(engine.layout({}, request).height, 0);
}

// Descent has to be bounded by a count, since nesting comes from the document and can be far
// deeper than the call stack allows. Of the 100,000 quotes only the outermost levels get a box; a
// change to that bound changes the 255 below.
TEST_F(Blocks, StopDescendingBeforeTheStackOverflows)
{
    NodeId parent = root;
    for (int depth = 0; depth < 100'000; ++depth)
        parent = add(parent, Quote);
    EXPECT_EQ(lay_out().boxes.size(), 255u);
}

TEST_F(Blocks, CarryAStyleVariantToAllInsideThemAndNoFurther)
{
    DocStyle style = builtin_style();
    style.variants["wide"].push_back({.forms = sexpr_parse_all("(role paragraph (space-after 50))")});
    engine.set_style(&style);
    const NodeId column = add(add(root, Columns), NodeKind::Column);
    doc.edit(column).set_style("wide");
    // Both paragraphs hold the same letter, so their boxes can differ in height only by the space
    // after them: 50 from the variant against 14 from the built-in style, a difference of 36.
    const NodeId inside = add(column, Paragraph, "a");
    const NodeId after = add(root, Paragraph, "a");
    doc.edit(after).set_style("unknown");
    lay_out();
    EXPECT_FLOAT_EQ(box(inside).h - box(after).h, 50 - 14);
    // `node_styles` holds places in `result.styles` counted from one, hence the subtraction. The
    // variant was set on the column, yet the paragraph inside has an entry of its own, while a
    // node naming a variant that the style lacks has none.
    EXPECT_EQ(result.styles.at(result.node_styles.at(inside) - 1).of(BlockRole::Paragraph).space_after.value,
              50);
    EXPECT_FALSE(result.node_styles.contains(after));
}

TEST_F(Blocks, SectionsKeepDocumentOrderFoldToHeadingsAndNarrowToACut)
{
    add(root, Paragraph, "top");
    const NodeId outer = add(root, Section);
    add(outer, Heading, "A");
    const NodeId text = add(outer, Paragraph, "text");
    add(outer, Heading, "B");
    const NodeId inner = add(outer, Section);
    add(inner, Paragraph, "inner");
    add(add(root, Section), Heading, "C");
    lay_out();
    EXPECT_EQ(shown(), "top|A|text|B|inner|C");

    // A cut at the inner section still shows the headings of the section around it, A and B, but
    // not that section's text. A cut at a paragraph shows the paragraph alone.
    for (const auto& [cut, expected] : {std::pair{inner, "A|B|inner"}, {text, "text"}}) {
        request.cut = cut;
        lay_out();
        EXPECT_EQ(shown(), expected);
    }
    const std::unordered_set folded{outer};
    // Assigning a whole request also drops the cut left by the loop, which would otherwise still
    // narrow this layout. Folding the outer section hides its text and its inner section and
    // leaves both of its headings.
    request = {.folded_sections = &folded};
    lay_out();
    EXPECT_EQ(shown(), "top|A|B|C");
}

TEST_F(Blocks, ArticlesAreSheetsOnADesk)
{
    DocStyle style = builtin_style();
    style.margin_background = {1, 2, 3, 255};
    style.of(BlockRole::Article).space_before = style.of(BlockRole::Article).space_after = {20};
    engine.set_style(&style);
    engine.settings.margin_y = 10;
    add(root, Article);
    lay_out();
    EXPECT_EQ(result.page_width, 600 + 24);
    ASSERT_EQ(result.page_gaps.size(), 2u);
    // One article has a gap on either side. The first is the margin of 10 and the space before of
    // 20, together 30; the last runs on past the end of the page, so that the desk fills whatever
    // the view shows below it.
    EXPECT_EQ(result.page_gaps[0].y, 0);
    EXPECT_EQ(result.page_gaps[0].h, 30);
    EXPECT_GT(result.page_gaps[1].h, result.height);
}

TEST_F(Blocks, NumberedHeadingsBelowTheSecondLevelTakeTheRegularFontAndHeaderLinesNever)
{
    // A header line keeps the heading role's font at any level and depth, a keyword before it or not.
    struct Case {
        // One heading to try: its own level, the number of sections wrapped around it, and the
        // font expected. Only the level of a numbered heading matters: level 2 inside three
        // sections keeps the heading font, level 3 inside none does not.
        NodeKind kind;
        int level;
        int sections;
        FontRole font;
    };
    for (const auto& [kind, level, sections, font] :
         {Case{NumberedHeading, 1, 0, FontRole::heading}, Case{NumberedHeading, 2, 3, FontRole::heading},
          Case{NumberedHeading, 3, 0, FontRole::regular}, Case{NumberedHeading, 6, 1, FontRole::regular},
          Case{Heading, 1, 0, FontRole::heading}, Case{Heading, 3, 0, FontRole::heading},
          Case{Heading, 6, 1, FontRole::heading}, Case{Heading, 0, 4, FontRole::heading}}) {
        NodeId parent = root;
        for (int i = 0; i < sections; ++i)
            parent = add(parent, Section);
        const NodeId heading = add(parent, kind, "A");
        doc.edit(heading).level = level;
        // The cases of level 6 also carry a keyword. The font is read from the heading's last
        // glyph, which is its letter A, so a keyword in front cannot stand in for the text.
        doc.edit(heading).set_src(level == 6 ? "TODO" : "");
        lay_out();
        EXPECT_EQ(glyphs(heading).back().role, font) << block_tag(kind) << level << " in " << sections;
    }
}

// Keywords, tags and the "by" of an author are drawn but belong to no node, so asking for one
// node's glyphs leaves them out and a caret cannot be placed in them.
TEST_F(Blocks, WordsAddedToHeadingsAndRecordsAreNoPlaceForACaret)
{
    const NodeId heading = add(root, Heading, "Plan");
    doc.edit(heading).set_src("NEXT");
    doc.edit(heading).set_tags("a:b");
    const NodeId record = add(root, Metadata, " ");
    doc.append_text(record, "Ada").set_rel("author");
    lay_out();
    EXPECT_EQ(shown(), "NEXT Plan  :a:b:|by Ada");
    EXPECT_EQ(shown(heading), "Plan");
    EXPECT_EQ(glyphs(heading)[0].span, 0u);
    EXPECT_EQ(shown(record), "Ada");
    // The record's first span is a lone space that is not shown. The first visible glyph must
    // still name span 1, where "Ada" really is, or an edit at that glyph would land in the wrong
    // run.
    EXPECT_EQ(glyphs(record)[0].span, 1u);
    EXPECT_NEAR(box(record).y, 10 + 1.5 * font(FontRole::heading).height(), 0.01);
}

TEST_F(Blocks, ItemsDefinitionsQuotesAndNotesShowTheirChildBlocks)
{
    for (NodeKind kind : {ListItem, Def, Quote, Note}) {
        const NodeId owner = add(root, kind, "text");
        const NodeId child = add(owner, Paragraph, "more");
        lay_out();
        EXPECT_EQ(text_left(child), text_left(owner));
        EXPECT_GT(glyphs(child)[0].y, glyphs(owner)[0].y);
        // The owner's box has to enclose its child blocks, not just its own line of text; what
        // follows the owner would otherwise be laid over them.
        EXPECT_LE(bottom(child), bottom(owner));
    }
}

TEST_F(Blocks, TermsStandInBoldOverTheirDefinitionsIndentedLevelByLevel)
{
    const NodeId outer = add(root, DefList);
    const NodeId term = add(outer, Term, "Chapter");
    const NodeId def = add(outer, Def);
    const NodeId inner = add(def, DefList);
    const NodeId inner_term = add(inner, Term, "Section");
    const NodeId inner_def = add(inner, Def, "What it holds");
    lay_out();
    for (const NodeId id : {term, inner_term})
        EXPECT_EQ(glyphs(id).at(0).role, FontRole::bold);
    EXPECT_EQ(glyphs(inner_def).at(0).role, FontRole::regular);
    // Each definition indents what it holds by 20, also when it has no text of its own. The inner
    // term therefore stands 20 to the right of the outer one, and the inner definition 40.
    EXPECT_FLOAT_EQ(text_left(inner_term), text_left(term) + 20);
    EXPECT_FLOAT_EQ(text_left(inner_def), text_left(inner_term) + 20);
    EXPECT_GT(glyphs(inner_term)[0].y, glyphs(term)[0].y);
}

TEST_F(Blocks, ListMarkersShareOneWidthAndBelongToNoNode)
{
    const NodeId list = add(root, List);
    std::vector<NodeId> items;
    for (int number : {9, 1000, 3}) {
        items.push_back(add(list, ListItem, "x"));
        doc.edit(items.back()).level = number;
    }
    // This item also has the number 3, but a task box takes the place of its number, so the
    // markers read 9, 1000 and an open box.
    doc.edit(items[2]).set_label(kOpenTask);
    lay_out();
    EXPECT_EQ(shown(kNoNode), "9.|1000.|☐");
    EXPECT_EQ(text_left(items[0]), text_left(items[1]));
    // The widest number decides for the whole list: 1000 has four digits, so every text starts
    // where four digits, a stop and a space end, the text of item 9 included.
    EXPECT_NEAR(text_left(items[0]), font().measure("0000. "), 1);
}

TEST_F(Blocks, ListMarkersKeptWithTheViewAreThoseWorkedOutAfreshAfterSeededEdits)
{
    // A view keeps each list's marker width from one layout to the next; a layout that keeps nothing works
    // it out over every item. Edits reach the items that give a list its width, and those that do not.
    HeightHints hints;
    // A fixed seed makes the run of edits the same each time, so the step named in a failure can
    // be reached again.
    std::mt19937 random(86);
    // Answers an index from 0 to count - 1, both ends included. The count must not be zero, as
    // count - 1 would then wrap round to the largest value of its type; edits that filter their
    // candidates test for none first.
    const auto pick = [&](std::size_t count) {
        return std::uniform_int_distribution<std::size_t>(0, count - 1)(random);
    };
    std::vector<NodeId> lists;
    // Two lists long enough to be kept, and a short one, which is read whole at each layout.
    for (const int count : {64, 64, 8}) {
        lists.push_back(add(root, List));
        for (int item = 0; item < count; ++item)
            add(lists.back(), ListItem, "item");
    }
    // Answers a copy of the child ids, so that an edit may detach or insert items while it walks
    // over them.
    const auto items_of = [&](NodeId list) {
        std::vector<NodeId> items;
        for (NodeId id : doc.get(list).children)
            items.push_back(id);
        return items;
    };
    // Draws over the items of the three lists together, so longer lists are hit more often. Items
    // of nested lists are never drawn, which keeps nesting one level deep.
    const auto any_item = [&] {
        std::vector<NodeId> all;
        for (NodeId list : lists)
            std::ranges::copy(items_of(list), std::back_inserter(all));
        return all.at(pick(all.size()));
    };
    const auto any_list = [&] { return lists.at(pick(lists.size())); };
    const auto new_item = [&](NodeId list) {
        const NodeId item = doc.create(ListItem);
        doc.append_text(item, "new");
        doc.edit(item).level = pick(3) == 0 ? static_cast<int>(pick(2000)) : 0;
        // The place is drawn from one more than the number of children, so the new item can also
        // go to the very end.
        EXPECT_TRUE(doc.insert_child(list, pick(doc.get(list).children.size() + 1), item));
    };
    // Each edit comes with the name that a failure prints. For "a number", three draws in four lie
    // between -1 and 8 and the rest between -1 and 1198, so markers move between one and four
    // digits, and levels that stand for no number are tried too.
    const std::vector<std::pair<const char*, std::function<void()>>> edits = {
        {"a letter", [&] { doc.edit(any_item()).spans.front().text.append("x"); }},
        {"a number",
         [&] { doc.edit(any_item()).level = static_cast<int>(pick(4) == 0 ? pick(1200) : pick(10)) - 1; }},
        {"the largest number lowered",
         [&] {
             const std::vector<NodeId> items = items_of(any_list());
             // The largest number is the one that can hold the list's markers wide. Lowering it to
             // 9 or less must let the width shrink to what the next largest needs, which a kept
             // width that only ever grew would miss.
             const NodeId largest =
                 *std::ranges::max_element(items, {}, [&](NodeId item) { return doc.get(item).level; });
             doc.edit(largest).level = static_cast<int>(pick(10));
         }},
        {"a number or task taken from an item that has one",
         [&] {
             std::vector<NodeId> items = items_of(any_list());
             // What is left are the items with a number above zero or a task. There may be none,
             // and then this step lays the document out again unchanged.
             std::erase_if(items, [&](NodeId item) {
                 return doc.get(item).level <= 0 && doc.get(item).label().empty();
             });
             if (!items.empty()) {
                 const NodeId item = items.at(pick(items.size()));
                 doc.edit(item).level = 0;
                 doc.edit(item).set_label("");
             }
         }},

        {"a task", [&] { doc.edit(any_item()).set_label(pick(2) == 0 ? kOpenTask : kDoneTask); }},
        {"a task taken away", [&] { doc.edit(any_item()).set_label(""); }},
        {"an item added", [&] { new_item(any_list()); }},
        {"an item removed",
         [&] {
             // A list down to its last item is left alone, so this edit never empties one.
             if (const NodeId list = any_list(); doc.get(list).children.size() > 1)
                 doc.detach(items_of(list).at(pick(doc.get(list).children.size())));
         }},
        {"an item moved to another list",
         [&] {
             const NodeId item = any_item();
             doc.detach(item);
             // The list is drawn afresh and may be the one the item came from; the item then moves
             // to its front.
             EXPECT_TRUE(doc.insert_child(any_list(), 0, item));
         }},
        {"a nested list added",
         [&] {
             const NodeId nested = add(any_item(), List);
             add(nested, ListItem, "inner");
         }},
        {"a nested list emptied",
         [&] {
             // Nested lists are made with one item and filled again only when empty, so detaching
             // the front item empties the list. The return stops after the first one found.
             for (NodeId item : items_of(any_list()))
                 for (NodeId child : doc.get(item).children)
                     if (doc.get(child).kind == List && !doc.get(child).children.empty()) {
                         doc.detach(doc.get(child).children.front());
                         return;
                     }
         }},
        {"every nested list of a list emptied",
         [&] {
             // Unlike the edit before it, this one goes through every item, so that all the nested
             // lists under one list end up empty in a single step.
             for (NodeId item : items_of(any_list()))
                 for (NodeId child : doc.get(item).children)
                     while (doc.get(child).kind == List && !doc.get(child).children.empty())
                         doc.detach(doc.get(child).children.front());
         }},
        {"an emptied nested list filled again",
         [&] {
             for (NodeId item : items_of(any_list()))
                 for (NodeId child : doc.get(item).children)
                     if (doc.get(child).kind == List && doc.get(child).children.empty()) {
                         // Fills the first nested list that an earlier edit emptied; when there is
                         // none, the step changes nothing.
                         add(child, ListItem, "again");
                         return;
                     }
         }},
    };
    // Fold markers are boxes of their own in the result, so comparing glyphs would not cover the
    // area that answers to a click. Node, left, top and width are compared.
    const auto markers = [&](const LayoutResult& layout) {
        std::vector<std::tuple<NodeId, double, double, double>> all;
        for (const LayoutBox& marker : layout.fold_markers)
            all.emplace_back(marker.node, marker.x, marker.y, marker.w);
        return all;
    };
    const auto fields = [&](const LayoutResult& layout) {
        // The call inside decltype is never run; it only names the type, so a layout without
        // glyphs is no trouble here.
        std::vector<decltype(glyph_fields(layout, layout.glyphs.front()))> all;
        for (const PositionedGlyph& glyph : layout.glyphs)
            all.push_back(glyph_fields(layout, glyph));
        return all;
    };
    request.width = 600;
    for (int step = 0; step < 400; ++step) {
        const auto& [name, edit] = edits[pick(edits.size())];
        edit();
        // The same hints serve all 400 steps, so whatever one layout keeps has to stay right after
        // the next edit. The second layout gets no hints and works everything out from the
        // document, which makes it the measure for the first. Leaving the pointer null also means
        // the request never outlives what it points to.
        request.height_hints = &hints;
        const LayoutResult kept = engine.layout(doc, request);
        request.height_hints = nullptr;
        const LayoutResult afresh = engine.layout(doc, request);
        ASSERT_EQ(fields(kept), fields(afresh)) << name << " at step " << step;
        ASSERT_EQ(markers(kept), markers(afresh)) << name << " at step " << step;
    }
}

// A hundred lists with an item each make 200 levels, which is below the bound on descent, so the
// text has to appear. What gives way is the indent: however deep the item, its text must stay
// between 0 and 600.
TEST_F(Blocks, ItemsNestedDeeperThanTheColumnIsWideStillShowTheirText)
{
    NodeId parent = root;
    for (int depth = 0; depth < 100; ++depth)
        parent = add(add(parent, List), ListItem);
    const NodeId innermost = add(parent, Paragraph, "the innermost item");
    lay_out(600);
    ASSERT_EQ(shown(innermost), "the innermost item");
    EXPECT_GE(text_left(innermost), 0);
    EXPECT_LE(text_right(innermost), 600);
    // Under its item's marker, not over it.
    EXPECT_GE(glyphs(innermost).front().y, box(doc.get(innermost).parent).y + font().height());
}

// Read from the format whose reader keeps the deepest nesting, so that depths past what it keeps are tried
// too.
/// A nest of `depth` sections around one text, each with a heading of its own or none; answers the text's
/// node.
NodeId nest_sections(Document& doc, int depth, bool headed)
{
    // Builds the nest as source text. For a depth of 2 with headings that is (section (h "Level")
    // (section (h "Level") (p "the innermost text"))), with one closing bracket for each level.
    std::string text;
    for (int level = 0; level < depth; ++level)
        text += headed ? "(section (h \"Level\") " : "(section ";
    text += "(p \"the innermost text\")" + std::string(depth, ')');
    // The parsed document replaces the fixture's, so ids taken before this call no longer mean
    // anything.
    doc = parse_sexpr(text);
    NodeId innermost = kNoNode;
    // Goes through all ids given so far, asking whether each still exists, and keeps the last
    // paragraph. Without any paragraph the answer stays kNoNode, which the caller checks before it
    // lays out.
    for (NodeId id = 1; id < doc.next_id(); ++id)
        if (doc.has(id) && doc.get(id).kind == NodeKind::Paragraph)
            innermost = id;
    return innermost;
}

TEST_F(Blocks, SectionsNestedDeeperThanTheColumnIsWideStillShowTheirText)
{
    for (const bool headed : {true, false}) {
        double first_left = 0;
        double first_top = 0;
        double first_height = 0;
        // Past what the reader keeps, the deepest headings and texts run together in one paragraph.
        const int deepest = headed ? 190 : 250;
        for (int depth = 1; depth <= deepest; ++depth) {
            const NodeId innermost = nest_sections(doc, depth, headed);
            ASSERT_NE(innermost, kNoNode) << depth;
            lay_out(600);
            ASSERT_EQ(shown(innermost), "the innermost text") << depth << headed;
            EXPECT_GE(text_left(innermost), 0) << depth << headed;
            EXPECT_LE(text_right(innermost), 600) << depth << headed;
            // Headings take up room at every level, so the place of the text grows with the depth
            // and only its left and right limits can be asked of these nests.
            if (headed)
                continue;
            // Sections that only hold the next one add no space or indent of their own: the text stands on
            // the first screen where one section would put it, however deep the nest. The outermost list is
            // the document.
            if (depth <= 2) {
                // Depths 1 and 2 both set these values, so there the checks below compare the text
                // with itself. From depth 3 on they compare with depth 2, which is one section
                // inside the document.
                first_left = text_left(innermost);
                first_top = glyphs(innermost).front().y;
                first_height = result.height;
            }
            EXPECT_DOUBLE_EQ(text_left(innermost), first_left) << depth;
            EXPECT_DOUBLE_EQ(glyphs(innermost).front().y, first_top) << depth;
            EXPECT_DOUBLE_EQ(result.height, first_height) << depth;
        }
    }
}

TEST_F(Blocks, AFoldedItemCountsWhatItHides)
{
    const NodeId item = add(add(root, List), ListItem, "x");
    const NodeId nested = add(item, List);
    add(nested, ListItem, "a");
    add(nested, ListItem, "b");
    lay_out();
    EXPECT_EQ(shown(), "▾x|•a|•b");
    // The marker before an item that has a nested list is itself the handle for folding it.
    EXPECT_EQ(hit_test_fold(result, 0, -100, 100), item);
    EXPECT_FALSE(hit_test_fold(result, 28, 0, 0));

    const FoldMap folds{{item, true}};
    request.folds = &folds;
    doc.edit(item).level = 1;
    lay_out();
    // A numbered item keeps its number beside the fold marker. The count of hidden items is added
    // after the text and unfolds the item when hit, as the next check shows, while a point within
    // the item's own text does not.
    EXPECT_EQ(shown(), "1.▸x … 2 items");
    EXPECT_EQ(hit_test_fold(result, result.glyphs.back().x, 5, 0), item);
    EXPECT_FALSE(hit_test_fold(result, glyphs(item)[0].x + 2, 5, 0));
}

TEST_F(Blocks, LongPlainListsOfWebContentGoIntoColumns)
{
    const NodeId list = add(root, List);
    for (int count = 0; count < 13; ++count)
        add(list, ListItem, "x");
    const auto column_tops = [&](double width) {
        lay_out(width);
        std::vector<NodeId> tops;
        for (const LayoutBox& item : result.boxes) {
            if (item.y == 0)
                tops.push_back(item.node - list);
        }
        return tops;
    };
    EXPECT_THAT(column_tops(900), testing::ElementsAre(1));
    request.web_content = true;
    // The 13 items fill the columns in order, the earlier ones taking the extra item: at 900 they
    // split into 5, 4 and 4, which start at items 1, 6 and 10; at 600 into 7 and 6, which start at
    // 1 and 8.
    EXPECT_THAT(column_tops(900), testing::ElementsAre(1, 6, 10));
    EXPECT_THAT(column_tops(600), testing::ElementsAre(1, 8));
    // One task among the items is enough to put the whole list back into a single column, even in
    // web content.
    doc.edit(list + 1).set_label(kOpenTask);
    EXPECT_THAT(column_tops(900), testing::ElementsAre(1));
}

TEST_F(Blocks, StretchesShowOneFormWithACueToTheOther)
{
    const NodeId stretch = add(root, Stretch);
    add(stretch, Paragraph, "long");
    const auto shown_when = [&](bool expanded) {
        doc.edit(stretch).expanded = expanded;
        lay_out();
        return shown();
    };
    EXPECT_EQ(shown_when(true), "long");
    EXPECT_EQ(shown_when(false), "▸ …");
    // Up to here the stretch had no short form, so it showed no cue when open and a bare ellipsis
    // when closed. With a summary, the open form has a cue above and below the text, and the
    // closed form shows the summary followed by a cue.
    add(add(stretch, Summary), Paragraph, "short");
    EXPECT_EQ(shown_when(true), "▴ Summary|long|▴ Summary");
    EXPECT_EQ(shown_when(false), "short ▸ Full Text");
    EXPECT_EQ(hit_test_fold(result, result.glyphs.back().x, 5, 0), stretch);
}

TEST_F(Blocks, PlainLinesInSeveralCodeBlocksShareOneBackground)
{
    add(root, CodeBlock, "a");
    add(root, CodeBlock, "b");
    EXPECT_EQ(lay_out().code_boxes.size(), 2u);
    doc.plain_lines = true;
    ASSERT_EQ(lay_out().code_boxes.size(), 1u);
    // The one background reaches below the top of the last glyph, so it covers the second block as
    // well and is not just the first block's box left over.
    EXPECT_GT(result.code_boxes[0].h, result.glyphs.back().y);
}

TEST_F(Blocks, AnExcerptKeepsItsPlaceInTheSource)
{
    const NodeId source = add(root, Paragraph, "dropped");
    doc.append_text(source, repeated("é", 50) + "!needle" + repeated("z", 50));
    doc.edit(source).set_label("here");
    const NodeId include = add_include("#here");
    doc.edit(include).set_summary("needle");
    request.cut = include;
    lay_out(2000);
    // The excerpt keeps text on both sides of the word and leaves out the span "dropped". The
    // ellipses mark the cuts and belong to no node, so they take no place among the source's
    // glyphs.
    EXPECT_EQ(shown(), "↗ #here|…" + repeated("é", 20) + "!needle" + repeated("z", 40) + "…");
    EXPECT_EQ(shown(kNoNode), "↗ #here|……");
    EXPECT_EQ(glyphs(source)[21].code_point, U'n');
    EXPECT_EQ(glyphs(source)[21].span, 1u);
    // Before the "n" the excerpt shows 20 é and the "!", hence glyph 21; the source span has 50 é
    // and the "!", hence offset 51. Offsets count characters: in UTF-8 bytes it would be 101, as
    // each é takes two.
    EXPECT_EQ(glyphs(source)[21].offset, 51u);
}

// A transclusion of this document finds its source through the view's kept index as the walk through the
// document finds it, while the blocks it may name are made, renamed, retitled, turned into headings and
// taken out, and while earlier states come back as undo brings them.
TEST_F(Blocks, ATransclusionShowsWhatTheWalkFindsAfterEveryEdit)
{
    // The words overlap on purpose of the search: some differ in case, some contain another, and
    // some carry a prefix, so one name can match several blocks and the choice among them is put
    // to the test.
    constexpr std::array<std::string_view, 5> kWords = {"river", "Stone", "fn:river", "stone bank",
                                                        "id:bank"};
    // A separate engine with the same fonts, images and settings, so nothing that the first engine
    // keeps can reach the layout it is checked against.
    LayoutEngine walker{canvas.fonts(), &images};
    walker.settings = engine.settings;
    for (unsigned seed = 1; seed <= 6; ++seed) {
        std::mt19937 random(seed);
        const auto pick = [&](std::size_t below) {
            return std::uniform_int_distribution<std::size_t>(0, below - 1)(random);
        };
        const auto word = [&] { return std::string(kWords[pick(kWords.size())]); };
        doc = Document();
        // The fixture's helpers go on using `root`, so the new document's first node must get that
        // same id.
        ASSERT_EQ(doc.create(Doc), root);
        std::vector<Document> earlier;
        // One index lives through all 150 steps of a seed, earlier states included; made anew for
        // each layout, it could never be out of date and the test would show nothing.
        AnchorIndex anchors;
        for (int include = 0; include < 4; ++include)
            add_include("#" + word());
        for (int step = 0; step < 150; ++step) {
            const auto some_block = [&] { return static_cast<NodeId>(1 + pick(doc.nodes.size())); };
            constexpr std::array kKinds = {Paragraph, Heading, Footnote, Section, Quote};
            switch (pick(7)) {
            case 0:
            case 1: {
                const NodeId parent = pick(3) == 0 ? some_block() : root;
                const NodeId made = add(parent, kKinds[pick(kKinds.size())], pick(3) == 0 ? "" : word());
                if (pick(3) == 0)
                    doc.edit(made).set_label(SharedString(word()));
                break;
            }
            case 2: doc.edit(some_block()).set_label(SharedString(pick(4) == 0 ? "" : word())); break;
            case 3: {
                const NodeId id = some_block();
                // Includes keep their content here and their kind in the next case, so that the
                // four transclusions go on looking for names, though they can still be taken out.
                if (doc.get(id).kind == Include)
                    break;
                doc.edit(id).spans.clear();
                doc.append_text(id, word());
                break;
            }
            case 4:
                if (Node& node = doc.edit(some_block()); node.kind != Doc && node.kind != Include)
                    node.kind = kKinds[pick(kKinds.size())];
                break;
            case 5:
                if (const NodeId id = some_block(); id != root)
                    doc.detach(id);
                break;
            case 6:
                // The present state is saved first, so the draw may pick it and change nothing.
                // Any other pick throws away the later edits, and the index has to forget them as
                // well.
                earlier.push_back(doc);
                if (pick(2) == 0)
                    doc = earlier[pick(earlier.size())];
                break;
            }
            request.anchors = &anchors;
            lay_out();
            LayoutRequest walking = request;
            walking.anchors = nullptr;
            const LayoutResult walked = walker.layout(doc, walking);
            // Sizes are compared first and end the test when they differ, since the loop reads
            // both lists by the same index.
            ASSERT_EQ(result.glyphs.size(), walked.glyphs.size()) << "seed " << seed << ", step " << step;
            for (std::size_t index = 0; index < walked.glyphs.size(); ++index)
                ASSERT_EQ(glyph_fields(result, result.glyphs[index]),
                          glyph_fields(walked, walked.glyphs[index]))
                    << "glyph " << index << ", seed " << seed << ", step " << step;
        }
    }
    // The index of the last seed is gone by now, so the request must not go on pointing to it.
    request.anchors = nullptr;
}

TEST_F(Blocks, IncludeOnlyRegularFilesThatParse)
{
    const test::TempDir dir;
    request.base_path = dir.path();
    dir.write("good.md", "# Title\n\ntext\n");
    dir.write("bad.xml", "<doc><p>");
    // A named pipe without a writer would block whoever opens it for reading, so the kind of file
    // has to be looked at before it is opened.
    ASSERT_EQ(mkfifo(dir.path("pipe").c_str(), 0600), 0);
    const auto included = [&](const char* src) {
        request.cut = add_include(src);
        lay_out();
        return shown();
    };
    EXPECT_EQ(included("good.md"), "↗ good.md|Title text");
    // A file of plain text, by its ending or its want of one, shows its text as a document of prose does.
    dir.write("plain.txt", "plain words\n");
    const std::string hostname = dir.write("hostname", "myhost\n");
    EXPECT_THAT(included("plain.txt"), EndsWith("|plain words"));
    EXPECT_THAT(included(hostname.c_str()), EndsWith("|myhost"));
    EXPECT_EQ(included(""), "↗ (no target)|[missing transclusion]");
    EXPECT_THAT(included("good.md#nowhere"), EndsWith("[missing transclusion]"));
    // A file that is absent, one that does not parse, a pipe and a device that never ends all give
    // the same notice, unlike a fragment or target that is not found.
    for (const char* path : {"absent.md", "bad.xml", "pipe", "/dev/zero"})
        EXPECT_THAT(included(path), EndsWith(std::string("[missing file: ") + path + "]"));

    // The file has changed on disk, yet the text read earlier is shown, and under another spelling
    // of its path: both spellings lead to the one document that is kept. Clearing the store makes
    // the next layout read the file again.
    dir.write("good.md", "changed\n");
    EXPECT_THAT(included("./good.md"), EndsWith("text"));
    clear_external_doc_cache();
    EXPECT_THAT(included("good.md"), EndsWith("changed"));
}

// A fragment of another file is found through the index kept with that file's document, which answers as
// a walk through it: labels first, then the texts of blocks and the headings that hold the name.
TEST_F(Blocks, AFragmentOfAnotherFileShowsWhatTheWalkFindsThere)
{
    const test::TempDir dir;
    request.base_path = dir.path();
    const std::string text = "# Stone bank\n\nriver words\n\n# Shore\n\nstone{#river}\n\n"
                             "Stone bank\n\nend[^river]\n\n[^river]: the note\n";
    dir.write("other.md", text);
    // Parsed apart from the layout but with the same path, so that both choose the same format and
    // see the same tree.
    const Document other = parse_document(text, dir.path("other.md"));
    for (const char* fragment :
         {"#river", "#Stone", "#stone bank", "#id:river", "#fn:river", "#Shore", "#hore", "#nowhere"}) {
        SCOPED_TRACE(fragment);
        request.cut = add_include(std::string("other.md") + fragment);
        lay_out();
        // The expected text is worked out by the walk for each fragment, not written down, so a
        // change to the rules of finding an anchor reaches both sides. Where the walk finds
        // nothing, the layout must show its notice.
        const NodeId found = transclude_text_node(other, find_anchor_node(other, fragment));
        if (found == kNoNode)
            EXPECT_THAT(shown(), EndsWith("[missing transclusion]"));
        else
            EXPECT_THAT(shown(), EndsWith("|" + plain_text(other, found)));
    }
    // Twice over, as a later layout finds them again in the same document.
    request.cut = add_include("other.md#Shore");
    lay_out();
    EXPECT_THAT(shown(), EndsWith("|Shore"));
    clear_external_doc_cache();
}

// A file on a stalled mount may never answer: the frame goes on without it and takes it in once it does.
TEST_F(Blocks, AnIncludedFileIsAwaitedWhileItDoesNotAnswer)
{
    const test::TempDir dir;
    request.base_path = dir.path();
    dir.write("slow.md", "# Slow\n\ntext\n");
    // The file is held back before the first layout asks for it; once released, it can be read as
    // usual.
    test::HangingFiles hanging({dir.path("slow.md")});
    request.cut = add_include("slow.md");
    lay_out();
    EXPECT_EQ(shown(), "↗ slow.md|[waiting for file: slow.md]");
    EXPECT_FALSE(poll_included_documents());

    hanging.release();
    // A limit on the wait, so that a file that never arrives fails the last check instead of
    // hanging the test.
    const auto patience = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The poll that answers true is the one that takes the document in, so the layout after the
    // loop can show it.
    while (!poll_included_documents() && std::chrono::steady_clock::now() < patience)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    lay_out();
    EXPECT_EQ(shown(), "↗ slow.md|Slow text");
    clear_external_doc_cache();
}

TEST_F(Blocks, RepliesAreIndentedByTheirDepthAndEndlessChainsStop)
{
    const NodeId thread = add(root, Thread);
    doc.edit(thread).set_label("t");
    const auto post = [&](const char* author, const char* label, const char* answers) {
        Node& message = doc.edit(add(thread, Message));
        message.set_src(author);
        message.set_label(label);
        message.set_alt(answers);
        return message.id;
    };
    // An answer to an address names a topic, shown as "re tea", and not a message, so this one
    // starts the thread. A label may be written with or without "#", as the next two show.
    post("ada", "1", "about:tea");
    const NodeId answer = post("", "2", "#1");
    const NodeId rejoinder = post("ada", "3", "2");
    const NodeId circular = post("bob", "4", "#4");
    lay_out();
    EXPECT_THAT(shown(), testing::StartsWith("Thread  ·  #t|ada  ·  re tea|(unknown)  ·  parent|"));
    // Answers to the first message are not indented; each step after that adds 28. A message that
    // answers itself would go on for ever, so its depth stops at 8, which is 224.
    EXPECT_EQ(box(answer).x, 0);
    EXPECT_EQ(box(rejoinder).x, 28);
    EXPECT_EQ(box(circular).x, 8 * 28);
    EXPECT_EQ(result.message_bands[2].role, BlockRole::MessageAlt);
    // The rejoinder is by "ada", who also wrote the first message, and so takes the colour of the
    // thread's opening author.
    EXPECT_EQ(glyphs(rejoinder)[0].color, engine.style().of(BlockRole::MessageOp).color);
}

TEST_F(Blocks, RepliesAreIndentedAsTheirChainsOfAnswersSay)
{
    constexpr double kIndent = 28;
    // Threads of long chains, answers to earlier messages and to later ones, rings, labels taken twice, and
    // answers to nothing or to an address.
    std::vector<NodeId> messages;
    for (unsigned seed = 1; seed <= 24; ++seed) {
        std::mt19937 rng(seed);
        const auto below = [&](std::size_t n) {
            return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng);
        };
        const NodeId thread = add(root, Thread);
        const std::size_t count = 20 + below(60);
        for (std::size_t place = 0; place < count; ++place) {
            Node& message = doc.edit(add(thread, Message));
            // One label in eight is drawn at random, so labels may repeat or come out of order.
            // The seed in each label keeps the threads apart, though all stand in one document.
            message.set_label(fmt::format("s{}m{}", seed, below(8) == 0 ? below(count) : place));
            const std::size_t kind = below(10);
            // Of ten draws, one answers nothing, one an address, four the message just before,
            // which builds the long chains, and four any label. Those labels run two past the last
            // message, so some answers name nobody.
            message.set_alt(kind == 0   ? std::string()
                            : kind == 1 ? std::string("about:tea")
                            : kind < 6  ? fmt::format("#s{}m{}", seed, place == 0 ? 0 : place - 1)
                                        : fmt::format("s{}m{}", seed, below(count + 2)));
            add(message.id, Paragraph, "said");
            messages.push_back(message.id);
        }
    }
    // Each step as the labels say it, the first message of a label named by it.
    const auto answered = [&](NodeId id) -> NodeId {
        std::string_view label = doc.get(id).alt();
        if (label.empty() || label.starts_with("about:"))
            return kNoNode;
        if (label.starts_with('#'))
            label.remove_prefix(1);
        for (const NodeId other : messages)
            if (doc.get(other).label().view() == label)
                return other;
        return kNoNode;
    };
    lay_out();
    for (const NodeId message : messages) {
        int steps = 0;
        // The limit of 24 ends rings. It does not affect the outcome, as the indent stops growing
        // at nine steps: three steps give 2 * 28 = 56, and a ring gives the full 8 * 28 = 224.
        for (NodeId at = answered(message); at != kNoNode && steps < 24; ++steps)
            at = answered(at);
        EXPECT_EQ(box(message).x, kIndent * std::min(std::max(steps - 1, 0), 8)) << doc.get(message).label();
    }
}

TEST_F(Blocks, FootnotesShareAKeyColumn)
{
    std::vector<NodeId> texts;
    for (const char* key : {"1", "longer"}) {
        const NodeId note = add(root, Footnote);
        doc.edit(note).set_label(key);
        texts.push_back(add(note, Paragraph, "x"));
    }
    lay_out();
    // A number used as a key gets a stop after it and a word does not. The text comes before its
    // key in the order of glyphs, though it stands to the right of it.
    EXPECT_EQ(shown(), "x1.|xlonger");
    EXPECT_EQ(text_left(texts[0]), text_left(texts[1]));
    EXPECT_GT(text_left(texts[0]), text_right(kNoNode));
}

TEST_F(Blocks, ColumnsAndPropertiesStandSideBySideWhileThereIsRoom)
{
    const NodeId row = add(root, Columns);
    const NodeId stray = add(row, Paragraph, "below");
    const NodeId left = add(add(row, NodeKind::Column), Paragraph, "a\na");
    const NodeId wide = add(row, NodeKind::Column);
    // The gap between columns is 16, so 600 of the 616 are shared out as 1 to 2: the left column
    // gets 200, the right one 400 starting at 216, and the handle stands in the middle of the gap
    // at 208.
    doc.edit(wide).set_scale(2);
    const NodeId right = add(wide, Paragraph, "b");
    const NodeId property = add(root, Property);
    const NodeId name = add(property, Name, "n");
    const NodeId value = add(property, Value, "v");
    lay_out(616);
    EXPECT_EQ(box(right), (LayoutBox{right, 216, 0, 400, box(right).h}));
    EXPECT_EQ(result.column_handles.at(0).x, 208);
    // A box keeps its height in a float.
    EXPECT_FLOAT_EQ(result.column_handles.at(0).h, box(left).h);
    // The paragraph is the row's first child but no column, so it goes under the columns, below
    // the taller left one with its two lines.
    EXPECT_FLOAT_EQ(box(stray).y, bottom(left) + 12);
    EXPECT_EQ(box(name).y, box(value).y);

    // At 90 there is no room side by side: columns follow one another, without handles to drag, a
    // value goes under its name, and the stray paragraph still comes last.
    EXPECT_TRUE(lay_out(90).column_handles.empty());
    EXPECT_FLOAT_EQ(box(right).y, bottom(left));
    EXPECT_FLOAT_EQ(box(value).y, bottom(name));
    EXPECT_FLOAT_EQ(box(stray).y, bottom(right));
}

TEST_F(Blocks, ChromeGivesWayToANoticeOrToThePanel)
{
    std::vector<NodeId> regions;
    for (const char* label : {"sidebar", "sidebar", "b", "c", "d", "e"}) {
        regions.push_back(add(root, Chrome));
        doc.edit(regions.back()).set_summary(label);
    }
    add(regions[0], Paragraph, "links");
    add(regions[1], CodeBlock, "code");
    EXPECT_EQ(chrome_hidden_text(doc, {regions.data(), 1}), "1 part of the page hidden (sidebar)");

    request.chrome_in_panel = true;
    lay_out();
    // With a panel, the region of links leaves the page, but the one holding a code block stays.
    EXPECT_EQ(shown(), "code ");
    // Hiding wins over the panel, which is still asked for. The notice counts all six regions but
    // names "sidebar" once, and after four names an ellipsis stands for the rest.
    request.hide_chrome = true;
    EXPECT_GT(lay_out(1000).notice_box.h, 0);
    EXPECT_EQ(shown(), "Reader mode: 6 parts of the page hidden (sidebar, b, c, d, …) · Show all");
    EXPECT_EQ(shown(kNoNode), shown());
}

}  // namespace
}  // namespace quorvel
