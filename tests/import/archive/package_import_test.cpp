/*
 * Tests that import packaged books and documents as markup. The packages are built in memory from
 * name and content pairs. Those for the whole import are written to a directory, imported and read
 * back from the cached markdown, as text or as a parsed document. The tests of text budgets write
 * no file: they open the zip bytes, set a budget on the archive, run one format's converter, and
 * hold the archive's counters against the notice on the document. There the order matters, since
 * the budget must be set before the conversion and the counters are final after it.
 */
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "document/text_queries.h"
#include "document/tree_walk.h"
#include "foundation/files.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "hypertext/locator.h"
#include "hypertext/text_selector.h"
#include "import/archive/package_formats.h"
#include "import/html/page_import.h"
#include "import/pandoc.h"
#include "import/shown_part.h"
#include "markup/markup.h"
#include "support/document_outline.h"
#include "support/scoped_user_dirs.h"
#include "support/zip_fixture.h"

namespace quorvel {
namespace {

using test::deflated_repeats;
using test::repeated_text;
using test::zip_of;
using test::ZipFile;

// The bytes need not decode as a picture: the tests compare them one for one with the file written
// under media. The literal must hold no NUL, because a view made from it ends at the first one.
constexpr std::string_view kPng = "\x89PNG\r\n\x1A\n picture";

// Builds an EPUB whose spine lists the chapters in the order given, so a test sets the reading
// order by the order of its list. Each name must start with "OPS/": the first four characters are
// cut off to make the href, which is relative to OPS/book.opf, and a name shorter than four makes
// substr throw.
std::string epub_with(std::vector<ZipFile> chapters)
{
    std::string manifest;
    std::string spine;
    // The id ties a manifest item to its place in the spine: the first chapter becomes item c0 and
    // itemref c0, the second c1. The href is written as it stands, so a space in a file name
    // reaches the manifest unescaped.
    for (std::size_t i = 0; i < chapters.size(); ++i) {
        const std::string id = "c" + std::to_string(i);
        manifest += concat({"<item id=\"", id, "\" href=\"", chapters[i].name.substr(4),
                            "\" media-type=\"application/xhtml+xml\"/>"});
        spine += concat({"<itemref idref=\"", id, "\"/>"});
    }
    // Besides what a book needs, the package carries an escaped ampersand in its title, two
    // creators to be joined into one author, and an entry whose name climbs out of the package.
    // Every book made here has that last entry, which one test looks for on disk.
    std::vector<ZipFile> files = {
        {"mimetype", "application/epub+zip"},
        {"META-INF/container.xml",
         R"(<container><rootfiles><rootfile full-path="OPS/book.opf"/></rootfiles></container>)"},
        {"OPS/book.opf",
         concat({R"(<package><metadata><dc:title>Tides &amp; Moons</dc:title>)",
                 R"(<dc:creator>Ann</dc:creator><dc:creator>Bo "B" Ek</dc:creator></metadata>)", "<manifest>",
                 manifest, R"(</manifest><spine>)", spine, "</spine></package>"})},
        {"OPS/img/moon.png", std::string(kPng)},
        {"../x", "escaped"},
    };
    // The chapters go last, so in the archive they stand after the package file that names them.
    files.insert(files.end(), chapters.begin(), chapters.end());
    return zip_of(files);
}

// Googletest makes a new fixture for each test, so directories and cached conversions are not
// shared between tests. Within one test they are, and a second import of the same path meets what
// the first one left in the cache.
class PackageImport : public testing::Test {
protected:
    /// The markup that the file converts to, and the names beside it.
    std::string converted(std::string_view name, const std::string& bytes)
    {
        // The name's extension decides which format the bytes are read as, so it has to match the
        // package.
        const std::string path = dirs_.write(name, bytes);
        const ImportResult result = import_via_pandoc(path);
        EXPECT_TRUE(result.ok) << result.error;
        // An ASSERT cannot stand in a function that returns a value, so the failure is recorded
        // above and an empty string is returned. The calling test goes on with that empty markup,
        // and its later checks may fail as well.
        if (!result.ok)
            return {};
        EXPECT_EQ(result.markdown_path, import_markdown_path(path));
        // Cuts the markdown's name off its path and leaves the conversion's own folder, without a
        // slash at the end. The pictures are under media in the same folder.
        folder_ = result.markdown_path.substr(0, result.markdown_path.rfind('/'));
        return read_file(result.markdown_path).bytes;
    }

