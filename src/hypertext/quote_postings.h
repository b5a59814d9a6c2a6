#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

#include "document/caret.h"
#include "hypertext/quote_normalize.h"

namespace quorvel::quoting {

/// Which messages hold which keys, kept as messages come, go and change: a sorted list, and beside it what
/// was added and taken out since, folded in once that has grown to a share of the list.
class KeptPostings {
public:
    struct Entry {
        Key key = 0;
        NodeId message = kNoNode;

        auto operator<=>(const Entry&) const = default;
    };

    /// Made afresh: `add_unsorted` for each message, then `sort`, before any other call.
    void clear();
    void add_unsorted(std::span<const Key> keys, NodeId message);
    void sort();

    void add(std::span<const Key> keys, NodeId message);
    void remove(std::span<const Key> keys, NodeId message);

    /// How many messages hold the key.
    std::size_t count(Key key) const;
    bool holds(Key key, NodeId message) const;

    /// Calls `visit` with each message that holds the key.
    template <typename Visit>
    void for_each(Key key, Visit visit) const
    {
        const auto [first, last] = std::ranges::equal_range(base_, key, {}, &Entry::key);
        const auto [gone, gone_end] = std::ranges::equal_range(removed_, key, {}, &Entry::key);
        auto skip = gone;
        for (auto at = first; at != last; ++at) {
            while (skip != gone_end && *skip < *at)
                ++skip;
            if (skip == gone_end || *skip != *at)
                visit(at->message);
        }
        const auto [added, added_end] = std::ranges::equal_range(added_, key, {}, &Entry::key);
        for (auto at = added; at != added_end; ++at)
            visit(at->message);
    }

private:
    void fold_in_when_grown();

    std::vector<Entry> base_;
    std::vector<Entry> added_;    ///< Sorted; none of them in `base_`.
    std::vector<Entry> removed_;  ///< Sorted; all of them in `base_`.
};

}  // namespace quorvel::quoting
