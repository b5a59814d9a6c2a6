/*
 * Checks parse_xml and serialize_xml against each other and against fixed expectations. Round
 * trips cover random documents and one long text, which must come back byte for byte. The reader
 * accepts looser input than the writer produces, so it has rows of its own that compare outlines.
 * Both report faults as std::invalid_argument, which failure_of turns into a string; reader
 * messages also name the byte where reading stopped.
 */
#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>

#include "document/node_building.h"
#include "format_cases.h"
#include "markup/xml.h"
#include "random_document.h"

namespace quorvel {
namespace {

using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::StartsWith;

// Catches std::invalid_argument only, so an exception of another type escapes and fails the test.
// An action that succeeds gives "no failure", which matches none of the expected messages.
std::string failure_of(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::invalid_argument& failure) {
        return failure.what();
    }
    return "no failure";
}

std::string read_failure(std::string_view text)
{
    return failure_of([&] { parse_xml(text); });
}

std::string write_failure(const Document& doc)
{
    return failure_of([&] { serialize_xml(doc); });
}

/// Makes the only changes that writing and reading may make to the runs of a random document.
Document as_xml_holds_it(Document doc)
{
    const auto is_plain = [](const InlineSpan& span) { return span == InlineSpan{.text = span.text}; };
    for (NodeId id = doc.root; id < doc.next_id(); ++id) {
        std::vector<InlineSpan> merged;
        for (const InlineSpan& span : doc.get(id).spans) {
            // Plain text has no tag around it in XML, so two plain neighbours such as "a" and "b"
            // come back as one run "ab". Tagged runs keep their borders and must not be merged.
            if (!merged.empty() && is_plain(merged.back()) && is_plain(span))
                merged.back().text += span.text;
            else
                merged.push_back(span);
        }
        doc.edit(id).spans = std::move(merged);
    }
    return doc;
}

TEST(Xml, RandomDocumentsComeBackAsTheSameTree)
{
    for (std::uint32_t seed = 0; seed < 500; ++seed) {
        const Document doc = random_document(seed).doc;
        const std::string written = serialize_xml(doc);
        // Compares the stored nodes one by one in their order, ahead of any outline. The first
        // seed that fails ends the test and prints its XML.
        ASSERT_TRUE(std::ranges::equal(parse_xml(written).nodes, as_xml_holds_it(doc).nodes)) << written;
    }
}

TEST(Xml, EveryAttributeIsReadAndWrittenInItsPlace)
{
    // Already in the writer's own form, with its attribute order, indentation and numbering, so a
    // single equality covers reading and writing, and a change to the writer's layout must be
    // repeated here. Line breaks and tabs in attributes are character references because raw ones
    // are read as spaces.
    constexpr std::string_view kText =
        R"(<doc nid="1" title="A &quot;B&quot;&#10;&#9;&apos;" lang="en" author="Ann">
  <front-matter>a: "1" &amp; &lt;2&gt;&#13;
</front-matter>
  <section nid="2" level="-2" colspan="2" rowspan="3" width="4" height="5" alt="a" src="s" expanded="false")"
        R"( summary="u" float="left" align="right" valign="top" cols="lr" frame="hsides")"
        R"( rules="groups" scale="0.100000001" label="l" tags="t" style="y">
    <h1 nid="3" level="7"/>
    <image nid="4" src="a.png" href="/big" scale="3.40282347e+38"/>
    <ol nid="5">
      <li nid="6">one <em marks="strong strike">x</em><ul nid="7" level="2"><li nid="8">two</li></ul></li>
    </ol>
  </section>
  <p nid="9"><a role="metadata" href="/h" rel="x  y" datetime="d" target="4">t</a>)"
        R"(<img src="i" alt="j" width="6" height="65535"/><math src="x^2" display="true"/>)"
        R"(<author ref="/ann" rel="x y">Ann</author><updated>then</updated>)"
        R"(<text href="/h" rel="author">u</text><a rel="author">v</a></p>
