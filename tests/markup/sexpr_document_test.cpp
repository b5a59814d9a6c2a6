/*
 * Gives S-expression text to parse_sexpr and compares the resulting document with a compact
 * outline string. Table rows pair an input with its outline; expect_blocks and expect_runs first
 * wrap the input in a document or in a single paragraph. Two tests nest lists up to the depth
 * limit and past it, where the text must survive although the tree stays within kMaxSExprDepth.
 */
#include <gtest/gtest.h>

#include "format_cases.h"
#include "foundation/sexpr.h"
#include "markup/sexpr_document.h"

namespace quorvel {
namespace {

void expect_blocks(std::initializer_list<ReadCase> cases)
{
    expect_reads([](std::string_view blocks) { return parse_sexpr(concat({"(doc ", blocks, ")"})); }, cases);
}

void expect_runs(std::initializer_list<ReadCase> cases)
{
    // The outer list needs no head. Node 1 is the root, so the paragraph holding the runs is node
    // 2, the id given to content_outline.
    for (const auto& [text, outline] : cases)
        EXPECT_EQ(content_outline(parse_sexpr(concat({"((p ", text, "))"})), 2), outline) << text;
}

TEST(SexprDocument, ReadsTheFirstExpressionOfAnyText)
{
    // The outermost list stands for the document whatever its head: in the fourth row the strings
    // "a" and "b" become a paragraph each, while the lists without a name and the later expression
    // "c" are dropped. Text cut off inside a string still gives its paragraph.
    expect_reads(parse_sexpr, {
                                  {"", ""},
                                  {"word", ""},
                                  {R"("text")", R"(p("text"))"},
                                  {R"((p "a" () ("x") "b") "c")", R"(p("a") p("b"))"},
                                  {R"((doc (doc (p "open)", R"(p("open"))"},
                              });
    EXPECT_EQ(parse_sexpr(R"((doc :title "T" :language de :author "A" (hr) :title "late"))").meta,
              (DocumentMeta{"T", "de", "A", "", ""}));
}

TEST(SexprDocument, KeepsTheTextOfListsNestedWithoutEnd)
{
    const Document doc = parse_sexpr(repeated("(section ", 100'000) + "\"deep\"");
    EXPECT_LE(tree_depth(doc), static_cast<std::size_t>(kMaxSExprDepth));
    EXPECT_TRUE(contains(document_outline(doc), "deep"));
}

TEST(SexprDocument, KeepsTheTextOfListsNestedDeeperThanTheReaderKeeps)
{
    // Lists and items in turn, the text in the innermost, at and beyond the depth where their shape is lost.
    for (const int depth : {kMaxSExprDepth - 2, kMaxSExprDepth - 1, kMaxSExprDepth, kMaxSExprDepth + 7}) {
        std::string form = R"("deep" (em "er"))";
        // Wraps from the inside out and ends at level 1, which is odd, so the outermost list is a
        // ul and each li sits directly in a ul whatever the depth.
        for (int level = depth; level > 0; --level)
            form = concat({level % 2 == 1 ? "(ul " : "(li ", form, ")"});
        const Document doc = parse_sexpr(concat({"(doc ", form, " (p \"after\"))"}));
        const std::string outline = document_outline(doc);
        // Near the limit the em may lose its mark, so both outlines pass; lost or reordered words
        // do not.
        EXPECT_TRUE(contains(outline, R"("deep" em"er"))") || contains(outline, R"("deep" "er")"))
            << depth << outline.substr(outline.size() - 200);
        EXPECT_TRUE(outline.ends_with(R"(p("after"))")) << depth;
        EXPECT_LE(tree_depth(doc), static_cast<std::size_t>(kMaxSExprDepth)) << depth;
    }
}

TEST(SexprDocument, ReadsTextBlocksAndHeadings)
{
    // An h clamps its level to 1 to 6, so 9 gives 6 and 0 gives 1, while heading keeps 9. In (h
    // :label a 3 7) the 3 is the level and the 7 stays text. For a ref, the first :key wins over
    // :label and over a later :key.
    expect_blocks({
        {R"((para :anchor a "x") (p "y" :label b))", R"(p[label=a]("x") p("y"))"},
        {R"((P "x") (name "y"))", R"(p("P" "x") p("name" "y"))"},
        {R"((h word "x") (h 9) (h 0) (h :label a 3 7))",
         R"(h[level=1]("x") h[level=6] h[level=1] h[level=3 label=a]("7"))"},
        {R"((heading 9 :label a) (heading) (header 2))", R"(h[level=9 label=a] h h("2"))"},
        {R"((aside :lang tip "a" (img b)) (aside :side left (p c)))",
         R"(note[src=tip]("a" img[src=b]) aside[src=left](p("c")))"},
        {R"((dl (dt a) (dd b (em c)) (dd (p d))))", R"(deflist(term("a") def("b" em"c") def(p("d"))))"},
        {R"((code :label a "x") (code :label a :lang c x y) (pre) (pre a :k v b))",
         R"(codeblock(code"x") codeblock[src=c label=a](code"x\ny") codeblock codeblock(code"a\nb"))"},
        {R"((properties (property (name a) (value b))))", R"(properties(property(name("a") value("b"))))"},
        {R"((ref :label a x :key k :key l) (ref :lang m) (fn :key 1 "n"))",
         R"(ref[label=k]("x") ref[label=m] footnote[label=1](p("n")))"},
    });
}

TEST(SexprDocument, ReadsListsAndTables)
{
    // Numbering continues from the last explicit number, 5 then 6, and stays at 2147483647 instead
    // of overflowing. A colspan of 5000 is clamped to 1000, but a colspan of 0 is dropped.
    expect_blocks({
        {"(ol (li 5 a) dropped (li b (ul (li 3 c))))",
         R"(ol(li[level=5]("a") li[level=6]("b" ul(li("c")))))"},
        {"(ol (li 2147483647) (li))", "ol(li[level=2147483647] li[level=2147483647])"},
        {"(ul (li :task t a) (li :expanded #f :done))",
         R"(ul(li[label=task]("a") li[expanded=false label=task-done]))"},
        {"(table :align decimal :float right :float up :cols lr :width 50% (tr :part foot :valign t))",
         "table[width=50 float=right cols=lr](tr[level=2 valign=top])"},
        {R"((th :align decimal :colspan 5000 :rowspan 70000 :weight 2 a (p b) "c") (td :colspan 0 :weight 20))",
         R"(th[colspan=1000 rowspan=65534 align=decimal scale=2]("a" p("b") p("c")) td)"},
    });
}

TEST(SexprDocument, ReadsTheAttributesOfOtherBlocks)
{
    // Scales out of range are dropped, not clamped, and the range depends on the element: 12 is
    // refused for an image, 40 is kept for a column.
    expect_blocks({
        {R"((image a.png :scale 0.5 :float left :href /b "alt") (img b.png :scale 12 word))",
         R"(image[alt=alt src=a.png float=left scale=0.5](a[href=/b]"") image[src=b.png])"},
        {"(page x y :src p.png :width 10px :height -4)", "page[width=10 src=p.png]"},
        {"(columns (column :weight 0.01) (column :weight 40) (column :weight 1e60))",
         "columns(column column[scale=40] column)"},
        {"(stretch :summary s) (stretch :expanded #f) (stretch :expanded y)",
         "stretch[expanded=false summary=s] stretch[expanded=false] stretch"},
        {"(thread :id t :subject S (comment :id m :by A :at D :parent #p) (message :parent p :about q))",
         R"(thread[label=t](h("S") message[alt=p src=A summary=D label=m] message[alt=about:#q]))"},
        {"(include :label a b.md :range 1-2) (chrome :role nav) (collection :view grid)",
         "include[src=b.md summary=1-2 label=a] chrome[summary=nav] collection[summary=grid]"},
    });
}

TEST(SexprDocument, ReadsInlineElements)
{
    // Nested inline forms become flat runs that carry the outer mark: strong inside em gives a
    // strong run with marks=em, while em inside em adds no mark. An img without a source gives no
    // run.
    expect_runs({
        {R"("" a :k hidden (EM b) (strong) (code) (text :c d))", R"("a" code"" ":cd")"},
        {"(em a (strong b) (em c) (a /d e) (text f) g)",
         R"(em"a" strong[marks=em]"b" em"c" a[marks=em href=/d]"e" em"f" em"g")"},
        {"(a :href /a :relation r :datetime d b :k v c)", R"(a[href=/a rel=r datetime=d]"bc")"},
        {"(cite k) (cite :id k see here)", R"(cite[href=k]"k" cite[href=k]"see here")"},
        {"(fnref) (fnref :odd) (fnref :key k t)", R"(fnref[href=:odd]":odd" fnref[href=k]"t")"},
        {"(img :alt a) (image p.png q.png :width 5000 :href /h)", "img[href=/h src=p.png width=4096]"},
        {"(math :display nil x) (math y :display) (math)", "math[src=x] math[src=y display=true]"},
        {"(author :ref /a :rel me Ann) (updated :datetime d then)",
         R"(a[href=/a rel=author me]"Ann" text[rel=updated datetime=d]"then")"},
    });
}

}  // namespace
}  // namespace quorvel
