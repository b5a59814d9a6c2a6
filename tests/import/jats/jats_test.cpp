/*
 * Tests the import of JATS articles, from recognising one to the document built from it. Most
 * tests run jats_document on an article written inline, then look at the title and author in its
 * metadata and at the markup it serializes to. expect_parts checks that markup for parts in
 * reading order and for parts that must be absent, which lets the articles carry decoys. The
 * remaining tests feed broken or very deeply nested input and ask for a return, in linear time
 * where depth grows.
 */
#include <initializer_list>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "document/tree_walk.h"
#include "foundation/text.h"
#include "import/jats/jats.h"
#include "markup/markup.h"
#include "support/work_growth.h"

namespace quorvel {
namespace {

// Holds decoys next to what must be kept: a journal title, a DOI, an editor and a figure label,
// which the first test expects to be left out. It carries no dtd-version, so the recognition test
// shows that an article can be known without one.
constexpr std::string_view kArticle = R"(<?xml version="1.0"?>
<!DOCTYPE article PUBLIC "-//NLM//DTD JATS (Z39.96) Journal Archiving and Interchange DTD v1.2 20190208//EN" "JATS-archivearticle1.dtd">
<article xmlns:mml="http://www.w3.org/1998/Math/MathML" xmlns:xlink="http://www.w3.org/1999/xlink" article-type="research-article">
<front><journal-meta><journal-title-group><journal-title>Journal of Tides</journal-title-group></journal-meta>
<article-meta><article-id pub-id-type="doi">10.1/x</article-id>
<title-group><article-title>On <italic>neap</italic> tides</article-title></title-group>
<contrib-group><contrib contrib-type="author"><name><surname>Ek</surname><given-names>Bo</given-names></name></contrib>
<contrib contrib-type="editor"><name><surname>Nobody</surname></name></contrib>
<contrib contrib-type="author"><collab>The Harbour Group</collab></contrib></contrib-group>
<abstract><p>Tides are <bold>periodic</bold>.</p></abstract></article-meta></front>
<body><sec id="s1"><title>Methods</title><p>We measured <inline-formula><mml:math><mml:msup><mml:mi>x</mml:mi><mml:mn>2</mml:mn></mml:msup></mml:math></inline-formula> as in <xref ref-type="bibr" rid="r1">[1]</xref>.</p>
<sec><title>Gauges</title><p>See <ext-link xlink:href="https://example.org/g">the gauges</ext-link>.</p></sec>
<fig id="f1"><label>Figure 1</label><caption><title>A gauge.</title><p>On the pier.</p></caption><graphic xlink:href="https://example.org/g.png"/></fig>
<table-wrap id="t1"><caption><p>Ranges</p></caption><table><thead><tr><th>Port</th><th>Range</th></tr></thead><tbody><tr><td>North</td><td>4.2</td></tr></tbody></table></table-wrap>
<disp-formula><tex-math>E = mc^2</tex-math></disp-formula></sec></body>
<back><ref-list><title>References</title><ref id="r1"><element-citation><person-group><name><surname>Moon</surname></name></person-group><article-title>Pull</article-title><year>1900</year></element-citation></ref></ref-list></back>
</article>)";

/// Expects the markup to hold the parts `in_order` in that order, and none of those `left_out`.
void expect_parts(const std::string& markup, std::initializer_list<std::string_view> in_order,
                  std::initializer_list<std::string_view> left_out)
{
    std::size_t last = 0;
    for (std::string_view part : in_order) {
        // The search starts at the previous part, not after it, so two parts may overlap or begin
        // at the same place.
        const std::size_t found = markup.find(part, last);
        EXPECT_NE(found, std::string::npos) << part << "\n" << markup;
        // After a missing part the search goes on from the last one found. Storing npos would make
        // the parts that follow fail too and hide which one was missing.
        if (found != std::string::npos)
            last = found;
    }
    for (std::string_view part : left_out)
        EXPECT_EQ(markup.find(part), std::string::npos) << part;
}

TEST(Jats, GivesTheWholeArticle)
{
    const Document doc = jats_document(kArticle, "");
    // The metadata holds the title as plain text, while the markup below keeps its emphasis as
    // *neap*.
    EXPECT_EQ(doc.meta.title, "On neap tides");
    // The source gives the surname first and the author line turns it round: Ek, Bo becomes "Bo
    // Ek". A group's name stands as written.
    EXPECT_EQ(doc.meta.author, "Bo Ek, The Harbour Group");
    const std::string markup = serialize_markup(doc);
    // In the order of the article, which is also the order of reading.
    expect_parts(markup,
                 {"On *neap* tides", "Bo Ek, The Harbour Group", "Abstract", "Tides are **periodic**",
                  "Methods", "$x^{2}$", "as in [^1]", "Gauges", "[the gauges](https://example.org/g)",
                  "**A gauge.**", "https://example.org/g.png", "Ranges", "| North | 4.2 |", "E = mc^2",
                  "References", "[^1]: Moon Pull 1900"},
                 {"Journal of Tides", "10.1/x", "Nobody", "Figure 1"});
}

// An article is outside text: what it names on this machine leads nowhere, as in the books imported.
TEST(Jats, KeepsItsAddressesOffThisMachine)
{
    // Covers an absolute path, file URLs in either case, a home path, a parent path and bare
    // relative names.
    for (const std::string_view local : {"/etc/passwd", "file:///etc/passwd", "FILE:/etc/passwd", "~/.ssh/id",
                                         "../secret.png", "fig1.png"}) {
        // The same address goes into a link, an inline graphic and a figure, since each could
        // carry it into the document by its own way.
        const std::string article = concat(
            {R"(<article dtd-version="1.2" xmlns:xlink="http://www.w3.org/1999/xlink"><body><p>)",
             R"(<ext-link xlink:href=")", local, R"(">the file</ext-link> <inline-graphic xlink:href=")",
             local, R"("/></p><fig><graphic xlink:href=")", local,
             R"("/></fig><p><ext-link xlink:href="https://example.org/g">kept</ext-link></p></body></article>)"});
        const Document doc = jats_document(article, "");
        // The tree is searched as well as the markup, because a node or span could hold an address
        // that is not written out.
        for (const NodeView node : TreeWalk(doc, doc.root)) {
            EXPECT_NE(node.src(), local) << local;
            for (const InlineSpan& span : node.spans) {
                EXPECT_NE(span.src(), local) << local;
                EXPECT_NE(span.href(), local) << local;
            }
        }
        const std::string markup = serialize_markup(doc);
        // The link loses its address but not its words, and the web link stays whole, so dropping
        // links altogether would not pass.
        EXPECT_NE(markup.find("the file"), std::string::npos) << markup;
        EXPECT_NE(markup.find("[kept](https://example.org/g)"), std::string::npos) << markup;
        EXPECT_EQ(markup.find(local), std::string::npos) << markup;
    }
}

TEST(Jats, TakesEachPartFromItsFirstElementWhereverItLies)
{
    // The back comes before the body, an abstract of a particular type before the plain one, and a
    // contributor holds another, which is read once, as a part of the outer one.
    constexpr std::string_view kShuffled = R"(<article dtd-version="1.3">
<back><ref-list><ref id="r"><mixed-citation>Cited work</mixed-citation></ref></ref-list></back>
<front><article-meta><title-group><article-title>First title</article-title></title-group>
<contrib-group><contrib contrib-type="editor"><name><surname>Skipped</surname></name></contrib>
<contrib><collab>Outer group<contrib><name><surname>Inner</surname></name></contrib></collab></contrib>
<contrib><string-name>Lone Writer</string-name></contrib></contrib-group>
<abstract abstract-type="teaser"><p>Teaser text</p></abstract><abstract><p>Plain abstract</p></abstract>
</article-meta></front><body><p>Body text</p></body>
<sub-article><front-stub><article-title>Second title</article-title></front-stub><body><p>Second body</p></body></sub-article>
</article>)";
    const Document doc = jats_document(kShuffled, "");
    // The sub-article has a title and a body of its own; neither replaces nor joins those of the
    // main article.
    EXPECT_EQ(doc.meta.title, "First title");
    // The collab holding a nested contributor is named by that contributor, "Inner", and not by
    // "Outer group". A contributor without a contrib-type counts as an author.
    EXPECT_EQ(doc.meta.author, "Inner, Lone Writer");
    const std::string markup = serialize_markup(doc);
    // "Cited work" is expected last although the back comes first in the source.
    expect_parts(markup, {"First title", "Plain abstract", "Body text", "Cited work"},
                 {"Skipped", "Teaser text", "Second title", "Second body"});
}

