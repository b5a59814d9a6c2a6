/*
 * Exercises links between blocks: collecting the edges that leave a document, finding the
 * references to a label, naming the address of a section, and following or previewing a target.
 * The `Links` tests build small documents by hand and compare exact lists and strings. The last
 * test instead edits documents at random and holds `KeptBacklinks`, which is updated step by step,
 * to the entries that `collect_backlinks` gathers afresh.
 */
#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gmock/gmock.h>

#include "document/links.h"
#include "document/node_building.h"
#include "support/document_fixture.h"

namespace quorvel {
namespace {

using testing::ElementsAre;

class Links : public DocumentFixture {
protected:
    NodeId add_include(std::string_view source)
    {
        const NodeId include = add(root, NodeKind::Include);
        doc.edit(include).set_src(source);
        return include;
    }

    // The member pointer picks which text field of each entry to return, so one helper serves the
    // tests of targets and of contexts.
    std::vector<std::string> backlinks(std::string_view label, const std::string BacklinkEntry::*field) const
    {
        std::vector<std::string> values;
        for (const BacklinkEntry& entry : collect_backlinks(doc, label))
            values.push_back(entry.*field);
        return values;
    }
};

TEST_F(Links, EdgesComeFromIncludesMessagesLinksAndCitations)
{
    const NodeId include = add_include("other.md");
    // The message is made with `kNoNode` as its parent, and its edges are still expected.
    const NodeId message = add(kNoNode, NodeKind::Message);
    // The edge carries "intro": the "about:" prefix marks the kind of edge and is cut from the
    // target.
    doc.edit(message).set_alt("about:intro");
    doc.append_span(message, inline_link("Ada", "/ada")).set_rel("author");
    // The `rel` of a citation does not reach its edge, which is expected with an empty one. The
    // footnote reference and the link with an empty target below yield no edge.
    doc.append_span(message,
                    {.kind = InlineKind::Cite, .attributes = SpanAttributes{.href = "key", .rel = "unused"}});
    doc.append_span(message,
                    {.kind = InlineKind::FootnoteRef, .attributes = SpanAttributes{.href = "#fn:1"}});
    doc.append_span(message, inline_link("nowhere", ""));

    EXPECT_THAT(collect_link_edges(doc), ElementsAre(LinkEdge{include, LinkEdgeKind::Include, "", "other.md"},
                                                     LinkEdge{message, LinkEdgeKind::About, "", "intro"},
                                                     LinkEdge{message, LinkEdgeKind::Link, "author", "/ada"},
                                                     LinkEdge{message, LinkEdgeKind::Cite, "", "key"}));
}

TEST_F(Links, BacklinksAreTheLocalReferencesToALabel)
{
    const NodeId paragraph = add(root, NodeKind::Paragraph);
    // Case and a file part before the "#" are ignored, so "other.md#Intro" counts. A web address
    // does not, nor does "intro.md", which has no "#", nor "#intro2", which merely starts with the
    // label.
    for (const char* href :
         {"#intro", "other.md#Intro", "intro", "https://a.org/#intro", "intro.md", "#intro2"})
        doc.append_span(paragraph, inline_link("link", href));
    doc.append_span(paragraph,
                    {.kind = InlineKind::Cite, .attributes = SpanAttributes{.href = "cite:intro"}});
    add_include("#INTRO");
    // Left out of the expected targets, although a link of the same form counts: an include with a
    // file part refers to the other file.
    add_include("other.md#intro");

    for (std::string_view label : {"Intro", "#Intro"})
        EXPECT_THAT(backlinks(label, &BacklinkEntry::target),
                    ElementsAre("#intro", "other.md#Intro", "intro", "cite:intro", "#INTRO"));
    EXPECT_TRUE(collect_backlinks(doc, "intro.md").empty());
    EXPECT_TRUE(collect_backlinks(doc, "").empty());
}

TEST_F(Links, ABacklinkShowsOneShortLineOfItsBlock)
{
    // With 59 letters before it, the two-byte "é" straddles byte 60. The cut falls before it, not
    // inside it, and leaves the filler and an ellipsis.
    const std::string filler(59, 'x');
    for (const std::string& text : {std::string(" a\n\tb "), std::string(" "), filler + "é and more"})
        doc.append_span(add(root, NodeKind::Paragraph), inline_link(text, "#x"));
    // An include has no text of its own here, so its source serves as the context.
    add_include("#x");

    EXPECT_THAT(backlinks("x", &BacklinkEntry::context), ElementsAre("a b", "(empty)", filler + "…", "#x"));
}

TEST_F(Links, ASectionIsAddressedByItsLabelOrElseByItsHeading)
{
    const NodeId section = add(root, NodeKind::Section);
    EXPECT_EQ(address_label(doc, add(section, NodeKind::Paragraph, "Text")), "");
    EXPECT_EQ(address_label(doc, section), "");

    // The steps from here go up in precedence: the heading's text with its whitespace collapsed,
    // then the heading's label, then the section's own label.
    const NodeId heading = add(section, NodeKind::Heading, " Getting\n started ");
    EXPECT_EQ(address_label(doc, section), "Getting started");
    doc.edit(heading).set_label("heading");
    EXPECT_EQ(address_label(doc, section), "heading");
    doc.edit(section).set_label("section");
    EXPECT_EQ(address_label(doc, section), "section");
}

TEST_F(Links, OnlyLocalTargetsAreTranscludedFollowedAndPreviewed)
{
    const NodeId section = add(root, NodeKind::Section);
    doc.edit(section).set_label("x");
    add(section, NodeKind::Heading, "Long " + std::string(100, 'y'));
    const NodeId body = add(section, NodeKind::Paragraph, "Body");

    // Transcluding a section gives the block below its heading, whereas the jump further down
    // lands on the section itself.
    for (std::string_view target : {"x", "#x"})
        EXPECT_EQ(resolve_transclude_local(doc, target), body) << target;
    // "other.md#x" finds nothing even though "x" exists here: unlike in backlinks, a file part
    // rules the target out.
    for (std::string_view target : {"", "#", "other.md#x", "#missing"}) {
        EXPECT_EQ(resolve_transclude_local(doc, target), kNoNode) << target;
        EXPECT_FALSE(jump_to_href(doc, target)) << target;
        EXPECT_FALSE(link_preview_text(doc, target)) << target;
    }
    EXPECT_EQ(jump_to_href(doc, "#x"), Caret{section});
    // The preview is cut at 80 bytes, 5 for "Long " and 75 letters, and the ellipsis comes on top.
    EXPECT_EQ(link_preview_text(doc, "#x"), "Long " + std::string(75, 'y') + "…");
    EXPECT_EQ(link_preview_text(doc, "#long"), "Long " + std::string(75, 'y') + "…");
}

TEST_F(Links, APreviewSaysWhatTheBlocksBelowATargetHold)
{
    const NodeId section = add(root, NodeKind::Section);
    doc.edit(section).set_label("params");
    add(section, NodeKind::Heading, "Process Parameters");
    const NodeId list = add(section, NodeKind::List);
    add(list, NodeKind::ListItem, " first\n item ");
    add(section, NodeKind::Paragraph, std::string(200, 'z'));
    const NodeId bare = add(root, NodeKind::Section);
    doc.edit(bare).set_label("bare");
    // A rule holds no text, so the preview is absent and not an empty string.
    add(bare, NodeKind::Rule);

    // Again 80 bytes before the ellipsis: 18 for the heading, 4 for each of the two separators, as
    // "·" takes two bytes, 10 for the item and 44 letters.
    EXPECT_EQ(link_preview_text(doc, "#params"),
              "Process Parameters · first item · " + std::string(44, 'z') + "…");
    EXPECT_FALSE(link_preview_text(doc, "#bare"));
}

/// The entries as text, each with its node, kind, target and context.
std::vector<std::string> shown(const std::vector<BacklinkEntry>& entries)
{
    std::vector<std::string> rows;
    for (const BacklinkEntry& entry : entries)
        rows.push_back(std::to_string(entry.node) + " " + std::string(link_edge_kind_name(entry.kind)) + " " +
                       entry.target + " " + entry.rel + " " + entry.context);
    return rows;
}

TEST(KeptBacklinks, FollowEditsToTheEntriesOfAWholeCollection)
{
    static constexpr std::string_view kTargets[] = {"#a", "#A", "other.md#a", "#b", "https://x/#a", "a"};
    for (std::uint32_t seed = 0; seed < 20; ++seed) {
        std::mt19937 random(seed);
        Document doc;
        doc.create(NodeKind::Doc);
        std::vector<Document> earlier;
        KeptBacklinks kept;
        // Half the walks keep a copy of the entries up to date beside them, as the backlinks window does.
        const bool copied = seed % 2 == 1;
        // Filled through `update` alone, so any change that `update` fails to pass on shows as a
        // difference from the kept entries.
        std::vector<BacklinkEntry> copy;
        for (int step = 0; step < 150; ++step) {
            const auto any_node = [&] { return static_cast<NodeId>(1 + random() % (doc.next_id() - 1)); };
            // Saved before the edit, so the list is never empty when a state is drawn from it;
            // drawing the newest one leaves the document as it was.
            earlier.push_back(doc);
            switch (random() % 6) {
            case 0: {
                const NodeId paragraph = doc.create(NodeKind::Paragraph, doc.root);
                doc.append_text(paragraph, "see ");
                doc.append_text(paragraph, "there", InlineKind::Link)
                    .set_href(SharedString(kTargets[random() % std::size(kTargets)]));
                break;
            }
            case 1:
                // Paragraphs from the default case have no spans, and `back()` needs one. In a
                // paragraph with a link the last span is the link, so this edit changes a target.
                if (const NodeId id = any_node(); !doc.get(id).spans.empty())
                    doc.edit(id).spans.back().set_href(
                        SharedString(kTargets[random() % std::size(kTargets)]));
                break;
            case 2:
                // The first span is the plain text before the link, so the target stays and the
                // context of the entry changes.
                if (const NodeId id = any_node(); !doc.get(id).spans.empty())
                    doc.edit(id).spans.front().text = "words " + std::to_string(step);
                break;
            case 3: doc.detach(any_node()); break;
            case 4: doc = earlier[random() % earlier.size()]; break;
            default: doc.create(NodeKind::Paragraph, doc.root); break;
            }
            // The label switches as well: "a" for steps 0 to 29, "#b" for 30 to 39, then "a" again
            // from 40, so the kept entries must also follow a new question.
            const std::string_view label = step % 40 < 30 ? "a" : "#b";
            const std::vector<std::string> before = shown(kept.entries());
            const bool touched = kept.update(doc, label, copied ? &copy : nullptr);
            ASSERT_EQ(shown(kept.entries()), shown(collect_backlinks(doc, label)))
                << "seed " << seed << " step " << step;
            if (copied) {
                ASSERT_EQ(shown(copy), shown(kept.entries())) << "seed " << seed << " step " << step;
            }
            // A false result promises that the entries are as they were. A true one is not checked
            // for a real change.
            if (!touched) {
                ASSERT_EQ(shown(kept.entries()), before) << "seed " << seed << " step " << step;
            }
        }
    }
}

}  // namespace
}  // namespace quorvel
