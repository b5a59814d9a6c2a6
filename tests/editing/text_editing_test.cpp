/*
 * Runs editing operations on small documents written as outlines and compares the outline and
 * caret that come out. In an outline | is the caret, or the active end of a selection, and ^ its
 * anchor. A case gives the outline before and after, or a single one where the edit has to change
 * nothing. Operations with arguments are wrapped in callables that take just the document and a
 * caret or selection, so that one table of cases can drive them.
 */
#include <string_view>

#include <gtest/gtest.h>

#include "edit_cases.h"
#include "editing/text_editing.h"

namespace quorvel {
namespace {

// Captures the view and not a copy of the characters, so the text has to outlive the callable; the
// literals passed here do.
auto pasting(std::string_view text)
{
    return [=](Document& doc, Caret& caret) { paste_plain_text(doc, caret, text); };
}

auto styling(InlineKind kind, std::string_view argument = {})
{
    return [=](Document& doc, Selection& selection) {
        apply_style_to_selection(doc, selection, kind, argument);
    };
}

TEST(Typing, GoesIntoTheCaretsSpanUnlessThatIsAnObject)
{
    // A caret inside a footnote reference leaves the object whole and types into a new plain span
    // after it. On an include of a labelled block in the same document, text goes to the start of
    // that block; an include of another file takes none.
    expect_edits([](Document& doc, Caret& caret) { insert_text(doc, caret, "é"); },
                 {
                     {R"(p(|))", R"(p("é|"))"},
                     {R"(p(a[href=x]"ü|b"))", R"(p(a[href=x]"üé|b"))"},
                     {R"(p(| img[src=i]))", R"(p("é|" img[src=i]))"},
                     {R"(p(fnref[href=12]"1|2"))", R"(p(fnref[href=12]"12" "é|"))"},
                     {R"(p[label=s]("a") include[src=#s](|))", R"(p[label=s]("é|a") include[src=#s])"},
                     {R"(h("s.md") include[src=s.md](|))"},
                 });
}

// Whole characters leave those around them as they were, but bytes that join a broken one before them make
// one character of it.
TEST(Typing, PutsTheCaretAfterWhatItTypedAmongBrokenCharacters)
{
    const auto typing = [](std::string_view text) {
        return [=](Document& doc, Caret& caret) { insert_text(doc, caret, text); };
    };
    // The stray bytes E2 and 82 count as one character each and stay apart, so the caret goes from
    // 1 to 2. The second text has 31 characters before the caret: three groups of eight and seven
    // over.
    expect_edits(typing("é"),
                 {
                     {"p(\"\xE2|\x82\")", "p(\"\xE2é|\x82\")"},
                     {"p(\"long enough for eight at a time|\")", "p(\"long enough for eight at a timeé|\")"},
                 });
    // E2 alone is a character, so the caret starts at 2. The typed bytes complete it to one euro
    // sign and the caret stays at 2; adding one for each typed byte would give 4.
    expect_edits(typing("\x82\xAC"), {
                                         {"p(\"a\xE2|\")", "p(\"a€|\")"},
                                     });
}

// What types into a document leaves the caret's offset to these, which put text meant past a run's end at
// its end, so that it need not count a long paragraph first.
TEST(Typing, TextMeantPastARunsEndGoesAtItsEnd)
{
    // Raises the offset after the outline is read, from 2 to 7 in a run of two characters, so the
    // edit has to work as if from 2.
    const auto past_the_end = [](auto insert) {
        return [=](Document& doc, Caret& caret) {
            caret.offset += 5;
            insert(doc, caret);
        };
    };
    const auto typing = [](Document& doc, Caret& caret) { insert_text(doc, caret, "é"); };
    const auto styled = [](Document& doc, Caret& caret) { insert_styled(doc, caret, "X", InlineKind::Em); };
    // At offset 0 this caret before the image would put the text in front of it; offset 5 lies
    // past the image, so the text goes behind.
    expect_edits(past_the_end(typing), {
                                           {R"(p("ab|"))", R"(p("abé|"))"},
                                           {R"(p(| img[src=i]))", R"(p(img[src=i] "é|"))"},
                                       });
    expect_edits(past_the_end(pasting("x\n\ny")), {{R"(p("ab|"))", R"(p("abx") p("y|"))"}});
    expect_edits(past_the_end(styled), {{R"(p("ab|"))", R"(p("ab" em"X|"))"}});
}

TEST(Typing, StyledTextCutsItsSpanInTwo)
{
    // Both halves of a cut link keep the target, but a cut citation keeps its key on the first
    // half alone. At the start of a span nothing is cut and no empty half is left.
    expect_edits([](Document& doc, Caret& caret) { insert_styled(doc, caret, "X", InlineKind::Strong); },
                 {
                     {R"(p(em"ab|cd"))", R"(p(em"ab" strong"X|" em"cd"))"},
                     {R"(p(a[href=k]"a|b"))", R"(p(a[href=k]"a" strong"X|" a[href=k]"b"))"},
                     {R"(p(cite[href=k]"a|b"))", R"(p(cite[href=k]"a" strong"X|" cite"b"))"},
                     {R"(p(cite[href=k]"|ab"))", R"(p(strong"X|" cite[href=k]"ab"))"},
                 });
}

TEST(Pasting, MakesParagraphsAndPutsTheRestOfTheBlockAfterTheLast)
{
    // Outside code a single line break becomes a space, blank lines become one paragraph break,
    // and spaces and tabs shrink to one or go at the edges. A code block keeps them and just turns
    // CR LF into LF.
    expect_edits(pasting("a\r\nb\r\n\r\n\r\n  c\t d  \r\n"),
                 {
                     {R"(p("x|y" em"z"))", R"(p("xa b") p("c d|" "y" em"z"))"},
                     {R"(table(tr(td("x|y"))))", R"(table(tr(td(p("xa b") p("c d|" "y")))))"},
                     {R"(codeblock(|))", R"(codeblock("a\nb\n\n\n  c\t d  \n|"))"},
                 });
    expect_edits(pasting("\n \n\n  "), {{R"(p("x|"))"}});
}

TEST(Deleting, TakesOneCharacterAndWhatItLeavesOfAnObjectOrLink)
{
    // From the end of a span the first character of the next one goes, both bytes of é at once,
    // but the end of a block stops it. An object goes whole.
    expect_edits(delete_forward, {
                                     {R"(p("a|" em"éb"))", R"(p("a" em"|b"))"},
                                     {R"(p("a|") p("b"))"},
                                     {R"(p("a|" img[src=i] "b"))", R"(p("a" "|b"))"},
                                     {R"(p(code"c" fnref[href=1]"|1" code"d"))", R"(p(code"c" "|" code"d"))"},
                                 });
    // A style that loses its last character stays as an empty span around the caret, whereas an
    // emptied link is removed and the caret moves to the span before.
    expect_edits(delete_backward, {
                                      {R"(p("a" em"é|"))", R"(p("a" em"|"))"},
                                      {R"(p(math[src=x] "|b"))", R"(p("|b"))"},
                                      {R"(p("a" a[href=x]"l|"))", R"(p("a|"))"},
                                  });
}

TEST(Deleting, BackspaceAtTheStartJoinsBlocksAndKeepsTheirChildren)
{
    // Later items of an ordered list are renumbered, 3 becoming 2. The last four cases join
    // nothing: no block comes before, the caret starts a cell or a summary, or a formula would
    // have to go into a code block.
    expect_edits(delete_backward,
                 {
                     {R"(p("a") ul(li("|b")))", R"(p("a|" "b"))"},
                     {R"(ol(li[level=1]("a") li[level=2]("|b") li[level=3]("c")))",
                      R"(ol(li[level=1]("a|" "b") li[level=2]("c")))"},
                     {R"(ul(li("a") li("|b" ul(li("c")))))", R"(ul(li("a|" "b" ul(li("c")))))"},
                     {R"(p("a") ul(li("|b" ul(li("c"))) li("d")))", R"(p("a|" "b") ul(li("c") li("d")))"},
                     {R"(p("a") quote("|b" p("c")))", R"(p("a|" "b") p("c"))"},
                     // A frame that the join leaves holding nothing goes with it: no folded line, no section
                     // mark stays behind for text that has gone.
                     {R"(p("a") stretch[summary=b](p("|b")) p("c"))", R"(p("a|" "b") p("c"))"},
                     {R"(p("a") section(aside(p("|b"))) p("c"))", R"(p("a|" "b") p("c"))"},
                     {R"(p("a") section(p("|b") p("c")))", R"(p("a|" "b") section(p("c")))"},
                     {R"(p("|a"))"},
                     {R"(table(tr(td("a") td("|b"))))"},
                     {R"(p("a") stretch(summary(p("|b"))))"},
                     {R"(codeblock("a") p("|b" math[src=x]))"},
                 });
}

TEST(Deleting, ASelectionTakesNothingOutsideIt)
{
    // The blocks at the two ends are not joined, and the caret goes to the earlier end even when
    // that was the active one. Emptied cells and columns stay if their table or columns block is
    // partly outside the selection. One that ends on an include deletes nothing.
    expect_selection_edits(
        delete_selection,
        {
            {R"(p("a^b") p("c") hr p("d|e"))", R"(p("a|") p("e"))"},
            // Whatever lies wholly within goes, text or none: pictures, stretches, emptied tables, wrappers.
            {R"(p("a^b") image[src=i] stretch[summary=s](p("c")) table(tr(td)) figure(image[src=i]) p("d|e"))",
             R"(p("a|") p("e"))"},
            {R"(section(h("a^b") p("c")) section(h("d") aside(p("e"))) section(h("f|g")))",
             R"(section(h("a|")) section(h("g")))"},
            {R"(stretch[summary=s](p("a^b") image[src=i]) p("c|d") columns(column(p("e"))))",
             R"(stretch[summary=s](p("a|")) p("d") columns(column(p("e"))))"},
            {R"(p("a^b") columns(column(p("c")) column(p("d|e"))))",
             R"(p("a|") columns(column column(p("e"))))"},
            {R"(p(em"" "a|b^c" em"d"))", R"(p("a|c" em"d"))"},
            {R"(p("a^" a[href=x]"link" img[src=i] "|b"))", R"(p("a|" "b"))"},
            {R"(p("a^b") ul(li("c" ul(li("d|e") li("f")))))", R"(p("a|") ul(li(ul(li("e") li("f")))))"},
            {R"(table(tr(td("a^b") td("c")) tr(td("d") td("e|f"))))",
             R"(table(tr(td("a|") td) tr(td td("f"))))"},
            {R"(ol(li[level=1]("a^") li[level=2]("b") li[level=3]("|c")))",
             R"(ol(li[level=1]("a|") li[level=2]("c")))"},
            {R"(p("a^b") include[src=other.md](|) p("c"))"},
        });
}

TEST(Enter, SplitsTextBreaksCodeAndEndsLists)
{
    // An empty item, or an empty last paragraph in one, moves out one level as a paragraph. A
    // nested list stays with the old item when the caret is at the end of its text, but goes with
    // the second half when text is cut.
    expect_edits(
        split_block,
        {
            {R"(h2("a|b" em"c"))", R"(h2("a") p("|b" em"c"))"},
            {R"(p("a" em"|b"))", R"(p("a") p(em"|b"))"},
            {R"(ol(li[level=1]("a|b") li[level=2]("c")))",
             R"(ol(li[level=1]("a") li[level=2]("|b") li[level=3]("c")))"},
            {R"(codeblock("a|b"))", R"(codeblock("a\n|b"))"},
            {R"(ul(li[label=task](|)) hr)", R"(p("|") hr)"},
            {R"(ul(li("a" ul(li(|))) li("b")))", R"(ul(li("a" p("|")) li("b")))"},
            {R"(ul(li("a" ol(li[level=1]("b") li(|)))))", R"(ul(li("a" ol(li[level=1]("b")) p("|"))))"},
            {R"(ul(li("parent |item" ul(li("child")))))", R"(ul(li("parent ") li("|item" ul(li("child")))))"},
            {R"(ul(li("item|" ul(li("child")))))", R"(ul(li("item" ul(li("child"))) li("|")))"},
            {R"(ul(li("a") li(| ul(li("b")))))", R"(ul(li("a")) p("|") ul(li("b")))"},
            {R"(ul(li("a" ul(li("b")) p(|))) hr)", R"(ul(li("a" ul(li("b")))) p("|") hr)"},
            {R"(ul(li("a" ul(li("b" p(|))))))", R"(ul(li("a" ul(li("b")) p("|"))))"},
            {R"(ul(li("a" p(|) p("c"))))", R"(ul(li("a" p p("|") p("c"))))"},
            {R"(ul(li("a" p(img[src=i] "|"))))", R"(ul(li("a" p(img[src=i]) p("|"))))"},
            // An entry is written by its key: a new one takes the key given where none is.
            {R"(biblio(ref[label=k]("a|b")))", R"(biblio(ref[label=k]("a") ref[label=key]("|b")))"},
            {R"(include[src=x](|))"},
        });
}

TEST(Enter, InACellAddsARowThatSpanningCellsGrowInto)
{
    // The new row has plain cells even below a header. In the second case it falls between the
    // rows of a spanning cell, whose rowspan goes from 2 to 3, so one new cell is enough. In the
    // third the span ends above it and both columns get a cell.
    expect_edits(split_block, {
                                  {R"(table(tr(th("a") th("b|")) tr(td td td)))",
                                   R"(table(tr(th("a") th("b")) tr(td("") td("|")) tr(td td td)))"},
                                  {R"(table(tr(td[rowspan=2]("a|") td) tr(td)))",
                                   R"(table(tr(td[rowspan=3]("a") td) tr(td("|")) tr(td)))"},
                                  {R"(table(tr(td[rowspan=2] td) tr(td("a|"))))",
                                   R"(table(tr(td[rowspan=2] td) tr(td("a")) tr(td("") td("|"))))"},
                              });
}

TEST(Styling, ReplacesTheStyleOfTextAndLeavesObjectsAlone)
{
    // The style is taken off when the whole selection already has it, and given to all of the text
    // when a part lacks it. The selection then becomes a caret at the start of that text.
    expect_selection_edits(styling(InlineKind::Strong),
                           {
                               {R"(p("a^b" em"c|d"))", R"(p("a" strong"|bc" em"d"))"},
                               {R"(p("a|b") p("c^d"))", R"(p("a" strong"|b") p(strong"c" "d"))"},
                               {R"(p("^a" img[src=i] math[src=x] fnref[href=1]"1" "b|"))",
                                R"(p(strong"|a" img[src=i] math[src=x] fnref[href=1]"1" strong"b"))"},
                               {R"(p(strong"^a" "b|"))", R"(p(strong"|ab"))"},
                               {R"(p(strong"^a|" a[href=x]"b"))", R"(p("|a" a[href=x]"b"))"},
                           });
}

TEST(Styling, LeavesTheCaretInANewLinkSoThatItsTargetCanBeEdited)
{
    // Text already in a link keeps its old target; unlike Strong, the link is not taken off again.
    expect_selection_edits(styling(InlineKind::Link, "new"),
                           {
                               {R"(p("a^b|c"))", R"(p("a" a[href=new]"|b" "c"))"},
                               {R"(p(a[href=old]"^b|"))", R"(p(a[href=old]"|b"))"},
                           });
}

}  // namespace
}  // namespace quorvel
