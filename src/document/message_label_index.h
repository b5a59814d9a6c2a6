#pragma once

#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "document/document.h"

namespace quorvel {

/// The messages of a document by their labels, kept between its states, so that what a message answers is
/// found in the same time however long the thread is. Of messages labelled alike, the first made is the
/// one named, as a walk over the node table in order finds it.
///
/// It holds a hash of each message's label beside the message's place in the node table, a few bytes a
/// message, and compares a label looked up with the messages whose hashes agree.
class MessageLabelIndex {
public:
    /// Reads what changed in `doc` since the index last saw a document; any document may follow any other.
    void catch_up(const Document& doc);

    /// The message labelled `label` in `doc`, which must be the document last caught up with, or `kNoNode`.
    NodeId find(const Document& doc, std::string_view label) const;

private:
    using Place = std::uint32_t;
    using Hash = std::uint32_t;
    /// A message's hash and its place, in that order, so that the messages of one label lie together, first
    /// made first.
    using Entry = std::pair<Hash, Place>;

    static Hash hash_of(std::string_view label);
    void forget(Place place);

    SeenStamps seen_;
    std::vector<Entry> entries_;  ///< In order.
    /// The hash under which the message at each place is held, or none for a node that is not one.
    std::vector<std::pair<bool, Hash>> held_;
};

}  // namespace quorvel
