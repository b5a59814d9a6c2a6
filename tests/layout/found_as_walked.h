#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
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
    // The runs of rows, which a look for a table's rows reads alone, are every run that spans, however the
    // runs came to be held.
    std::vector<BoxRun> spanning;
    std::ranges::copy_if(boxes.runs(), std::back_inserter(spanning), &BoxRun::spans);
    const auto same = [](const BoxRun& a, const BoxRun& b) {
        return a.first == b.first && a.end == b.end && a.stamp == b.stamp && a.across == b.across &&
               a.top == b.top;
    };
    if (!std::ranges::equal(boxes.spanning_runs(), spanning, same)) {
        ADD_FAILURE() << what << ": " << std::ranges::distance(boxes.spanning_runs())
                      << " runs are listed as spanning of " << spanning.size();
        return;
    }
    std::unordered_map<NodeId, std::size_t> first;
    std::vector<LayoutBox> walked_boxes;
    for (const LayoutBox& box : boxes) {
        first.try_emplace(box.node, walked_boxes.size());
        walked_boxes.push_back(box);
    }
    // A box found is read where it lies, as is the one after it: the runs that it and that one lie in are
    // the iterator's own.
    const auto reads_as_walked = [&](LayoutBoxes::iterator found) {
        const std::size_t at = found.index();
        return at >= walked_boxes.size() ||
               (*found == walked_boxes[at] &&
                (at + 1 == walked_boxes.size() || *++found == walked_boxes[at + 1]));
    };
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
            if (found[each] != boxes.find(nodes[each]) || !reads_as_walked(found[each])) {
                ADD_FAILURE() << what << ": node " << nodes[each] << " is found elsewhere among others";
                return;
            }
    }
    // Looked for first at any box at all, as a hint from another layout may name, each is still found at its
    // first: a box taken at its hint is the first of its node, and one of another node is passed over.
    std::vector<NodeId> of_each_box;
    std::vector<std::size_t> each_box;
    for (std::size_t box = 0; box < boxes.size(); ++box) {
        of_each_box.push_back(boxes.node(box));
        each_box.push_back(box);
    }
    for (const std::size_t shift : {0, 1}) {
        const std::vector<LayoutBoxes::iterator> found =
            boxes.find_each(std::span(of_each_box).subspan(std::min(shift, of_each_box.size())), each_box);
        for (std::size_t each = 0; each < found.size(); ++each)
            if (found[each].index() != first.at(of_each_box[each + shift]) || !reads_as_walked(found[each])) {
                ADD_FAILURE() << what << ": node " << of_each_box[each + shift] << " looked for at box "
                              << each << " is not found at its first box";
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
