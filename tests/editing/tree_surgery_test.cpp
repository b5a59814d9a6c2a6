#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "editing/tree_surgery.h"
#include "support/document_outline.h"
#include "support/outline_reader.h"

namespace quorvel {
namespace {

/// Two ordered lists and a bulleted one with a paragraph between each, each list long enough at times for
/// its children to be shared by copies.
Document three_lists(std::mt19937& random)
{
    std::string outline;
    for (const char* list : {"ol", "ul", "ol"}) {
        outline += list;
        outline += '(';
        const auto items = random() % 100;
        for (std::uint32_t item = 0; item < items; ++item)
            outline += "li[level=" + std::to_string(item + 1) + "](\"item " + std::to_string(item) + "\") ";
        outline += ") p(\"between\") ";
    }
    return read_outline(outline).doc;
}

TEST(TreeSurgery, MovesARunOfChildrenAsMovingEachInTurnWould)
{
    for (std::uint32_t seed = 0; seed < 60; ++seed) {
        std::mt19937 random(seed);
        const Document original = three_lists(random);
        const std::string before = document_outline(original);
        const NodeIdsView top = original.get(original.root).children;
        const std::size_t from_list = random() % 3;
        const NodeId from = top[2 * from_list];
        // Another list or the top.
        const NodeId to = random() % 4 == 0 ? original.root : top[2 * ((from_list + 1 + random() % 2) % 3)];
        const std::size_t count = original.get(from).children.size();
        const std::size_t first = random() % (count + 1);
        const std::size_t end = first + random() % (count + 2 - first);
        const std::size_t moved = std::min(end, count) - first;
        const std::size_t index = random() % (original.get(to).children.size() + 1);

        Document batched = original;
        move_children(batched, from, first, end, to, index);
        Document one_by_one = original;
        const std::vector<NodeId> run(
            original.get(from).children.begin() + static_cast<std::ptrdiff_t>(first),
            original.get(from).children.begin() + static_cast<std::ptrdiff_t>(first + moved));
        // From the last, as each then leaves those before it in the run as they were.
        for (auto id = run.rbegin(); id != run.rend(); ++id)
            move_node(one_by_one, *id, to, index);

        EXPECT_EQ(document_outline(batched), document_outline(one_by_one)) << seed;
        for (const NodeId id : run)
            EXPECT_EQ(batched.get(id).parent, to) << seed;
        EXPECT_EQ(document_outline(original), before) << seed;
    }
}

}  // namespace
}  // namespace quorvel
