/*
 * Checks how the format for reading and for writing is chosen from a path, and from the text where
 * the path does not settle it. Reading goes through parse_document and is compared as an outline;
 * writing goes through serialize_document or the stored form. The two choices are not mirror
 * images, since some endings that can be read are not written. The last test ends a child process
 * while a thread still parses, to check that lookup tables outlive the start of the exit.
 */
#include <atomic>
#include <cstdlib>
#include <stdexcept>
#include <string_view>
#include <thread>

#include <gmock/gmock.h>

#include "foundation/threads.h"
#include "import/format_choice.h"
#include "support/document_outline.h"

namespace quorvel {
namespace {

using testing::HasSubstr;

TEST(FormatChoice, ReadsByPathAndThenByText)
{
    // The same text is put under several endings to show which side decides. "(hr)" is Lisp code
    // under .scm and bare text under .txt, while "(a) *b*" is emphasis in Markdown, strong in Org
    // and plain in Gemini. Under .ss or with no ending, the start of the text decides.
    const struct {
        std::string_view path;
        std::string_view text;
        std::string_view outline;
    } cases[] = {
        {"a.XML", "<doc><hr/></doc>", "hr"},
        {"a.sexp", "; note\n ((hr))", "hr"},
        {"a.ss", "<doc><hr/></doc>", "hr"},
        {"notes", " ((hr))", "hr"},
        {"notes", "", ""},
        {"a.scm", "(hr)", R"x(codeblock[src=lisp]("(hr)"))x"},
        {"CMakeLists.txt", "a", R"(codeblock[src=cmake]("a"))"},
        {"/src/C#/main.cs", "a", R"(codeblock[src=csharp]("a"))"},
        {"a.txt", "(hr)", R"x(codeblock("(hr)"))x"},
        {"a.md", "(a) *b*", R"(p("(a) " em"b"))"},
        {"a.org", "(a) *b*", R"(p("(a) " strong"b"))"},
        {"a.gmi", "(a) *b*", R"(p("(a) *b*"))"},
    };
    for (const auto& [path, text, outline] : cases)
        EXPECT_EQ(document_outline(parse_document(text, path)), outline) << path;
    EXPECT_THAT(document_outline(parse_document("(a) <i>b</i>", "a.html")), HasSubstr(R"(em"b")"));
}

TEST(FormatChoice, ReadsLatinTextThatIsNotUtf8)
{
    // The bytes 0x93 and 0x94 are curly quotes in Windows-1252 but control codes in strict
    // Latin-1, so the expected quotes show which table is used.
    for (const std::string_view path : {"AUTHORS", "a.txt", "a.html", "a.md"})
        EXPECT_THAT(document_outline(parse_document("Fran\xE7ois, \x93quoted\x94", path)),
                    HasSubstr("Fran\u00E7ois, \u201Cquoted\u201D"))
            << path;
    const std::string declared = "<meta charset=iso-8859-1><p>Pokorn\xFD</p>";
    EXPECT_THAT(document_outline(parse_document(declared, "news.html")), HasSubstr("Pokorn\u00FD"));
    // UTF-8 stays as it is, and a charset that cannot be read is not guessed at.
    EXPECT_THAT(document_outline(parse_document("Fran\u00E7ois", "a.md")), HasSubstr("Fran\u00E7ois"));
    // In Windows-1252 the byte 0x82 would be the low quote U+201A. Its absence shows that the
    // declared but unreadable charset did not fall back to that table.
    EXPECT_THAT(document_outline(parse_document("<meta charset=shift_jis><p>\x82\xA0</p>", "a.html")),
                Not(HasSubstr("\u201A")));
}

TEST(FormatChoice, WritesByPath)
{
    const Document doc = parse_document("*a*", "from.md");
    const auto written = [&](std::string_view path) { return serialize_document(doc, path); };
    for (const std::string_view path : {"a.xml", "a.tavix"})
        EXPECT_THAT(written(path), HasSubstr("<em>a</em>")) << path;
    // An .html path is read as HTML but written as markup, the same as a path without an ending.
    for (const std::string_view path : {"a.md", "a.html", "a"})
        EXPECT_THAT(written(path), HasSubstr("*a*")) << path;
    for (const std::string_view path : {"a.TXT", "a.py", "a.gemini"})
        EXPECT_EQ(trimmed(written(path), "\n"), "a") << path;
    EXPECT_THAT(written("a.org"), HasSubstr("/a/"));
}

// An ending whose format is not written would name markup as something it is not.
TEST(FormatChoice, KnowsTheEndingsThatGetNoFormatOfTheirOwn)
{
    // The ending is what follows the last dot of the file name, in its own case, and comes back
    // empty when the format can be written. A leading dot, as in ".profile", or a dot in a
    // folder's name makes no ending.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"dir/x.docx", ".docx"}, {"x.epub", ".epub"}, {"x.foo", ".foo"},   {"x.HTML", ".HTML"},
        {"x.tar.gz", ".gz"},     {"x.md", ""},        {"x.Markdown", ""},  {"x.xml", ""},
        {"x.org", ""},           {"x.gmi", ""},       {"x.txt", ""},       {"x.py", ""},
        {"notes", ""},           {".profile", ""},    {"dir.d/notes", ""}, {"a.sexp", ".sexp"},
    };
    for (const auto& [path, ending] : cases)
        EXPECT_EQ(unwritten_ending(path), ending) << path;
}

TEST(FormatChoice, AScriptWithoutASuffixIsWrittenBackAsItWas)
{
    // The runs of blank lines and the lone stars would not survive being read as markup, so
    // equality shows the script was kept as lines.
    constexpr std::string_view kScript = "#!/bin/sh\n\n\n\necho '*\n\n*'\n\n# done\n";
    EXPECT_EQ(serialize_document(parse_document(kScript, "run"), "run"), kScript);
    // Here the script's first line lies inside a code fence, so the text is markup that holds code
    // and not a script.
    EXPECT_FALSE(path_holds_lines("run", parse_document("```\n#!/bin/sh\n```\n", "run")));
}

TEST(FormatChoice, AnSExpressionPathCanFailAsXmlDoes)
{
    for (const std::string_view text : {"", "<doc>"}) {
        // The ending settles this: empty text under "notes" above is an empty document, but here
        // it is XML that fails to parse.
        EXPECT_EQ(format_for_reading(text, "a.sexp"), DocumentFormat::Xml);
        EXPECT_THROW(parse_document(text, "a.sexp"), std::invalid_argument);
    }
    // The parser's message is shown as code, so its brackets do not turn into a link.
    EXPECT_THAT(document_outline(xml_import_failure_page("mark: `[a](b)")),
                HasSubstr(R"x(reload it.") p(code"mark: `[a](b)"))x"));
}

TEST(FormatChoice, StoringRepairsTextThatExportingRefuses)
{
    // The byte 0xFF never occurs in UTF-8. It survives reading, makes the XML export throw, and
    // becomes U+FFFD in the stored form.
    const Document doc = parse_stored_document("; old\n(doc \"a\xFF\")");
    EXPECT_THROW(serialize_document(doc, "a.xml"), std::invalid_argument);
    EXPECT_EQ(document_outline(parse_stored_document(serialize_stored_document(doc))), "p(\"a\uFFFD\")");
}

// A file that never answers leaves its reader running as the program ends, and what the readers look up
// (the languages, the roles of HTML's tags, MathML's elements, TeX's symbols) must still be there while
// the process exits. The sanitizers see a table read after it went.
TEST(FormatChoiceDeathTest, ReadersApartFindTheirTablesWhileTheProgramEnds)
{
    // Static, so that the thread's lambda can use it without a capture and it stays alive after
    // this scope ends.
    static constexpr std::string_view kArticle =
        R"(<article xmlns:mml="http://www.w3.org/1998/Math/MathML"><body><p><inline-formula>)"
        R"(<mml:math><mml:msup><mml:mi>x</mml:mi><mml:mn>2</mml:mn></mml:msup></mml:math>)"
        R"(</inline-formula></p></body></article>)";
    // This style starts the test binary afresh for the child instead of going on from a plain
    // fork, which is risky once threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const auto end_while_reading = [] {
        // Also static, because the thread goes on counting while the process exits.
        static std::atomic<int> readings = 0;
        const bool started = start_unwaited_thread([] {
            for (;;) {
                static_cast<void>(parse_document("def tide(): return 'neap'\n", "tides.py"));
                static_cast<void>(parse_document("<section><p>Neap <b>tide</b></p><aside>a</aside></section>",
                                                 "tides.html"));
                static_cast<void>(parse_document(kArticle, "tides.nxml"));
                static_cast<void>(parse_document("A tide of $\\alpha^2$.\n", "tides.md"));
                readings.fetch_add(1, std::memory_order_relaxed);
            }
        });
        // Waits for two full rounds, so each kind of text has been parsed and its tables are built
        // before the exit begins. If the thread did not start, the loop ends at once instead of
        // hanging.
        while (started && readings.load(std::memory_order_relaxed) < 2)
            std::this_thread::yield();
        // std::exit destroys static objects while the thread still reads, which is the moment
        // under test; a quick exit would skip that step.
        std::exit(0);
    };
    EXPECT_EXIT(end_while_reading(), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace quorvel