    test::ScopedUserDirs dirs_;
    // Set by `converted` after a successful import and empty until then, so a test must convert
    // before it builds a path from it.
    std::string folder_;
};

TEST_F(PackageImport, ReadsAnEpubInItsReadingOrder)
{
    // The chapter with the heading "Second" is listed first and so is read first. Both chapters
    // use the id "n", one href escapes the space in "one 1.xhtml" as %20, one link climbs out of
    // the package, and the text holds words that would be an include, an image and a link if they
    // were taken as markup.
    const std::string markup = converted(
        "book.epub", epub_with({{"OPS/two.xhtml", R"(<html><body><h1 id="t">Second</h1><p id="n">Back to <a
href="one%201.xhtml">the start</a> or <a href="../../../x">out</a>; <img src="img/moon.png" alt="Moon"/></p>
<p>:::include /etc/passwd</p><p>![x](/etc/passwd) [[/etc/passwd]]</p></body></html>)"},
                                {"OPS/one 1.xhtml",
                                 R"(<html><body><h1>First</h1><p id="n">See <a href="two.xhtml#n">that</a>,
<em>twice</em> <a href="#n">here</a> and <a href="https://example.org/">there</a>.<a epub:type="noteref"
href="#fn"><sup>1</sup></a></p><aside epub:type="footnote" id="fn"><p>A note.</p></aside><p>Last.</p></body></html>)"}}));
    const Document doc = parse_markup(markup);
    EXPECT_EQ(doc.meta.title, "Tides & Moons");
    EXPECT_EQ(doc.meta.author, R"(Ann, Bo "B" Ek)");

    // The targets are gathered in reading order, and the checks below rely on their places: 0 and
    // 1 are the first chapter's link and picture, 2 to 4 the second chapter's three links. The
    // link that climbs out and the note reference are not among them, which is why five are
    // expected.
    std::vector<std::string> texts;
    std::vector<std::string> targets;
    for (const NodeView node : TreeWalk(doc, doc.root)) {
        // A book's text must not turn into an instruction to include a file when the markup is
        // parsed again. The escaped line checked below is how the words survive as plain text.
        EXPECT_NE(node.kind, NodeKind::Include);

        for (const InlineSpan& span : node.spans) {
            if (span.kind == InlineKind::Link)
                targets.push_back(std::string(span.href()));
        }
        if (node.kind == NodeKind::Image)
            targets.push_back(std::string(node.src()));
    }
    // The spine's order, not the manifest's or the archive's.
    EXPECT_LT(markup.find("Second"), markup.find("First"));
    // The C++ literal holds one backslash, so the markup is expected to have a single escape
    // before the colons.
    EXPECT_NE(markup.find("\\:::include /etc/passwd"), std::string::npos);
    // Ids that two chapters share are told apart, and links follow them. The markup keeps no anchor of a
    // paragraph, so a link to one leads to its words.
    ASSERT_EQ(targets.size(), 5u) << markup;
    // The href was "one%201.xhtml", so the chapter is found after %20 is decoded to the space in
    // its file name.
    EXPECT_EQ(targets[0], "#one-1");
    EXPECT_EQ(targets[1], "media/1.png");
    EXPECT_EQ(targets[4], "https://example.org/");
    // Follows a link as far as the words it points at: the href is parsed as a locator on a
    // made-up page name, its text selector is looked up in the whole document, and the text of the
    // node found is returned. When either step fails the result names the href, so a failed check
    // shows which target was lost.
    const auto words_at = [&](const std::string& href) {
        const std::optional<Selector> point = parse_locator("page" + href).point;
        const std::optional<Selection> found = point ? resolve_text(doc, kNoNode, *point) : std::nullopt;
        return found ? plain_text(doc.get(found->anchor.node)) : "nowhere: " + href;
    };
    // Both links asked for an id "n", the first for the one in two.xhtml and the second for the
    // one in its own chapter. Two different paragraphs show that the chapters' ids were kept
    // apart.
    EXPECT_EQ(words_at(targets[2]), "Back to the start or out;");
    EXPECT_THAT(words_at(targets[3]), testing::StartsWith("See that, twice here and there."));
    EXPECT_EQ(read_file(folder_ + "/media/1.png").bytes, kPng);
    // The package's "../x" entry must be written nowhere. The second path is where it would land
    // if its name were joined to the conversion's folder.
    EXPECT_FALSE(path_exists(dirs_.path("x")));
    EXPECT_FALSE(path_exists(folder_ + "/../x"));
}

TEST_F(PackageImport, LinksNotesInAnotherChapter)
{
    // The reference and its note are in different files, so the note can be found after both
    // chapters are known. "Said[^" also shows that the marker replaces the book's own "2", which
    // would otherwise stand after the word. The label itself is left open.
    const std::string markup = converted(
        "notes.epub",
        epub_with({{"OPS/text.xhtml", R"(<p>Said<a epub:type="noteref" href="end.xhtml#e1">2</a>.</p>)"},
                   {"OPS/end.xhtml", R"(<ol><li id="e1" epub:type="endnote">Later.</li></ol>)"}}));
    EXPECT_NE(markup.find("Said[^"), std::string::npos) << markup;
    EXPECT_NE(markup.find("]: Later."), std::string::npos) << markup;
}

/// The index of a book nests a word's sub-entries under it, as the same pages read as HTML do, whatever the
/// markup that nests them, and whether or not a table sets the entries in columns.
TEST_F(PackageImport, NestsTheSubEntriesOfAnIndexAsItsHtmlDoes)
{
    // The outline writes nesting as parentheses: in ul(li("reboot" ul(li("signaling")))) the inner
    // list belongs to the entry "reboot". The two forms in columns expect two lists side by side,
    // one for each cell, and no table around them.
    const struct {
        std::string_view form;
        std::string_view html;
        std::string_view outline;
    } kIndexes[] = {
        {"lists in columns",
         R"(<table style="width: 100%" class="indextable genindextable"><tr>
  <td style="width: 33%; vertical-align: top;"><ul>
      <li>
    reboot

      <ul>
        <li>signaling
</li>
      </ul></li>
  </ul></td>
  <td style="width: 33%; vertical-align: top;"><ul>
      <li>reboot-required
</li>
  </ul></td>
</tr></table>)",
         R"(ul(li("reboot" ul(li("signaling")))) ul(li("reboot-required")))"},
        {"definitions in columns",
         R"(<table class="indextable genindextable"><tr><td><dl><dt>reboot</dt><dd><dl><dt>signaling</dt>
</dl></dd></dl></td><td><dl><dt>reboot-required</dt></dl></td></tr></table>)",
         R"(deflist(term("reboot") def(deflist(term("signaling")))) deflist(term("reboot-required")))"},
        {"definitions",
         R"(<div class="index"><div class="indexdiv"><h3>R</h3><dl><dt>reboot</dt><dd><dl><dt>signaling</dt>
</dl></dd><dt>reboot-required</dt></dl></div></div>)",
         R"(section(h("R") deflist(term("reboot") def(deflist(term("signaling"))) term("reboot-required"))))"},
        {"lists", "<ul><li>reboot<ul><li>signaling</li></ul></li><li>reboot-required</li></ul>",
         R"(ul(li("reboot" ul(li("signaling"))) li("reboot-required")))"},
    };
    // Each round writes other bytes to the same index.epub, so the outlines come out right if the
    // import also notices the change and does not give back the previous round's markup.
    for (const auto& [form, html, outline] : kIndexes) {
        const std::string page = concat({"<html><body>", html, "</body></html>"});
        const Document book = parse_markup(converted("index.epub", epub_with({{"OPS/index.xhtml", page}})));
        // The book's outline is taken after a trip through serialized markup, the page's straight
        // from the HTML reader. Holding both to one string shows that the nesting survives being
        // written out and parsed again.
        EXPECT_EQ(document_outline(book, Attributes::none()), outline) << form;
        EXPECT_EQ(document_outline(parse_html_page(page, "", HtmlOrigin::Page), Attributes::none()), outline)
            << form;
    }
}

TEST_F(PackageImport, LeavesNoHalfMadeCacheForADamagedPackage)
{
    // A first, good import fills the cache. Without it there would be no earlier markup for the
    // failed import to spoil.
    const std::string good = epub_with({{"OPS/a.xhtml", "<p>kept</p>"}});
    const std::string path = dirs_.write("b.epub", good);
    ASSERT_TRUE(import_via_pandoc(path).ok);
    const std::string markdown = import_markdown_path(path);
    const std::string before = read_file(markdown).bytes;

    // The fixture stores this chapter unpacked, so its text can be found among the archive's
    // bytes. Changing one byte there leaves the directory and the sizes as they were, and the
    // content no longer agrees with its recorded checksum.
    std::string damaged = epub_with({{"OPS/a.xhtml", "<p>lost</p>"}});
    damaged[damaged.find("<p>lost")] = '(';
    dirs_.write("b.epub", damaged);
    // "lost" is as long as "kept", so both archives have the same size and the size cannot tell
    // them apart. Touching the file makes the change show.
    touch_file(path);
    const ImportResult result = import_via_pandoc(path);
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.error.ends_with("damaged file in the archive: OPS/a.xhtml")) << result.error;
    // The failed import must leave the last good markup byte for byte as it was.
    EXPECT_EQ(read_file(markdown).bytes, before);
    const std::string folder = markdown.substr(0, markdown.rfind('/'));
    // Exactly one name may be left, the last part of the good conversion's folder. A folder that
    // the failed import had begun and abandoned would appear here as a second one.
    EXPECT_THAT(dirs_.names("cache/import"), testing::ElementsAre(folder.substr(folder.rfind('/') + 1)));

    // Neither file was ever converted, so in this case no markdown may exist at all. The first
    // fails when the archive is opened, the second opens but names no package file.
    for (const std::string& bytes :
         {std::string("not a zip"), zip_of({{"mimetype", "application/epub+zip"}})}) {
        dirs_.write("c.epub", bytes);
        EXPECT_FALSE(import_via_pandoc(dirs_.path("c.epub")).ok);
        EXPECT_FALSE(path_exists(import_markdown_path(dirs_.path("c.epub"))));
    }
}

TEST_F(PackageImport, ConvertsAgainOnlyWhenTheFileChangesOrIsForgotten)
{
    const std::string path = dirs_.write("d.epub", epub_with({{"OPS/a.xhtml", "<p>fresh</p>"}}));
    const std::string markdown = import_markdown_path(path);
    ASSERT_TRUE(import_via_pandoc(path).ok);
    // The word "kept" stands as a marker in the cached markdown: it survives while the cache is
    // used and is overwritten as soon as the package is converted again.
    test::write_test_file(markdown, "kept");
    ASSERT_TRUE(import_via_pandoc(path).ok);
    EXPECT_EQ(read_file(markdown).bytes, "kept");
    // The package itself is unchanged here, so "fresh" can come back just because its import was
    // forgotten.
    invalidate_import(path);
    ASSERT_TRUE(import_via_pandoc(path).ok);
    EXPECT_TRUE(contains(read_file(markdown).bytes, "fresh"));

    // What an earlier converter made, whose stamp names no edition, is made again.
    const std::string stamp = markdown.substr(0, markdown.rfind('/')) + "/source-stamp";
    // The stamp is one line of fields parted by spaces. `fields` holds views and not copies, so
    // the text they were split from is kept in a variable that outlives them.
    const std::string recorded = read_file(stamp).bytes;
    const std::vector<std::string_view> fields = split(trimmed(recorded, kAsciiSpaces), ' ');
    ASSERT_GE(fields.size(), 2U) << recorded;
    // Writes back the first two fields alone, unchanged. Whatever they record still matches the
    // file, so a new conversion must come from what the line now lacks.
    test::write_test_file(stamp, concat({fields[0], " ", fields[1], "\n"}));
    // The marker is needed again, since the conversion after the invalidation has replaced the
    // first one.
    test::write_test_file(markdown, "kept");
    ASSERT_TRUE(import_via_pandoc(path).ok);
    EXPECT_TRUE(contains(read_file(markdown).bytes, "fresh"));
}

TEST_F(PackageImport, ReadsAnOpenDocumentText)
{
    // Most structure here is reached indirectly. "Opening" is a plain paragraph whose style P9 has
    // Heading_20_1 as its parent, the bold run gets its weight from style T1, and the list is
    // numbered because L1 says so. Formulas are objects in entries of their own, named with or
    // without a slash at the end; Object 2 is a chart, which is no formula.
    const std::string markup = converted(
        "letter.odt",
        zip_of(
            {{"content.xml",
              R"(<office:document-content><office:automatic-styles>)"
              R"(<style:style style:name="P9" style:parent-style-name="Heading_20_1"/><style:style style:name="Heading_20_1"/>)"
              R"(<style:style style:name="T1" style:family="text"><style:text-properties fo:font-weight="bold"/></style:style>)"
              R"(<text:list-style style:name="L1"><text:list-level-style-number text:level="1"/></text:list-style>)"
              R"(</office:automatic-styles><office:body><office:text><text:sequence-decls>lost</text:sequence-decls>)"
              R"(<text:p text:style-name="P9">Opening</text:p><text:h text:outline-level="2">Plan</text:h><text:p>A <text:span text:style-name="T1">bold</text:span>)"
              R"(<text:s/>step<text:note text:id="n1"><text:note-citation>1</text:note-citation><text:note-body>)"
              R"(<text:p>Noted.</text:p></text:note-body></text:note> <text:a xlink:href="https://example.org/">link</text:a></text:p>)"
              R"(<text:list text:style-name="L1"><text:list-item><text:p>one</text:p></text:list-item>)"
              R"(<text:list-item><text:p>two</text:p></text:list-item></text:list>)"
              R"(<table:table><table:table-row><table:table-cell table:number-columns-spanned="2"><text:p>wide</text:p>)"
              R"(</table:table-cell><table:covered-table-cell/></table:table-row></table:table>)"
              R"(<text:p><draw:frame><draw:image xlink:href="Pictures/p.png"/></draw:frame></text:p>)"
              R"(<text:p>Area <draw:frame><draw:object xlink:href="./Object 1"/></draw:frame> and )"
              R"(<draw:frame><draw:object xlink:href="./Object 2"/></draw:frame></text:p>)"
              R"(<text:p><draw:frame><draw:object xlink:href="./Object 3/"/></draw:frame></text:p>)"
              R"(</office:text></office:body></office:document-content>)"},
             {"Object 1/content.xml",
              R"(<?xml version="1.0"?><math xmlns="http://www.w3.org/1998/Math/MathML"><semantics><mrow><msup>)"
              R"(<mi>r</mi><mn>2</mn></msup></mrow><annotation encoding="StarMath 5.0">r^2</annotation></semantics></math>)"},
             {"Object 2/content.xml",
              "<office:document><office:body><office:chart/></office:body></office:document>"},
             {"Object 3/content.xml", R"(<math display="block"><mi>E</mi></math>)"},
             {"meta.xml", "<office:meta><dc:title>Letter</dc:title><meta:initial-creator>Cy</"
                          "meta:initial-creator></office:meta>"},
             {"Pictures/p.png", std::string(kPng)}}));
    // The front matter opens at the very start, with no newline before its dashes, so the search
    // finds the closing dashes and the substring ends just before them. Comparing the whole of it
    // shows that title and author are there and nothing else.
    EXPECT_EQ(markup.substr(0, markup.find("\n---\n")), "---\ntitle: \"Letter\"\nauthor: \"Cy\"");
    // Each part checks one path through the converter. "A **bold** step[^" needs the style's
    // weight, the space that the text:s element stands for, and the note's marker in its place.
    // Object 1 sits within a sentence and becomes inline math, while Object 3 asks for block
    // display and gets the double dollar signs.
    for (std::string_view part :
         {"# Opening", "## Plan", "A **bold** step[^", "[link](https://example.org/)", "1. one", "2. two",
          "wide", "media/1.png", "Noted.", "Area $r^{2}$ and", "$$E$$"})
        EXPECT_NE(markup.find(part), std::string::npos) << part << "\n" << markup;
    // The word stands inside the sequence declarations, which belong to the body's XML but are no
    // text of the letter.
    EXPECT_EQ(markup.find("lost"), std::string::npos) << markup;
}

TEST_F(PackageImport, ReadsAWordProcessingDocument)
{
    // The document refers to its other parts by id. Style Kop1 is a heading through its name
    // "heading 1", not its id; Em is italic through its base style; numId 1 leads to abstract
    // numbering 4, whose first level is decimal and second a bullet. Picture rId5 has the target
    // media/c.png, found under word, where the document itself is.
    const std::string markup = converted(
        "report.docx",
        zip_of(
            {{"word/document.xml",
              R"(<w:document><w:body><w:p><w:pPr><w:pStyle w:val="Kop1"/></w:pPr><w:r><w:t>Results</w:t></w:r></w:p>)"
              R"(<w:p><w:r><w:t xml:space="preserve">Mostly </w:t></w:r><w:r><w:rPr><w:rStyle w:val="Em"/></w:rPr><w:t>good</w:t></w:r>)"
              R"(<w:r><w:rPr><w:b w:val="0"/></w:rPr><w:t xml:space="preserve"> news</w:t></w:r><w:r><w:footnoteReference w:id="2"/></w:r>)"
              R"(<w:hyperlink r:id="rId9"><w:r><w:t>site</w:t></w:r></w:hyperlink><w:r><w:instrText>PAGE</w:instrText></w:r></w:p>)"
              R"(<w:p><w:pPr><w:numPr><w:ilvl w:val="0"/><w:numId w:val="1"/></w:numPr></w:pPr><w:r><w:t>first</w:t></w:r></w:p>)"
              R"(<w:p><w:pPr><w:numPr><w:ilvl w:val="1"/><w:numId w:val="1"/></w:numPr></w:pPr><w:r><w:t>inner</w:t></w:r></w:p>)"
              R"(<w:tbl><w:tr><w:tc><w:p><w:r><w:t>a</w:t></w:r></w:p></w:tc><w:tc><w:p><w:r><w:t>b</w:t></w:r></w:p></w:tc></w:tr></w:tbl>)"
              R"(<w:p><w:r><w:drawing><wp:docPr descr="Chart"/><a:blip r:embed="rId5"/></w:drawing></w:r></w:p>)"
              R"(<w:p><w:r><w:t xml:space="preserve">So </w:t></w:r><m:oMath><m:sSup><m:e><m:r><m:t>c</m:t></m:r></m:e>)"
              R"(<m:sup><m:r><m:t>2</m:t></m:r></m:sup></m:sSup></m:oMath></w:p>)"
              R"(<w:p><m:oMathPara><m:oMath><m:f><m:num><m:r><m:t>a</m:t></m:r></m:num><m:den><m:r><m:t>b</m:t></m:r>)"
              R"(</m:den></m:f></m:oMath></m:oMathPara></w:p>)"
              R"(<w:sectPr/></w:body></w:document>)"},
             {"word/_rels/document.xml.rels",
              R"(<Relationships><Relationship Id="rId5" Target="media/c.png"/><Relationship Id="rId9" )"
              R"(Target="https://example.org/" TargetMode="External"/></Relationships>)"},
             {"word/styles.xml",
              R"(<w:styles><w:style w:styleId="Kop1"><w:name w:val="heading 1"/></w:style>)"
              R"(<w:style w:type="character" w:styleId="Em"><w:basedOn w:val="Base"/></w:style>)"
              R"(<w:style w:type="character" w:styleId="Base"><w:rPr><w:i/></w:rPr></w:style></w:styles>)"},
             {"word/numbering.xml",
              R"(<w:numbering><w:abstractNum w:abstractNumId="4"><w:lvl><w:numFmt w:val="decimal"/></w:lvl>)"
              R"(<w:lvl><w:numFmt w:val="bullet"/></w:lvl></w:abstractNum><w:num w:numId="1"><w:abstractNumId w:val="4"/></w:num></w:numbering>)"},
             {"word/footnotes.xml",
              R"(<w:footnotes><w:footnote w:type="separator" w:id="0"><w:p><w:r><w:t>sep</w:t></w:r></w:p></w:footnote>)"
              R"(<w:footnote w:id="2"><w:p><w:r><w:t>A source.</w:t></w:r></w:p></w:footnote></w:footnotes>)"},
             {"word/media/c.png", std::string(kPng)}}));
    // "Mostly *good* news[^" also checks that a bold element with the value 0 turns bold off,
    // since " news" must stay plain. Math within a paragraph gets single dollar signs, math in an
    // oMathPara double ones.
    for (std::string_view part :
         {"# Results", "Mostly *good* news[^", "[site](https://example.org/)", "1. first", "- inner",
          "| a | b |", "![Chart](media/1.png)", "A source.", "So ${c}^{2}$", "$$\\frac{a}{b}$$"})
        EXPECT_NE(markup.find(part), std::string::npos) << part << "\n" << markup;
    // "PAGE" is a field's instruction and "sep" the text of the separator footnote. Both are in
    // the XML, yet neither is something the document says.
    for (std::string_view part : {"PAGE", "sep"})
        EXPECT_EQ(markup.find(part), std::string::npos) << part << "\n" << markup;
}

// The notice that only part of the text is shown is kept beside the converted markup, not in it, and is read
// again with the markup that the cache holds.
TEST_F(PackageImport, KeepsTheNoticeOfAPartShownBesideTheMarkup)
{
    // The text has to be longer than the part that is shown, and the extra 4096 bytes put it well
    // past that limit.
    const std::size_t words = kShownPartBytes + 4096;
    const std::string head = "<office:text><text:p>";
    const std::string tail = "</text:p></office:text>";
    // The content and its packed form are built from the same head, unit, length and tail. They
    // must describe the same bytes, or the entry would count as damaged.
    const std::string content = concat({head, repeated_text("word ", words), tail});
    const std::string markup = converted(
        "long.odt", zip_of({{"content.xml", content, deflated_repeats(head, "word ", words, tail)}}));
    EXPECT_EQ(markup.find("Only the first"), std::string::npos);
    // `converted` has already made the cache, so both rounds read an import that exists. Two
    // rounds show that reading the notice neither uses it up nor adds another.
    for (int reading = 0; reading < 2; ++reading) {
        const ImportResult again = import_via_pandoc(dirs_.path("long.odt"));
        ASSERT_TRUE(again.ok) << again.error;
        const std::vector<SourceNotice> notices = import_notices(again.markdown_path);
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_TRUE(notices[0].shows_part);
        EXPECT_TRUE(notices[0].text.starts_with("Only the first ")) << notices[0].text;
        EXPECT_THAT(notices[0].text, testing::HasSubstr(" of text in this file are shown"));
    }
}

/// A package of one format and the converter that reads it.
struct PackageCase {
    // Names the case in failure messages; the conversion itself never sees it.
    std::string_view name;
    // The three converters share this signature, so one loop can run them all. The archive is not
    // const because reading text from it moves its budget and counters. The error pointer may be
    // null, as some calls below pass it.
    std::optional<ConvertedDocument> (*convert)(ZipArchive&, std::string*);
    // Kept as separate files and not as zip bytes, so that the sizes of their contents can be
    // added up before they are packed.
    std::vector<ZipFile> files;
};

/// A book of two chapters, in this order.
std::vector<ZipFile> book_of(std::string first, std::string second)
{
    // The package file is at the root, so the hrefs need no folder. There is no picture and no
    // mimetype entry: all four files are text that the converter reads, which lets the sum of
    // their sizes stand for the whole text of the book.
    return {{"META-INF/container.xml",
             R"(<container><rootfiles><rootfile full-path="p.opf"/></rootfiles></container>)"},
            {"p.opf", R"(<package><manifest><item id="a" href="a.xhtml" media-type="application/xhtml+xml"/>)"
                      R"(<item id="b" href="b.xhtml" media-type="application/xhtml+xml"/></manifest>)"
                      R"(<spine><itemref idref="a"/><itemref idref="b"/></spine></package>)"},
            {"a.xhtml", std::move(first)},
            {"b.xhtml", std::move(second)}};
}

std::uint64_t text_size(const std::vector<ZipFile>& files)
{
    // Adds up unpacked sizes, tags included, since the archive's budget and its counters are in
    // bytes of XML and not in visible characters. It fits packages made of text alone; a picture
    // in the list would be counted too.
    std::uint64_t whole = 0;
    for (const ZipFile& file : files)
        whole += file.content.size();
    return whole;
}

/// How the notice of a package shown in part begins.
std::string part_notice(const ZipArchive& archive, std::uint64_t whole)
{
    // Reads the archive's counter at the moment of the call, so it has to be called after the
    // conversion. Before that nothing has been given, and the notice would not match.
    return concat({"Only the first ", format_byte_size(archive.text_given), " of the ",
                   format_byte_size(whole), " of text in this file are shown"});
}

TEST(PackageText, IsBoundedWithANoticeAboveThePage)
{
    // Each package ends with a run of 400 x and then "omega". The last 100 bytes of text hold
    // "omega", the closing tags and some of the x: in the odt, 28 bytes from "omega" on and 72 x.
    // The cut therefore falls inside the run, after "alpha" and before "omega".
    const PackageCase cases[] = {
        {"epub", convert_epub,
         book_of("<html><body><p>alpha</p><p>" + std::string(400, 'x') + "</p></body></html>",
                 "<html><body><p>omega</p></body></html>")},
        {"docx",
         convert_docx,
         {{"word/styles.xml",
           R"(<w:styles><w:style w:styleId="T"><w:name w:val="heading 1"/></w:style></w:styles>)"},
          {"word/document.xml",
           R"(<w:body><w:p><w:pPr><w:pStyle w:val="T"/></w:pPr><w:r><w:t>alpha</w:t></w:r></w:p>)"
           R"(<w:p><w:r><w:t>)" +
               std::string(400, 'x') + "omega</w:t></w:r></w:p></w:body>"}}},
        {"odt",
         convert_odt,
         {{"meta.xml", "<office:meta><dc:title>Letter</dc:title></office:meta>"},
          {"content.xml", "<office:text><text:p>alpha</text:p><text:p>" + std::string(400, 'x') +
                              "omega</text:p></office:text>"}}},
    };
    for (const auto& [name, convert, files] : cases) {
        // Every case opens an archive of its own, because the budget and the counters live in it
        // and a used one would begin with them already moved.
        std::optional<ZipArchive> archive = open_zip(zip_of(files), nullptr);
        ASSERT_TRUE(archive) << name;
        const std::uint64_t whole = text_size(files);
        archive->text_budget = whole - 100;
        std::string error;
        const std::optional<ConvertedDocument> converted = convert(*archive, &error);
        ASSERT_TRUE(converted) << name << ": " << error;
        const std::string markup = serialize_markup(converted->doc);
        const std::string notice = part_notice(*archive, whole);
        ASSERT_EQ(converted->doc.notices.size(), 1u) << name;
        EXPECT_TRUE(converted->doc.notices[0].text.starts_with(notice)) << name;
        EXPECT_TRUE(converted->doc.notices[0].shows_part) << name;
        EXPECT_EQ(markup.find("Only the first"), std::string::npos) << "the notice is none of the text\n"
                                                                    << markup;
        // The budget is a ceiling and not a target: the cut may fall a little earlier to keep a
        // character or a tag whole.
        EXPECT_LE(archive->text_given, whole - 100) << name;
        EXPECT_NE(markup.find("alpha"), std::string::npos) << name << "\n" << markup;
        EXPECT_EQ(markup.find("omega"), std::string::npos) << name << "\n" << markup;
    }
    // What the styles and the description say is kept.
    std::optional<ZipArchive> archive = open_zip(zip_of(cases[1].files), nullptr);
    // The styles take 81 bytes and the document as far as the end of the "alpha" paragraph 82,
    // together 163 of the 200. The heading appears if the styles are read while there is still
    // budget; a document read first would use it all up and leave "alpha" a plain paragraph.
    archive->text_budget = 200;
    EXPECT_NE(serialize_markup(convert_docx(*archive, nullptr)->doc).find("# alpha"), std::string::npos);
    archive = open_zip(zip_of(cases[2].files), nullptr);
    // The description takes 54 of the 120 bytes, and the content, at 471, could use the whole
    // budget alone. The title is kept because the description gets its share first.
    archive->text_budget = 120;
    EXPECT_EQ(convert_odt(*archive, nullptr)->doc.meta.title, "Letter");
}

// A part whose one paragraph runs past the budget still shows most of the budget's text, and the notice
// counts what was given.
TEST(PackageText, ShowsMostOfAParagraphLongerThanTheBudget)
{
    // The length is given in bytes: 5 for each "word " and so 4000 words. They stand in one
    // paragraph without a tag between them, so a cut made after the last tag would show none of
    // them.
    const std::string words = test::repeated_text("word ", 5 * 4000);
    const PackageCase cases[] = {
        {"epub", convert_epub,
         book_of("<html><body><p>" + words + "</p></body></html>", "<html><body><p>omega</p></body></html>")},
        {"docx",
         convert_docx,
         {{"word/document.xml", "<w:body><w:p><w:r><w:t>" + words + "</w:t></w:r></w:p></w:body>"}}},
        {"odt", convert_odt, {{"content.xml", "<office:text><text:p>" + words + "</text:p></office:text>"}}},
    };
    for (const auto& [name, convert, files] : cases) {
        std::optional<ZipArchive> archive = open_zip(zip_of(files), nullptr);
        ASSERT_TRUE(archive) << name;
        const std::uint64_t whole = text_size(files);
        // Takes half of the words' 20000 bytes off the whole, so about 2000 words should still
        // fit.
        archive->text_budget = whole - words.size() / 2;
        const std::optional<ConvertedDocument> converted = convert(*archive, nullptr);
        ASSERT_TRUE(converted) << name;
        const std::string markup = serialize_markup(converted->doc);
        std::size_t shown = 0;
        // Counts the words by searching on from the end of each one found. The four letters of
        // "word" are the step, so no word is counted twice.
        for (std::size_t at = markup.find("word"); at != std::string::npos; at = markup.find("word", at + 4))
            ++shown;
        // 4000 / 2 - 100 asks for at least 1900 words. The margin of 100 leaves room for the tags
        // and for a cut that falls a little early, and the upper bound shows that something was
        // left out.
        EXPECT_GE(shown, 4000u / 2 - 100) << name;
        EXPECT_LT(shown, 4000u) << name;
        ASSERT_EQ(converted->doc.notices.size(), 1u) << name;
        EXPECT_GE(archive->text_given, whole - words.size() / 2 - 100) << name;
        EXPECT_TRUE(converted->doc.notices[0].text.starts_with(part_notice(*archive, whole)))
            << name << ": " << converted->doc.notices[0].text;
    }
}

// Expects that no pandoc is found where the tests run. EPUB, ODT and DOCX files import all the
// same in the tests above, so those formats do not depend on it.
TEST_F(PackageImport, KnowsWhichFormatsNeedTheOutsideConverter)
{
    EXPECT_FALSE(pandoc_available());
    EXPECT_EQ(pandoc_extensions().front(), ".epub");
    // The count changes with the list, so a format added or dropped has to be entered here too.
    EXPECT_EQ(pandoc_extensions().size(), 29u);
    // The extension is compared without regard to case, and folders before the name do not matter.
    for (std::string_view path : {"a.EPUB", "b/c.docx", "x.odt", "n.rst", "t.tex"})
        EXPECT_TRUE(is_pandoc_path(path)) << path;
    // "epub" is a name without an extension, and in ".odt/x" the dot belongs to the folder, so
    // neither is taken for a package.
    for (std::string_view path : {"a.md", "epub", ".odt/x", "a.html"})
        EXPECT_FALSE(is_pandoc_path(path)) << path;
    const std::string path = dirs_.write("notes.rst", "Title\n=====\n");
    const ImportResult result = import_via_pandoc(path);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, "pandoc not found");
}

TEST_F(PackageImport, BlamesTheFileNotTheConverterWhenItsOwnFormatIsDamaged)
{
    // The extension promises a format that is read without pandoc, so advice to install it would
    // mislead: the fault lies in the bytes.
    const std::string book = dirs_.write("tides.epub", "not a zip");
    const ImportResult damaged = import_via_pandoc(book);
    ASSERT_FALSE(damaged.ok);
    const std::string message = import_failure_message(book, damaged.error);
    EXPECT_TRUE(message.starts_with("Import failed: tides.epub: ")) << message;
    // The message gives the file's name and leaves out the directory it is in.
    EXPECT_EQ(message.find(dirs_.path("")), std::string::npos) << message;
    EXPECT_EQ(message.find("pandoc"), std::string::npos) << message;
    const std::string page = serialize_markup(import_failure_page(book, damaged.error));
    EXPECT_NE(page.find("could not be read: "), std::string::npos) << page;
    EXPECT_EQ(page.find("pandoc"), std::string::npos) << page;

    // The opposite case: this format does need pandoc, so here the message and the page must name
    // it.
    const std::string notes = dirs_.write("notes.rst", "Title\n=====\n");
    const ImportResult absent = import_via_pandoc(notes);
    EXPECT_EQ(import_failure_message(notes, absent.error), "Import failed (need pandoc on PATH)");
    EXPECT_NE(serialize_markup(import_failure_page(notes, absent.error)).find("read through **pandoc**"),
              std::string::npos);
}

// Whatever is wrong with a package, the person is told what: no message of a failed import lacks its reason.
TEST_F(PackageImport, NamesTheReasonForEveryPackageItCannotRead)
{
    // Builds an EPUB from the text of its container file and whatever else a case needs. By
    // default nothing more is added, which leaves a container that points at a missing package
    // file.
    const auto epub = [](std::string container, std::vector<ZipFile> more = {}) {
        std::vector<ZipFile> files = {{"mimetype", "application/epub+zip"},
                                      {"META-INF/container.xml", std::move(container)}};
        files.insert(files.end(), more.begin(), more.end());
        return zip_of(files);
    };
    // The path goes into the attribute unescaped, so it must hold no quote or ampersand.
    const auto naming = [](std::string_view package) {
        return concat(
            {R"(<container><rootfiles><rootfile full-path=")", package, R"("/></rootfiles></container>)"});
    };
    // Manifest and spine agree with each other, and the chapter they name is in no entry. The
    // failure therefore comes when the chapter is read, not when the package file is.
    const std::string spine_of_missing =
        R"(<package><manifest><item id="a" href="gone.xhtml" media-type="application/xhtml+xml"/>)"
        R"(</manifest><spine><itemref idref="a"/></spine></package>)";
    std::string damaged_chapter = epub_with({{"OPS/a.xhtml", "<p>lost</p>"}});
    // As in the test of the damaged package above, one changed byte of a stored chapter breaks its
    // checksum while the archive still opens.
    damaged_chapter[damaged_chapter.find("<p>lost")] = '(';
    struct Case {
        const char* name;
        // A std::string, because the bytes of an archive hold NULs, at which a plain C string
        // would end.
        std::string bytes;
        const char* reason;
    };
    // The cases fail at successive stages: opening the archive, finding the package file, keeping
    // its path inside the archive, reading it, reading its spine, and reading a chapter. The last
    // two do the same for the main part of the other formats. A new way to fail needs its own
    // entry with its own reason.
    const Case cases[] = {
        {"empty.epub", "", "not a ZIP archive"},
        {"text.odt", "plain words", "not a ZIP archive"},
        {"bare.epub", zip_of({{"mimetype", "application/epub+zip"}}), "no package file in the EPUB"},
        {"climbs.epub", epub(naming("../x.opf")), "the EPUB names a package file outside it: ../x.opf"},
        {"rooted.epub", epub(naming("/../../x.opf")),
         "the EPUB names a package file outside it: /../../x.opf"},
        {"absent.epub", epub(naming("OPS/none.opf")), "missing from the archive: OPS/none.opf"},
        {"unspined.epub", epub(naming("p.opf"), {{"p.opf", "<package><spine/></package>"}}),
         "no documents in the EPUB's spine"},
        {"unwritten.epub", epub(naming("p.opf"), {{"p.opf", spine_of_missing}}),
         "missing from the archive: gone.xhtml"},
        {"damaged.epub", damaged_chapter, "damaged file in the archive: OPS/a.xhtml"},
        {"contentless.odt", zip_of({{"mimetype", "application/vnd.oasis.opendocument.text"}}),
         "missing from the archive: content.xml"},
        {"bodiless.docx", zip_of({{"[Content_Types].xml", "<Types/>"}}),
         "missing from the archive: word/document.xml"},
    };
    for (const Case& c : cases) {
        const std::string path = dirs_.write(c.name, c.bytes);
        const ImportResult result = import_via_pandoc(path);
        // Ends the whole test at the first package that imports after all, since the messages
        // checked below need an error.
        ASSERT_FALSE(result.ok) << c.name;
        // The message starts with the file's name, so the reason is looked for at its end. The
        // page sets the same reason in a sentence and closes it with a full stop.
        EXPECT_THAT(import_failure_message(path, result.error), testing::EndsWith(c.reason)) << c.name;
        const std::string page = serialize_markup(import_failure_page(path, result.error));
        EXPECT_THAT(page, testing::HasSubstr(concat({"could not be read: ", c.reason, "."}))) << c.name;
    }
}

}  // namespace
}  // namespace quorvel
