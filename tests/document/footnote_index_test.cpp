/*
 * Runs random edits on a document and checks after each step that a `FootnoteIndex` finds the same
 * note as `find_footnote`, which serves as the reference. One index lives through the 300 steps of
 * a seed and is also asked about a second document, so answers left over from another state or
 * document would show up as a mismatch.
 */
#include <array>
#include <cstddef>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "document/footnote_index.h"
#include "document/text_queries.h"

namespace quorvel {
namespace {

constexpr std::array<std::string_view, 5> kLabels = {"a", "A", "note1", "Note1", "2"};

/// Every label, in any case, as the index and a walk through the document answer it.
void expect_agrees(FootnoteIndex& index, const Document& doc, int step)
{
    // "NOTE1" is in no label the test sets, so it can match through case folding alone; "gone" and
    // the empty label are given to no note.
    for (std::string_view label : {"a", "A", "note1", "NOTE1", "2", "gone", ""})
        EXPECT_EQ(index.find_in(doc, label), find_footnote(doc, label))
            << "label " << label << ", step " << step;
}

// Notes made, relabelled, turned into other blocks and back, detached, and whole documents swapped for
// earlier states and for others, as undo and a change of tab do.
TEST(FootnoteIndex, AnswersAsAWalkThroughTheDocumentAfterEveryEdit)
{
    for (unsigned seed = 1; seed <= 12; ++seed) {
        std::mt19937 random(seed);
        const auto pick = [&](std::size_t below) {
            return std::uniform_int_distribution<std::size_t>(0, below - 1)(random);
        };
        Document doc;
        const NodeId root = doc.create(NodeKind::Doc);
        std::vector<Document> earlier;
        Document other;
        other.create(NodeKind::Doc);
        other.edit(other.create(NodeKind::Footnote, 1)).set_label(SharedString("note1"));
        FootnoteIndex index;
        for (int step = 0; step < 300; ++step) {
            // Ids run from 1 to the size of the node table, so the root can be drawn too.
            const auto some_node = [&] { return static_cast<NodeId>(1 + pick(doc.nodes.size())); };
            switch (pick(7)) {
            case 0:
            case 1:
                doc.edit(doc.create(NodeKind::Footnote, root))
                    .set_label(SharedString(std::string(kLabels[pick(kLabels.size())])));
                break;
            case 2:
                doc.edit(some_node()).set_label(SharedString(std::string(kLabels[pick(kLabels.size())])));
                break;
            case 3: {
                Node& node = doc.edit(some_node());
                // The root keeps its kind, since new notes are created under it.
                if (node.kind != NodeKind::Doc)
                    node.kind = node.kind == NodeKind::Footnote ? NodeKind::Paragraph : NodeKind::Footnote;
                break;
            }
            case 4: earlier.push_back(doc); break;
            case 5:
                if (!earlier.empty()) {
                    // The restored state may have fewer nodes than the index last saw, or other
                    // labels on the same ids.
                    doc = earlier[pick(earlier.size())];
                    break;
                }
                [[fallthrough]];
            case 6: expect_agrees(index, other, step); break;
            }
            expect_agrees(index, doc, step);
        }
    }
}

}  // namespace
}  // namespace quorvel