</doc>
)";
    const Document doc = parse_xml(kText);
    EXPECT_EQ(serialize_xml(doc), kText);
    EXPECT_EQ(doc.meta, (DocumentMeta{"A \"B\"\n\t'", "en", "Ann", "a: \"1\" & <2>\r\n", ""}));
    // Nine significant digits, as in 0.100000001, are enough to restore a float exactly, while the
    // outline shows the same value as 0.1.
    EXPECT_THAT(
        node_outline(doc, 2),
        StartsWith(
            "section[level=-2 colspan=2 rowspan=3 width=4 height=5 alt=a src=s expanded=false "
            "summary=u float=left align=right valign=top cols=lr frame=hsides rules=groups scale=0.1 label=l "
            "tags=t style=y]"));
    // The author element becomes a link whose rel gains a leading word, so "x y" turns into
    // "author x y". The last two runs also have rel=author but must keep their own tags: one is of
    // the text kind, the other a link without an address.
    EXPECT_EQ(
        content_outline(doc, 9),
        R"(a[role=metadata href=/h rel=x  y datetime=d target=4]"t" img[src=i alt=j width=6 height=65535] )"
        R"(math[src=x^2 display=true] a[href=/ann rel=author x y]"Ann" text[rel=updated]"then" )"
        R"(text[href=/h rel=author]"u" a[rel=author]"v")");
}

TEST(XmlWriter, LeavesOutATargetThatIsNotInTheTree)
{
    Draft draft;
    const NodeId gone = draft.add(NodeKind::Paragraph).id;
    Node& paragraph = draft.add(NodeKind::Paragraph);
    // The targets are a node that gets detached, an id that no node has, and the paragraph itself.
    // Only the last survives. The paragraph is the third node made but the second one read back,
    // so its target becomes 2 as well.
    for (const NodeId target : {gone, NodeId{99}, NodeId{paragraph.id}}) {
        InlineSpan link{.kind = InlineKind::Link, .text = "x"};
        link.set_target(target);
        paragraph.spans.push_back(link);
    }
    draft.doc.detach(gone);
    EXPECT_EQ(document_outline(parse_xml(serialize_xml(draft.doc))), R"(p(a"x" a"x" a[target=2]"x"))");
}

TEST(XmlWriter, ListsTheNodesWhoseSpansItLeavesOut)
{
    Draft draft;
    // A lone link with empty text fits the href attribute of an image, so it is not reported. The
    // text of the next image and of the section has no place in the XML.
    draft.add(NodeKind::Image).spans.push_back(inline_link("", "/kept"));
    const NodeId image = draft.add(NodeKind::Image, "lost").id;
    const NodeId section = draft.add(NodeKind::Section, "lost").id;
    std::vector<NodeId> unwritten;
    EXPECT_FALSE(contains(serialize_xml(draft.doc, &unwritten), "lost"));
    EXPECT_THAT(unwritten, ElementsAre(image, section));
}

TEST(XmlWriter, RefusesOrRepairsInvalidText)
{
    // The count is one replacement for each rejected byte, not for each sequence: a truncated
    // sequence of two bytes gives 2, an encoded surrogate of three bytes gives 3. The byte 01 is
    // valid UTF-8 but no XML character.
    const std::pair<std::string_view, std::size_t> cases[] = {
        {"\xFF", 1}, {"\x01", 1}, {"\xE2\x82", 2}, {"\xC0\xAF", 2}, {"\xED\xA0\x80", 3}, {"\xEF\xBF\xBE", 3}};
    for (const auto& [bytes, replacements] : cases) {
        Draft draft;
        draft.add(NodeKind::Paragraph, concat({"é", bytes, "&"}));
        EXPECT_EQ(write_failure(draft.doc), "XML export: invalid UTF-8 or XML character");
        EXPECT_THAT(serialize_xml(draft.doc, nullptr, XmlInvalid::Replace),
                    HasSubstr(">é" + repeated("\uFFFD", replacements) + "&amp;<"));
    }
}

