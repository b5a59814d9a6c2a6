#pragma once

#include <cstddef>
#include <string_view>
#include <unordered_map>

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
