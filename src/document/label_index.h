#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "document/document.h"

namespace quorvel {

/// Which nodes a label index holds, and when two labels are one.
struct LabelRule {
    NodeKind kind = NodeKind::Footnote;
    /// Labels are one with ASCII case aside.
    bool ignores_case = false;
    /// A node of the kind with an empty label is left out.
    bool skips_empty = false;
};

/// The nodes of one kind in a document by label, kept between its states: bringing it up to date reads only
/// the nodes written since, so a label is found in the same time however many such nodes the document has.
/// Of nodes labelled alike, the first made is the one named, as a walk over the node table in order finds.
///
/// It holds no label, only a hash of each beside the node's place in the node table, so that it costs a
/// few bytes a labelled node and nothing for any other: a label looked up is compared with the nodes whose
/// hashes agree, and a node that changed is found under the hash of the label that the table last read
/// gave it.
class LabelIndex {
public:
    explicit LabelIndex(LabelRule rule) : rule_(rule) {}

    /// Reads what changed in `doc` since the index last saw a document; any document may follow any other.
    void catch_up(const Document& doc);

    /// The node labelled `label` in `doc`, which must be the document last caught up with, or `kNoNode`.
    NodeId find(const Document& doc, std::string_view label) const;

    /// Counts the changes to what it holds, so that an answer taken while it stands still stands.
    std::uint64_t changes() const { return changes_; }

    /// How many nodes it holds: those of its kind, and with a label where it skips empty ones, in the
    /// document last caught up with.
    std::size_t held() const { return entries_.size(); }

    /// Catches up with `doc` and answers for it.
    NodeId find_in(const Document& doc, std::string_view label)
    {
        catch_up(doc);
        return find(doc, label);
    }

private:
    using Place = std::uint32_t;
    using Hash = std::uint32_t;
    /// A node's hash and its place, in that order, so that the nodes of one label lie together, first made
    /// first.
    using Entry = std::pair<Hash, Place>;

    Hash hash_of(std::string_view label) const;
    bool holds(NodeView node) const;
    void forget(std::size_t index);

    LabelRule rule_;
    SeenStamps seen_;
    std::vector<Entry> entries_;  ///< In order.
    std::uint64_t changes_ = 0;
};

}  // namespace quorvel