TEST(XmlWriter, RefusesABrokenTree)
{
    // Each function spoils a fresh paragraph in one way. A node listed as its own child makes a
    // tree without end, so the depth limit is what stops the writer there.
    const std::pair<void (*)(Node&), std::string_view> cases[] = {
        {[](Node& node) { node.children = {99}; }, "invalid node ID"},
        {[](Node& node) { node.children.assign(2, node.id); }, "nesting too deep"},
        {[](Node& node) { node.kind = NodeKind{kNodeKindCount}; }, "unknown node kind"},
        {[](Node& node) { node.spans = {{.kind = InlineKind{kInlineKindCount}}}; }, "unknown inline kind"},
        {[](Node& node) { node.set_scale(std::numeric_limits<float>::quiet_NaN()); }, "non-finite scale"},
    };
    for (const auto& [spoil, reason] : cases) {
        Draft draft;
        spoil(draft.add(NodeKind::Paragraph));
        EXPECT_EQ(write_failure(draft.doc), concat({"XML export: ", reason}));
    }
    EXPECT_EQ(write_failure(Document()), "XML export: missing document root");
}

TEST(Xml, ReaderAndWriterShareOneDepthLimit)
{
    const auto nested = [](std::size_t levels) {
        return "<doc>" + repeated("<section>", levels) + repeated("</section>", levels) + "</doc>";
    };
    Document deepest = parse_xml(nested(255));
    EXPECT_EQ(tree_depth(parse_xml(serialize_xml(deepest))), 255u);

    // The last id belongs to the innermost section, at depth 255. A rule under it lies at depth
    // 256, one too many.
    deepest.create(NodeKind::Rule, deepest.next_id() - 1);
    EXPECT_EQ(write_failure(deepest), "XML export: nesting too deep");
    EXPECT_THAT(read_failure(nested(256)), EndsWith("nesting too deep"));
}

TEST(XmlReader, AcceptsMoreThanTheWriterWrites)
{
    // The nid values in a file are only labels. In the third row the link names nid 2, the rule;
    // the nodes are renumbered as doc 1, p 2, hr 3, so the target becomes 3, although the rule
    // comes after the link. In the li row the runs are gathered ahead of the child blocks, and
    // blank text between blocks is dropped.
    expect_reads(parse_xml,
                 {
                     {" <doc/> ", ""},
                     {"<doc><heading level = '2' /><header/></doc >", "h[level=2] h"},
                     {R"(<doc nid="5"><p><a target="2"/></p><hr nid="2"/></doc>)", R"(p(a[target=3]"") hr)"},
                     {"<doc><p>  </p><p> <em>a</em> </p></doc>", R"(p("  ") p(" " em"a" " "))"},
                     {"<doc><li>a <hr/> <hr/> <em>b</em> <hr/> </li></doc>", R"(li("a " em"b" hr hr hr))"},
                     {"<doc><p alt='a\r\n\tb]]>'>a\r\nb\rc]]</p></doc>", R"(p[alt=a  b]]>]("a\nb\nc]]"))"},
                     {"<doc><p>&#x1F600;&#X41;&#66;<img></img></p></doc>", R"(p("😀AB" img))"},
                     {"<doc><image href='' scale='+2.5e-1'/><front-matter/></doc>", "image[scale=0.25]"},
                 });
}

TEST(XmlReader, TellsApartNumbersOfNodesThatAgreeInTheirLow32Bits)
{
    // A file numbers its nodes as it likes, and a number past what an id holds is no other node's.
    const std::string file = R"(<doc><p><a target="4294967298"/><a target="2"/></p>)"
                             R"(<hr nid="4294967298"/><hr nid="2"/></doc>)";
    // 4294967298 is 2 to the power of 32, plus 2. Cut to 32 bits it would equal 2, and both links
    // would reach the same rule instead of nodes 3 and 4.
    EXPECT_EQ(document_outline(parse_xml(file)), R"(p(a[target=3]"" a[target=4]"") hr hr)");
}

TEST(XmlReader, NamesTheByteOfAFault)
{
    // Offsets count from zero and may equal the length of the input, as for the unclosed p at byte
    // 8. The unknown element b is reported just after its start tag, not at its name.
    EXPECT_EQ(read_failure(""), "XML at byte 0: expected <doc> root");
    EXPECT_EQ(read_failure("  x"), "XML at byte 2: expected <doc> root");
    EXPECT_EQ(read_failure("<document/>"), "XML at byte 0: expected <doc> root");
    EXPECT_EQ(read_failure("<doc/> x"), "XML at byte 7: trailing content");
    EXPECT_EQ(read_failure("<doc><p>"), "XML at byte 8: unclosed element");
    EXPECT_EQ(read_failure("<doc a='"), "XML at byte 8: unterminated attribute");
    EXPECT_EQ(read_failure("<doc><b></b></doc>"), "XML at byte 8: unknown block element: b");
}

