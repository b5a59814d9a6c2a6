#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "document/anchor_index.h"
#include "document/text_queries.h"
#include "support/index_walk_edits.h"

namespace quorvel {
namespace {

// Few words, so that labels, texts and headings often name one another; one is longer than the head of a
// block's text that the index hashes, and others share that head.
const std::string kLong(70, 'x');
const std::array<std::string, 9> kWords = {"intro", "Intro", "Intro part", "part",     "key",
                                           "2",     kLong,   kLong + "y",  kLong + "Y"};

std::vector<std::string> addresses()
{
    // With parts of headings that run across two of their runs, such as "intro" and "part".
    std::vector<std::string> all = {"#",         "#fn:",  "#id:",  "#nowhere", "#fn:gone",
                                    "#PART two", "#ropa", "#2Int", "#tkey",    "#o part"};
    for (const std::string& word : kWords)
        for (std::string_view form : {"#", "#id:", "#cite:", "#fn:", "#ID:"})
            all.push_back(std::string(form) + word);
    return all;
}

// Blocks made, labelled, retitled, turned into headings, notes and back, moved and detached, and whole
// documents swapped for earlier states and for others, as undo and a change of tab do.
TEST(AnchorIndex, AnswersAsAWalkThroughTheDocumentAfterEveryEdit)
{
    const std::vector<std::string> hrefs = addresses();
    for (unsigned seed = 1; seed <= 10; ++seed) {
        IndexWalkEdits edits(seed);
        const auto pick = [&](std::size_t below) { return edits.pick(below); };
        const auto word = [&] { return kWords[pick(kWords.size())]; };
        Document doc;
        const NodeId root = doc.create(NodeKind::Doc);
        Document other;
        other.create(NodeKind::Doc);
        other.append_text(other.create(NodeKind::Heading, 1), "Intro");
        AnchorIndex index;
        for (int step = 0; step < 400; ++step) {
            const auto some_node = [&] { return edits.some_node(doc); };
            constexpr std::array kKinds = {NodeKind::Paragraph, NodeKind::Heading, NodeKind::Footnote,
                                           NodeKind::Section, NodeKind::Quote};
            switch (pick(10)) {
            case 0:
            case 1: {
                const NodeId parent = pick(3) == 0 ? some_node() : root;
                const NodeId made = doc.create(kKinds[pick(kKinds.size())], parent);
                if (pick(2) == 0)
                    doc.append_text(made, word());
                if (pick(3) == 0)
                    doc.edit(made).set_label(SharedString(word()));
                break;
            }
            case 2: doc.edit(some_node()).set_label(SharedString(pick(4) == 0 ? "" : word())); break;
            case 3: {
                const NodeId id = some_node();
                doc.edit(id).spans.clear();
                for (std::size_t runs = pick(3); runs > 0; --runs)
                    doc.append_text(id, word());
                break;
            }
            case 4: {
                Node& node = doc.edit(some_node());
                if (node.kind != NodeKind::Doc)
                    node.kind = kKinds[pick(kKinds.size())];
                break;
            }
            case 5:
                if (const NodeId id = some_node(); id != root)
                    doc.detach(id);
                break;
            case 6:
                if (const NodeId id = some_node(); id != root && doc.get(id).parent == kNoNode)
                    doc.insert_child(root, pick(doc.get(root).children.size() + 1), id);
                break;
            case 7: edits.keep(doc); break;
            case 8:
                if (edits.go_back(doc))
                    break;
                [[fallthrough]];
            case 9:
                for (const std::string& href : hrefs)
                    ASSERT_EQ(index.find_in(other, href), find_anchor_node(other, href))
                        << href << ", seed " << seed << ", step " << step;
                break;
            }
            for (const std::string& href : hrefs)
                ASSERT_EQ(index.find_in(doc, href), find_anchor_node(doc, href))
                    << href << ", seed " << seed << ", step " << step;
        }
    }
}

}  // namespace
}  // namespace quorvel
