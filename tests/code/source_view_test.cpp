/*
 * Checks the view of a document's source. source_view_text yields the XML or raw text with a
 * possible warning, and source_view_document turns that into a code block, below a note if there
 * is a warning.
 */
#include <stdexcept>
#include <string>

#include <gmock/gmock.h>

#include "code/source_view.h"
#include "document/node_building.h"
#include "support/document_fixture.h"
#include "support/document_outline.h"

namespace quorvel {
namespace {

using testing::EndsWith;
using testing::StartsWith;

class SourceView : public DocumentFixture {
protected:
    SourceViewText xml() const { return source_view_text(doc, SelectorKind::SourceXml, "unused"); }
};

TEST_F(SourceView, TellsEmptyRawTextFromNone)
{
    // An empty string is raw text that exists and is shown as an empty block; nullopt means that
    // there is none, which gives a message instead.
    EXPECT_EQ(document_outline(source_view_document(source_view_text(doc, SelectorKind::SourceRaw, ""))),
              R"(codeblock[src=text](""))");
    EXPECT_THAT(source_view_text(doc, SelectorKind::SourceRaw, std::nullopt).text,
                StartsWith("Raw source is unavailable"));
}

TEST_F(SourceView, WarnsAboveTheXmlOfTextThatItLeavesOut)
{
    EXPECT_EQ(document_outline(source_view_document(xml())), R"(codeblock[src=xml]("<doc nid="1"/>\n"))");

    doc.append_span(add(root, NodeKind::Section, "see"), inline_link("", "/there"));
    EXPECT_THAT(
        document_outline(source_view_document(xml())),
        StartsWith(
            R"(note[src=warning]("Invalid document structure: 1 node holds inline text where )"
            R"(this format allows none; it is left out below:\n• <section> #2: see /there") codeblock)"));
}

TEST_F(SourceView, KeepsTheWarningShort)
{
    // The é starts at byte 60 and takes two bytes. It is dropped whole, so no half character
    // stands before the ellipsis.
    const std::string start(59, 'a');
    for (int count = 0; count < 7; ++count)
        add(root, NodeKind::List, start + "é");
    EXPECT_THAT(xml().warning, StartsWith("Invalid document structure: 7 nodes hold "));
    // The lists have the numbers 2 to 8. Five are named, the last being 6, and the other two are
    // only counted.
    EXPECT_THAT(xml().warning, EndsWith("\n• <ul> #6: " + start + "…\n• … and 2 more"));
}

TEST_F(SourceView, ThrowsForWhatItCannotShow)
{
    EXPECT_THROW(source_view_text(doc, SelectorKind::Gallery, ""), std::invalid_argument);
    // The byte FF is not valid UTF-8.
    add(root, NodeKind::Paragraph, "\xFF");
    EXPECT_THROW(xml(), std::invalid_argument);
}

}  // namespace
}  // namespace quorvel
