#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <span>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <gtest/gtest.h>

#include "layout/layout_boxes.h"

namespace quorvel {

/// Checks that the box `find` gives for each node up to `next_id` is the first of that node that a walk over
/// the boxes read whole meets, however the boxes were kept from the layouts before them.
inline void expect_found_as_walked(const LayoutBoxes& boxes, NodeId next_id, std::string_view what)
{
    std::unordered_map<NodeId, std::size_t> first;
    std::size_t index = 0;
    for (const LayoutBox& box : boxes)
        first.try_emplace(box.node, index++);
    // Found a few at once, all at once, and a few spread thinly among many boxes, out of order and some
    // twice, as the marks of a long page are, they are each found where they are found alone.
    std::vector<NodeId> every(next_id + 1);
    std::iota(every.begin(), every.end(), NodeId{0});
    std::vector<NodeId> spread;
    for (std::int64_t node = next_id; node >= 0; node -= 97)
        spread.insert(spread.end(), {static_cast<NodeId>(node), static_cast<NodeId>(node / 2)});
    for (const std::span<const NodeId> nodes :
         {std::span<const NodeId>(every).first(std::min<std::size_t>(3, every.size())),
          std::span<const NodeId>(every), std::span<const NodeId>(spread)}) {
        const std::vector<LayoutBoxes::iterator> found = boxes.find_each(nodes);
        for (std::size_t each = 0; each < nodes.size(); ++each)
            if (found[each] != boxes.find(nodes[each])) {
                ADD_FAILURE() << what << ": node " << nodes[each] << " is found elsewhere among others";
                return;
            }
    }
    for (NodeId node = 0; node <= next_id; ++node) {
        const auto walked = first.find(node);
        const std::size_t expected = walked == first.end() ? boxes.size() : walked->second;
        if (boxes.find(node).index() != expected) {
            ADD_FAILURE() << what << ": the box found of node " << node << " is not the first of its node";
            return;
        }
    }
}

}  // namespace quorvel
