/*
 * Lays out small documents and checks where the text, links, pictures and formulas of their blocks
 * end up. The tests on the fixture add nodes to its document, call `lay_out`, with a width where
 * line breaks matter, and read `result` or the helpers over it. The document, engine settings,
 * request and stop hook last through a test, so whatever one layout was given still holds for the
 * next unless it is reset. The last two tests need no layout: they run tables of cases through the
 * font role and picture size functions directly.
 */
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "code/code_overlay.h"
#include "document/node_building.h"
#include "engine_fixture.h"
#include "foundation/text.h"
#include "layout/caret_geometry.h"
#include "layout/hit_tests.h"
#include "layout/text/font_roles.h"
#include "layout/text/inline_objects.h"

namespace quorvel {
namespace {

using enum NodeKind;
using testing::ElementsAre;
using testing::HasSubstr;

class Paragraphs : public EngineFixture {
protected:
    // The distance between the baselines of neighbouring lines, so n lines span n - 1 pitches from
    // first to last.
    double pitch() const { return font().height() * engine.settings.line_spacing; }
};

TEST_F(Paragraphs, WrapBetweenWordsAndTakeALineEvenWhenEmpty)
{
    const NodeId empty = add(root, Paragraph);
    const NodeId text = add(root, Paragraph, "one two one two one");
    // Room for two words and one pixel more, so five words take three lines. The blank at a break
    // stays on the line it ends, which is why the first two lines are shown with one.
    lay_out(font().measure("one two") + 1);
    EXPECT_EQ(shown(), "one two |one two |one");
    EXPECT_EQ(box(empty).h, font().height() + 14);
    EXPECT_FLOAT_EQ(box(text).h, 3 * pitch() + 0.2 * font().height() + 14);
}

TEST_F(Paragraphs, KeepEmptyLinesOnlyInCode)
{
    const NodeId prose = add(root, Paragraph, "a\n\nb\r\nc");
    const NodeId code = add(root, CodeBlock, "a\n\nb\r\n");
    lay_out();
    // Three lines lie two pitches apart from first to last. Had the empty line been kept, or the
    // carriage return counted as a break of its own, the distance would be three or more.
    EXPECT_NEAR(glyphs(prose).back().y - glyphs(prose).front().y, 2 * pitch(), 0.01);
    // In code the characters of a line break have glyphs too, shown as blanks: one for "\n", two
    // for "\r\n". The text ends in a break, so a last empty line follows, with a single glyph that
    // marks a line end.
    EXPECT_EQ(shown(code), "a | |b  | ");
    EXPECT_TRUE(glyphs(code).back().line_end);
}

TEST_F(Paragraphs, GiveTheCaretAPlaceOnEitherSideOfALineBreak)
{
    const NodeId id = add(root, Paragraph, "ab\ncd\n");
    lay_out();
    for (std::uint32_t offset = 0; offset <= 5; ++offset) {
        // Offset 2 stands after "b" and offset 3 before "c". They are neighbours in the text but
        // lie on different lines, so each must come back from its own position as itself.
        const CaretScreenPos at = caret_screen_pos(result, {id, 0, offset}, 0, 16);
        // The caret's y is a baseline, so the point is moved up by 6 to fall inside the line and
        // not on its lower edge.
        EXPECT_EQ(hit_test(result, at.x, at.y - 6, 0), (Caret{id, 0, offset}));
    }
    // Offset 6 is past the final line break, where no character follows. The caret still gets a
    // third line, two pitches below the first baseline.
    const CaretScreenPos last = caret_screen_pos(result, {id, 0, 6}, 0, 16);
    EXPECT_EQ(last.x, 0);
    EXPECT_NEAR(last.y, font().ascender() + 2 * pitch(), 0.01);
}

TEST_F(Paragraphs, PutTheCaretOfAnEmptyItemWhereItsTextWillBegin)
{
    const NodeId list = add(root, List);
    const NodeId full = add(list, ListItem, "a");
    const NodeId empty = add(list, ListItem);
    lay_out();
    const CaretScreenPos typed = caret_screen_pos(result, {full, 0, 0}, 0, 16);
    const CaretScreenPos waiting = caret_screen_pos(result, {empty, 0, 0}, 0, 16);
    ASSERT_TRUE(waiting.valid);
    EXPECT_EQ(waiting.x, typed.x);
    // Equal x alone would also hold if both carets sat at the edge of their boxes; this makes sure
    // that the item's indent is counted.
    EXPECT_GT(waiting.x, box(empty).x);
    // The items lie at different heights, so each caret is compared by its distance from the top
    // of its own box.
    EXPECT_NEAR(waiting.y - typed.y, box(empty).y - box(full).y, 0.01);
}

TEST_F(Paragraphs, CutAWordThatIsWiderThanTheLineAndMarkEachCut)
{
    const NodeId id = add(root, Paragraph, repeated("m", 30));
    lay_out(150);
    // The marks at the cuts are not glyphs of the paragraph: its own count stays at the 30
    // letters.
    EXPECT_EQ(glyphs(id).size(), 30u);
    // The arrows are several bytes long in UTF-8, so they are matched as alternatives; a bracketed
    // set could match single bytes of them.
    EXPECT_THAT(shown(), testing::MatchesRegex("(m+(↩|↵)\\|)+m+"));
    // All glyphs of the result are read here, so the marks too must fit in the width, not just the
    // letters.
    for (const PositionedGlyph& glyph : result.glyphs)
        EXPECT_LE(glyph.x + glyph.advance, 150);
}

TEST_F(Paragraphs, MarkEachLineOfCodeThatGoesOnInTheNextButNotOfProse)
{
    const NodeId code = add(root, CodeBlock, ">>> # Now call the function we just defined:\n... fib(2000)");
    add(root, Paragraph, "Now call the function that we have just defined.");
    lay_out(250);
    std::string text = shown();
    for (std::string_view mark : {"↩", "↵"})
        text = replace_all(text, mark, "~");
    // With each arrow replaced by the one byte "~", the sets can exclude it. The pattern wants a
    // mark on every piece of the first code line but its last, none on the second code line, and
    // none in the prose, which must wrap at least once.
    EXPECT_THAT(text, testing::MatchesRegex(R"(([^|~]+~\|)+[^|~]+\|\.\.\. fib\(2000\) \|([^|~]+\|)+[^|~]+)"));
    const double code_right = 250 - 8;
    // Marks belong to no node, so asking for the glyphs of `kNoNode` yields them.
    for (const PositionedGlyph& mark : glyphs(kNoNode)) {
        EXPECT_LE(mark.x + mark.advance, code_right);
        // Letters on the same baseline as a mark must end before it. Blanks are let off, as those
        // at a break may reach past it.
        for (const PositionedGlyph& glyph : glyphs(code))
            if (glyph.y == mark.y && glyph.code_point != ' ') {
                EXPECT_LE(glyph.x + glyph.advance, mark.x + 0.01);
            }
    }
}

TEST_F(Paragraphs, CountIndentationAndDrawATabAsFourSpaces)
{
    const NodeId tabbed = add(root, CodeBlock, "\tx");
    const NodeId spaced = add(root, CodeBlock, "    x");
    const NodeId indented = add(root, CodeBlock, repeated(" ", 16) + "aaa bbb ccc ddd");
    lay_out(250);
    // A tab remains one character with one glyph, so "x" is at index 1 here but at index 4 in the
    // block with four spaces. The blank at the end is the glyph of the line's end.
    EXPECT_EQ(shown(tabbed), " x ");
    EXPECT_EQ(glyphs(tabbed)[1].x, glyphs(spaced)[4].x);
    // The 16 blanks of indentation take up width like other characters, so the words after them
    // must wrap early enough to stay inside the block.
    EXPECT_LE(text_right(indented), 250 - 8);
}

TEST_F(Paragraphs, SetEachCharacterInItsOwnFontsWidthWhereMoreFontsTakeTurnsThanAPassKeepsWidthsOf)
{
    // Five fonts take turns: the heading's, and those of plain, em, strong and code runs.
    std::vector<NodeId> blocks;
    // Later rounds return to fonts after the others have been used, so a width kept for one font
    // and taken for another would show as a wrong step.
    for (int round = 0; round < 3; ++round) {
        blocks.push_back(add(root, Heading, "Hat 12"));
        const NodeId mixed = add(root, Paragraph, "hat 12 ");
        for (const InlineKind kind : {InlineKind::Em, InlineKind::Strong, InlineKind::Code, InlineKind::Text})
            doc.append_text(mixed, "hat 12 ", kind);
        blocks.push_back(mixed);
    }
    // Wide enough to hold each block on one line; across a line break the distance between two
    // pens would not be an advance.
    lay_out(2000);
    for (const NodeId block : blocks) {
        const std::vector<PositionedGlyph> set = glyphs(block);
        ASSERT_GT(set.size(), 5U);
        for (std::size_t at = 1; at < set.size(); ++at) {
            const PositionedGlyph& before = set[at - 1];
            // The step from one pen to the next must equal the advance of the earlier glyph in the
            // font of its own role, also where two runs meet.
            EXPECT_NEAR(pen(set[at]) - pen(before), font(before.role).glyph(before.code_point).advance_px(),
                        0.01)
                << block << " " << at;
        }
    }
}

TEST_F(Paragraphs, JustifyOnlyWrappedLinesOfProse)
{
    engine.settings.justify = true;
    const NodeId prose = add(root, Paragraph, repeated("in a row ", 20));
    const NodeId broken = add(root, Paragraph, "in a row\nin a row");
    const NodeId code = add(root, CodeBlock, repeated("in a row ", 20));
    lay_out(301);
    // Wrapped lines are stretched to the full 301. The lines of `broken` end at a line break or at
    // the end of the text, so they keep their natural width.
    EXPECT_NEAR(text_right(prose), 301, 0.01);
    EXPECT_NEAR(text_right(broken), font().measure("in a row"), 1);
    // The fourth glyph follows "in ", a blank among them. In a fixed-width font it starts exactly
    // three advances in, unless the blank was stretched.
    EXPECT_EQ(pen(glyphs(code)[3]) - text_left(code), 3 * font(FontRole::mono).glyph(' ').advance_px());
}

TEST_F(Paragraphs, LinkBareAddressesOutsideCodeAndShowThePicturesTheyName)
{
    engine.settings.auto_links = engine.settings.auto_images = true;
    // "é" is two bytes but one character, so a link placed by byte offsets would land beside its
    // address.
    const NodeId id = add(root, Paragraph, "é ");
    doc.append_text(id, "https://example.org/code.png ", InlineKind::Code);
    doc.append_text(id, "é https://example.org/a.png, https://example.org/a.png https://example.org/b.png.");
    lay_out(500);
    EXPECT_THAT(result.links, testing::Not(testing::Contains(HasSubstr("code"))));
    std::vector<PositionedGlyph> first = result.glyphs;
    // Link numbers in glyphs and pictures start at 1, with 0 for no link, so link n is found at
    // `links[n - 1]`.
    std::erase_if(first, [](const PositionedGlyph& glyph) { return glyph.link != 1; });
    // The comma after the address is left out of the link, as is the full stop after the last one
    // below.
    EXPECT_EQ(text_of(first), "https://example.org/a.png");
    EXPECT_EQ(first.front().kind, InlineKind::Link);

    // Three addresses outside code give two pictures: a.png is named twice and shown once.
    ASSERT_EQ(result.images.size(), 2u);
    EXPECT_EQ(result.links[result.images[1].link - 1], "https://example.org/b.png");
    EXPECT_FLOAT_EQ(result.images[1].y, result.images[0].y + 180 + 6);
}

TEST_F(Paragraphs, LinkABareAddressWhoseMarkLiesAcrossTwoPiecesOfALongText)
{
    engine.settings.auto_links = engine.settings.auto_images = true;
    std::string text = repeated("x ", 40'000);
    // Pieces are cut by the size of a text alone, so the address put in over as many bytes is cut there too.
    const std::size_t seam = SpanText(text).piece_start(3);
    const std::string address = "https://example.org/p.png";
    // "https:" is six bytes, so the seam falls between the colon and the two slashes. Replacing as
    // many bytes as are put in keeps the length, and with it the seams.
    text.replace(seam - 6, address.size(), address);
    const NodeId id = add(root, Paragraph, text);
    ASSERT_TRUE(doc.get(id).spans[0].text.piece(2).ends_with("https:"));
    lay_out(500);
    std::vector<PositionedGlyph> link = glyphs(id);
    std::erase_if(link, [](const PositionedGlyph& glyph) { return glyph.link == 0; });
    ASSERT_FALSE(link.empty());
    EXPECT_EQ(text_of(link), address);
    EXPECT_EQ(result.links[link.front().link - 1], address);
    EXPECT_EQ(result.images.size(), 1u);
}

// A link whose text is a web address shows the picture it links to, also where the text is long enough to be
// held in pieces and its blanks fill the first of them.
TEST_F(Paragraphs, ShowThePictureOfALinkWhoseTextBeginsWithAWebAddress)
{
    engine.settings.auto_images = true;
    const std::string blanks(SpanText(std::string(200'000, ' ')).piece_start(1) + 3, ' ');
    const struct {
        std::string text;
        std::size_t pictures;
    } cases[] = {
        {"https://example.org/shown.png", 1},
        {"  HTTP://example.org/shown.png", 1},
        {blanks + "https://example.org/shown.png", 1},
        {"the picture at https://example.org/shown.png", 0},
        {blanks + "htt", 0},
    };
    // A scheme counts in capitals and after blanks, but not after other words, and not when the
    // text ends partway through it, as in "htt".
    for (const auto& [text, pictures] : cases) {
        SCOPED_TRACE(text.substr(0, 40));
        const NodeId id = add(root, Paragraph, "");
        doc.append_text(id, text, InlineKind::Link).set_href("https://example.org/linked.png");
        lay_out(500);
        // Paragraphs of earlier cases stay in the document, so only pictures of this node are
        // counted.
        EXPECT_EQ(std::ranges::count(result.images, id, &PositionedImage::node), pictures);
    }
}

/// The lines of a node's glyphs, as `text_of` bars them.
std::vector<std::string> lines_of(const std::string& shown)
{
    // Starting with one line means that an empty string gives one empty line, and a bar at the end
    // gives an empty last line: "a|b" gives "a" and "b", "a|" gives "a" and "".
    std::vector<std::string> lines(1);
    for (const char c : shown) {
        if (c == '|')
            lines.emplace_back();
        else
            lines.back() += c;
    }
    return lines;
}

TEST_F(Paragraphs, BreakALongParagraphAsIfItWereReadWhole)
{
    // Long enough to be read a window at a time, which must end no line early and lose no link that begins
    // in a later window.
    engine.settings.auto_links = true;
    const NodeId prose = add(root, Paragraph, repeated("abc ", 20'000));
    const NodeId linked = add(root, Paragraph, repeated("x ", 20'000));
    doc.append_text(linked, "https://example.org/a y");
    lay_out(font().measure("abc abc abc abc abc") + 1);

    const std::vector<std::string> lines = lines_of(shown(prose));
    // 20,000 words at five a line make exactly 4,000 lines. A line ended early at a window's edge
    // would add to the count and fail the comparison below.
    EXPECT_EQ(lines.size(), 4'000u);
    EXPECT_EQ(std::ranges::count(lines, "abc abc abc abc abc "), 4'000);
    std::vector<PositionedGlyph> link = glyphs(linked);
    std::erase_if(link, [](const PositionedGlyph& glyph) { return glyph.link == 0; });
    std::string spelled = text_of(link);
    std::erase(spelled, '|');  // The address is wider than a line.
    EXPECT_EQ(spelled, "https://example.org/a");
    EXPECT_THAT(result.links, ElementsAre("https://example.org/a"));
}

TEST_F(Paragraphs, KeepALineLongerThanAWindowWholeWithItsLineBreak)
{
    // The carriage return is the last of the characters read by then, and its line feed the first after.
    const NodeId code = add(root, CodeBlock, std::string(32'767, 'a') + "\r\nb\r\n");
    // So wide that nothing wraps, which leaves the line breaks as the only cause of a new line.
    lay_out(1e7);
    EXPECT_THAT(lines_of(shown(code)), ElementsAre(std::string(32'767, 'a') + "  ", "b  ", " "));
}

TEST_F(Paragraphs, SeparateFootnoteReferencesByARaisedComma)
{
    const NodeId id = add(root, Paragraph, "x");
    doc.append_text(id, "12", InlineKind::FootnoteRef);
    doc.append_text(id, "a", InlineKind::FootnoteRef);
    lay_out();
    // The bar here marks a change of height, not a new line: digits have raised characters of
    // their own and stay on the baseline, while the comma and the "a" are moved up.
    EXPECT_EQ(shown(), "x¹²|,a");
    EXPECT_FLOAT_EQ(result.glyphs.back().y, 0.6 * font().ascender());
}

TEST_F(Paragraphs, MakeRoomForPicturesAndCentreADisplayFormula)
{
    const NodeId text = add(root, Paragraph, "x");
    doc.append_span(text, inline_image("missing.png", "", 50, 90));
    doc.append_span(add(root, Paragraph), inline_math("\\frac{a}{b}", true));
    lay_out();
    // The picture stands on the baseline and is 90 high, so it pushes the baseline down to 90 and
    // has its own top at 0.
    EXPECT_EQ(glyphs(text).front().y, 90);
    EXPECT_EQ(result.images.at(0).y, 0);
    ASSERT_EQ(result.math.size(), 1u);
    EXPECT_FLOAT_EQ(result.math[0].x + result.glyphs.back().advance / 2, 300);
}

TEST_F(Paragraphs, SayInTheirPlaceThatFormulasTooLargeAreNotDrawn)
{
    // Builds a square matrix of `size` rows and columns. Both loops start at 1 because the first
    // cell and the first row are already there: size 2 gives "x&x\\x&x".
    const auto matrix = [](int size) {
        std::string row = "x";
        for (int column = 1; column < size; ++column)
            row += "&x";
        std::string rows = row;
        for (int more = 1; more < size; ++more)
            rows += "\\\\" + row;
        return "\\begin{pmatrix}" + rows + "\\end{pmatrix}";
    };
    struct Case {
        bool display;
        int size;
        NodeId text = kNoNode;
    };
    // 100 by 100 is 10,000 cells, just within the limit; 101 by 101 is 10,201, just over it.
    std::vector<Case> cases = {{false, 100}, {false, 101}, {true, 100}, {true, 101}};
    for (Case& each : cases) {
        each.text = add(root, Paragraph, "Before ");
        doc.append_span(each.text, inline_math(matrix(each.size), each.display));
        doc.append_span(each.text, InlineSpan{.text = " after"});
    }
    lay_out();
    for (const Case& each : cases) {
        const bool drawn = each.size == 100;
        const auto formulas = std::ranges::count(result.math, each.text, &PositionedMath::node);
        const bool told =
            shown(each.text).find("[formula not drawn: more than 10000 matrix cells]") != std::string::npos;
        EXPECT_EQ(formulas, drawn ? 1 : 0) << each.size << (each.display ? " shown apart" : " in a line");
        EXPECT_EQ(told, !drawn) << each.size << (each.display ? " shown apart" : " in a line");
    }
}

TEST_F(Paragraphs, GiveUpAmongTheFormulasOfOneParagraphWhenAskedToStop)
{
    // One block of thousands of formulas takes seconds to set, which the program must not wait for to end.
    const NodeId text = add(root, Paragraph, "Sums ");
    for (int number = 0; number < 5000; ++number) {
        doc.append_span(text, inline_math("x_{" + std::to_string(number) + "}", false));
        doc.append_span(text, InlineSpan{.text = " "});
    }
    int asked = 0;
    // Answers yes from the first time it is asked, and counts, so the test can tell that the
    // layout really asked.
    engine.set_stop_asked([&] { return ++asked > 0; });
    lay_out();
    EXPECT_TRUE(result.stopped);
    EXPECT_GT(asked, 0);
    // Without this the next layout would be told to stop as well.
    engine.set_stop_asked({});
    // What was set before it gave up is kept, and the next layout sets the rest.
    lay_out();
    EXPECT_FALSE(result.stopped);
    EXPECT_EQ(result.math.size(), 5000u);
}

TEST_F(Paragraphs, GiveUpWithinOneLongFormulaOfAnyShapeWhenAskedToStop)
{
    // One formula of a megabyte takes a second to read and set, which the program must not wait for to end.
    const auto repeated = [](std::string_view part, int times) {
        std::string text;
        for (int time = 0; time < times; ++time)
            text += part;
        return text;
    };
    // The matrix has 4,000 rows of two cells, about 8,000, which keeps it under the limit of
    // 10,000 so that it is drawn and not replaced by a message.
    const std::string shapes[] = {
        repeated("x+", 100'000),
        repeated(R"(\frac{a}{b}+)", 30'000),
        repeated("x_{i}^{2}+", 30'000),
        R"(\begin{matrix})" + repeated(R"(a+b&c\\)", 4'000) + R"(\end{matrix})",
    };
    for (const std::string& source : shapes)
        for (const bool display : {false, true}) {
            const NodeId text = add(root, Paragraph, "A formula ");
            doc.append_span(text, inline_math(source, display));
            int asked = 0;
            engine.set_stop_asked([&] { return ++asked > 0; });
            lay_out();
            EXPECT_TRUE(result.stopped) << source.substr(0, 20) << (display ? " shown apart" : " in a line");
            // The hook refers to this round's `asked`, so it is removed before that variable goes
            // out of scope.
            engine.set_stop_asked({});
            lay_out();
            EXPECT_FALSE(result.stopped);
            EXPECT_EQ(std::ranges::count(result.math, text, &PositionedMath::node), 1)
                << source.substr(0, 20) << (display ? " shown apart" : " in a line");
        }
}

TEST_F(Paragraphs, GiveUpWithinOneBlockOfMillionsOfLinesWhenAskedToStop)
{
    // As long a work as a great many blocks, as a file opened as one block of plain lines is.
    std::string lines;
    // Three mebibytes at 15 bytes a line come to 209,716 lines, all in one block.
    while (lines.size() < (std::size_t{3} << 20))
        lines += "one short line\n";
    add(root, Paragraph, lines);
    int asked = 0;
    engine.set_stop_asked([&] { return ++asked > 0; });
    lay_out();
    EXPECT_TRUE(result.stopped);
}

TEST_F(Paragraphs, GiveUpWhileLexingTheFarEndOfALongCodeBlockWhenAskedToStop)
{
    // The lines of a long source file are known from a look at its start; the classes of its end are lexed
    // when it is first shown there, a long work of its own.
    std::string lines;
    while (lines.size() < (std::size_t{3} << 20))
        lines += "char *s = \"open;\n";
    const NodeId code = add(root, CodeBlock, lines);
    doc.edit(code).set_src("c");
    request.viewport = {0, 500, 100};
    lay_out();
    // The first layout must run to its end, because the height it finds is needed to place the
    // next viewport at the bottom.
    ASSERT_FALSE(result.stopped);
    int asked = 0;
    engine.set_stop_asked([&] { return ++asked > 0; });
    request.viewport = {result.height - 500, result.height, 100};
    lay_out();
    EXPECT_TRUE(result.stopped);
}

TEST_F(Paragraphs, ColourCodeByTheLexerUnlessACurrentOverlayKnowsBetter)
{
    const NodeId code = add(root, CodeBlock, "return x;");
    doc.edit(code).set_src("c");
    // One class for each of the nine characters, all String, a class the lexer would not give the
    // first letter of "return". The hash ties the overlay to this exact text.
    const CodeOverlays overlays{{code, {code_text_hash("return x;"), std::vector(9, CodeToken::String)}}};
    const auto color_of = [&](CodeToken token) {
        return engine.style().code[static_cast<std::size_t>(token)].color;
    };
    EXPECT_EQ(lay_out().glyphs[0].color, color_of(CodeToken::Keyword));
    request.code_overlays = &overlays;
    EXPECT_EQ(lay_out().glyphs[0].color, color_of(CodeToken::String));
    // The new text is nine characters long as well, so its length still fits the overlay and only
    // the hash shows that it is out of date. The lexer's colour must then return.
    doc.edit(code).spans[0].text = "12345678;";
    EXPECT_EQ(lay_out().glyphs[0].color, color_of(CodeToken::Number));
}

TEST(FontRoles, CombineTheBaseWithTheKindAndMarksOfARun)
{
    using enum FontRole;
    const struct {
        FontRole base;
        InlineKind kind;
        Marks marks;
        FontRole expected;
    } cases[] = {
        {regular, InlineKind::Em, kMarkStrong, bold_italic},
        {italic, InlineKind::Strike, 0, italic},
        {heading, InlineKind::Strong, 0, heading},
        {heading, InlineKind::Code, 0, mono},
        {small_bold, InlineKind::Em, 0, small_bold_italic},
        {small, InlineKind::Code, 0, small_mono},
        {mono, InlineKind::Strong, 0, mono},
    };
    // Code turns the base into its fixed-width counterpart, and a strong mark adds to the kind, so
    // Em with it gives bold italic. Heading and mono stay as they are under Strong.
    for (const auto& [base, kind, marks, expected] : cases)
        EXPECT_EQ(style_role(base, kind, marks), expected);
}

TEST(InlineImages, FollowTheirAttributesWithoutSpoilingThePicture)
{
    using flow::Size;
    const struct {
        Size asked;
        std::optional<Size> own;
        Size expected;
    } cases[] = {
        {{100, 100}, Size{200, 100}, {100, 50}}, {{300, 150}, Size{200, 100}, {200, 100}},
        {{80, 40}, Size{40, 20}, {80, 40}},      {{50, 0}, {}, {50, 50}},
        {{0, 50}, Size{200, 100}, {100, 50}},    {{0, 0}, {}, {16, 16}},
        {{0, 0}, Size{4000, 4}, {400, 1}},
    };
    for (const auto& [asked, own, expected] : cases) {
        // A size of 0 is one not asked for. {0, 50} takes its width from the picture's 2:1 shape,
        // giving 100; with no picture known, {50, 0} becomes a square and {0, 0} the fallback of
        // 16. A picture of 4000 by 4 is held to 400 wide, and its height of 0.4 is raised to 1.
        const Size size = flow::inline_image_box(asked, own, {.fallback = 16, .max_width = 400});
        EXPECT_THAT((std::array{size.w, size.h}), ElementsAre(expected.w, expected.h));
    }
}

}  // namespace
}  // namespace quorvel