TEST(Jats, KnowsAnArticleByItsMarks)
{
    // A bare <article> is also an HTML element, so it is not enough without a mark, and a marked
    // article inside <html> does not count either. The prefix "jats:" and the letter case of the
    // attribute make no difference.
    const struct {
        std::string_view text;
        bool is_jats;
    } cases[] = {
        {kArticle, true},
        {R"(<?xml version="1.0"?><article dtd-version="1.3"><front/></article>)", true},
        {R"(<jats:article DTD-Version="1.1">)", true},
        {R"(<article><p>x</p></article>)", false},
        {R"(<!DOCTYPE html><html><article dtd-version="1">)", false},
        {"", false},
        {std::string_view(R"(<article )").data(), false},
    };
    for (const auto& [text, is_jats] : cases)
        EXPECT_EQ(looks_like_jats(text), is_jats) << text;
    // A mark that begins 20,000 characters into the text no longer counts.
    const std::string late = std::string(20'000, ' ') + R"(<article dtd-version="1.3">)";
    EXPECT_FALSE(looks_like_jats(late));
    for (std::string_view path : {"a.jats", "B.JATS"})
        EXPECT_TRUE(path_uses_jats(path));
    // The last extension decides, so "a.jats.xml" is refused, and so is "jats", which has no
    // extension at all.
    for (std::string_view path : {"a.xml", "jats", "a.jats.xml"})
        EXPECT_FALSE(path_uses_jats(path));
}

TEST(Jats, AcceptsAnyText)
{
    // There is nothing to compare: the test passes if every call returns, since a crash or an
    // exception would fail it. The texts are empty, cut off inside a tag, left unclosed, or begin
    // with an end tag.
    for (std::string_view text : {"", "<article", "<body><sec><sec><title>x", "</article><title-group>"})
        jats_document(text, "");
}

TEST(Jats, EndsPromptlyWithDeepNesting)
{
    for (std::string_view tags : {"<sec><title>t</title>", "<contrib><name>", "<list><list-item>",
                                  "<xref rid=r>", "<ref-list><ref>", "<fig><caption>"}) {
        // The tags are never closed, so each repetition nests one step deeper. They stand in the
        // front and again in the body, which puts both readers under the same load, with "omega"
        // as the innermost text.
        const auto article = [&](std::size_t depth) {
            std::string xml = "<article><front>";
            for (std::size_t i = 0; i < depth; ++i)
                xml += std::string(tags);
            return concat({xml, "</front><body>", xml.substr(15), "omega"});
        };
        std::string markup;
        // Each run overwrites markup, so the check below sees the output of the last one.
        EXPECT_TRUE(test::grows_linearly(
            article, [&](const std::string& xml) { markup = serialize_markup(jats_document(xml, "")); },
            25'000))
            << tags;
        // Fast but lossy reading must not pass: the text at the bottom of the nesting still has to
        // reach the markup.
        EXPECT_TRUE(contains(markup, "omega")) << tags;
    }
}

}  // namespace
}  // namespace quorvel
