#include <array>
#include <cstddef>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "document/footnote_index.h"
#include "document/message_label_index.h"
#include "document/text_queries.h"

namespace quorvel {
namespace {

constexpr std::array<std::string_view, 5> kLabels = {"a", "A", "note1", "Note1", "2"};

/// The first message made with the label, as a walk through the node table finds it.
NodeId first_message(const Document& doc, std::string_view label)
{
    for (const NodeView node : doc.nodes)
        if (node.kind == NodeKind::Message && !label.empty() && node.label().view() == label)
            return node.id;
    return kNoNode;
}

/// Blocks of a kind made, relabelled, turned into other blocks and back, detached, and whole documents
/// swapped for earlier states and for others, as undo and a change of tab do; `check` runs after each step
/// on the document, and now and then on the other.
template <typename Check>
void walk_labelled_blocks(NodeKind kind, Check check)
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
        other.edit(other.create(kind, 1)).set_label(SharedString("note1"));
        for (int step = 0; step < 300; ++step) {
            const auto some_node = [&] { return static_cast<NodeId>(1 + pick(doc.nodes.size())); };
            switch (pick(8)) {
            case 0:
            case 1:
                doc.edit(doc.create(kind, root))
                    .set_label(SharedString(std::string(kLabels[pick(kLabels.size())])));
                break;
            case 2:
                doc.edit(some_node()).set_label(SharedString(std::string(kLabels[pick(kLabels.size())])));
                break;
            case 3: {
                Node& node = doc.edit(some_node());
                if (node.kind != NodeKind::Doc)
                    node.kind = node.kind == kind ? NodeKind::Paragraph : kind;
                break;
            }
            case 4: earlier.push_back(doc); break;
            case 5:
                if (!earlier.empty()) {
                    doc = earlier[pick(earlier.size())];
                    break;
                }
                [[fallthrough]];
            case 6: check(other, step); break;
            case 7:
                if (doc.nodes.size() > 1)
                    doc.detach(some_node());
                break;
            }
            check(doc, step);
        }
    }
}

TEST(FootnoteIndex, AnswersAsAWalkThroughTheDocumentAfterEveryEdit)
{
    FootnoteIndex index;
    walk_labelled_blocks(NodeKind::Footnote, [&](const Document& doc, int step) {
        // Every label, in any case.
        for (std::string_view label : {"a", "A", "note1", "NOTE1", "2", "gone", ""})
            EXPECT_EQ(index.find_in(doc, label), find_footnote(doc, label))
                << "label " << label << ", step " << step;
        // It holds the notes that an index made afresh holds, no note it had before and none twice.
        FootnoteIndex afresh;
        afresh.catch_up(doc);
        EXPECT_EQ(index.held(), afresh.held()) << "step " << step;
        std::size_t notes = 0;
        for (const NodeView node : doc.nodes)
            notes += node.kind == NodeKind::Footnote ? 1 : 0;
        EXPECT_EQ(afresh.held(), notes) << "step " << step;
    });
}

TEST(MessageLabelIndex, AnswersAsAWalkThroughTheDocumentAfterEveryEdit)
{
    MessageLabelIndex index;
    walk_labelled_blocks(NodeKind::Message, [&](const Document& doc, int step) {
        index.catch_up(doc);
        for (std::string_view label : {"a", "A", "note1", "Note1", "2", "gone", ""})
            EXPECT_EQ(index.find(doc, label), first_message(doc, label))
                << "label " << label << ", step " << step;
        MessageLabelIndex afresh;
        afresh.catch_up(doc);
        EXPECT_EQ(index.held(), afresh.held()) << "step " << step;
    });
}

}  // namespace
}  // namespace quorvel