TEST(XmlReader, NamesEachKindOfFault)
{
    // Each row is placed inside a doc element, and several sit one step past a limit. An entity
    // name of 33 letters is looked up and found unknown, one of 34 counts as unterminated. The
    // reference x100000041 has the low 32 bits of the letter A, so a number that wrapped around
    // would pass as valid.
    const std::pair<std::string, std::string_view> cases[] = {
        {"<p><a target='7'/></p>", "inline target refers to unknown nid"},
        {"<em>a</em>", "unknown block element: em"},
        {"<p><front-matter/></p>", "unknown block element: front-matter"},
        {"<doc/>", "doc must be the sole root element"},
        {"<front-matters/>", "invalid metadata element"},
        {"words", "text is not allowed in this container"},
        {"<front-matter a=''/>", "front-matter has no attributes"},
        {"<front-matter/><front-matter/>", "duplicate front-matter"},
        {"<p><!-- c --></p>", "expected name (no namespace prefixes)"},
        {"<x:p/>", "whitespace required before attribute"},
        {"<p alt='' alt=''/>", "duplicate attribute"},
        {"<p xml:lang='en'/>", "expected = after attribute"},
        {"<p alt=a/>", "attribute must be quoted"},
        {"<p><strong><em/></strong></p>", "expected closing tag"},
        {"<p><img>a</img></p>", "expected closing tag"},
        {"<p></q>", "mismatched closing tag: expected p, found q"},
        {"<p></p a>", "expected > after closing tag"},
        {"<p>]]]></p>", "CDATA end delimiter is not allowed in text"},
        {"<p alt='<'/>", "unescaped <"},
        {"<p>&" + repeated("a", 34) + ";</p>", "unterminated entity"},
        {"<p>&" + repeated("a", 33) + ";</p>", "unknown entity (no custom entities)"},
        {"<p>&#0;</p>", "invalid numeric character reference"},
        {"<p>&#xD800;</p>", "invalid numeric character reference"},
        {"<p>&#x100000041;</p>", "invalid numeric character reference"},
        {"<p>\xFF</p>", "invalid UTF-8 or XML character"},
        {"<p level='+1'/>", "invalid integer attribute"},
        {"<p width='2147483648'/>", "invalid integer attribute"},
        {"<p nid='-1'/>", "invalid unsigned attribute: nid"},
        {"<p><img width='65536'/></p>", "invalid unsigned attribute: width"},
        {"<p nid='0'/>", "duplicate or zero nid"},
        {"<p nid='4'/><p nid='4'/>", "duplicate or zero nid"},
        {"<p expanded='no'/>", "expected true or false"},
        {"<p scale=' 1.5'/>", "invalid scale attribute"},
        {"<p scale='inf'/>", "invalid scale attribute"},
        {"<p scale='1e50'/>", "invalid scale attribute"},
        {"<p href='a'/>", "unknown node attribute: href"},
        {"<p title='a'/>", "unknown node attribute: title"},
        {"<p><em role='x'/></p>", "unknown inline role"},
        {"<p><em marks='em  big'/></p>", "unknown inline mark: big"},
        {"<p><author href='a'/></p>", "unknown inline attribute: href"},
        {"<p><a ref='a'/></p>", "unknown inline attribute: ref"},
    };
    for (const auto& [content, reason] : cases)
        EXPECT_THAT(read_failure("<doc>" + content + "</doc>"), EndsWith(concat({": ", reason}))) << content;
}

TEST(XmlReader, RefusesEveryTruncationOfAFile)
{
    constexpr std::string_view kText = "<doc lang='é'><p>a &amp; <em>b</em><img src=\"c\"/></p></doc>";
    // Runs from the empty text to one byte short of the whole, and so also cuts between the two
    // bytes of é.
    for (std::size_t size = 0; size < kText.size(); ++size)
        EXPECT_THAT(read_failure(kText.substr(0, size)), StartsWith("XML at byte ")) << size;
}

}  // namespace
}  // namespace quorvel
