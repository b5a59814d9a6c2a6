#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "document/document.h"

namespace quorvel {

/// The footnotes of a document by label, kept between its states: bringing it up to date reads only the
/// nodes written since, so a reference is resolved in the same time however many notes the document has.
/// Its answers are those of `find_footnote`, the first note made of those labelled alike, ASCII case aside.
///
/// It holds no label, only a hash of each in lower case beside the note's place in the node table, so
/// that it costs a few bytes a note: a label looked up is compared with the notes whose hashes agree.
class FootnoteIndex {
public:
    /// Reads what changed in `doc` since the index last saw a document; any document may follow any other.
    void catch_up(const Document& doc);

    /// The note labelled `label` in `doc`, which must be the document last caught up with, or `kNoNode`.
    NodeId find(const Document& doc, std::string_view label) const;

    /// Catches up with `doc` and answers for it.
    NodeId find_in(const Document& doc, std::string_view label)
    {
        catch_up(doc);
        return find(doc, label);
    }

private:
    using Place = std::uint32_t;
    using Hash = std::uint32_t;
    /// A note's hash and its place, in that order, so that the notes of one label lie together, first made
    /// first.
    using Entry = std::pair<Hash, Place>;

    static Hash hash_of(std::string_view label);
    void forget(Place place);

    SeenStamps seen_;
    std::vector<Entry> entries_;  ///< In order.
    /// The hash under which the note at each place is held, or none for a node that is not a note.
    std::vector<std::pair<bool, Hash>> held_;
};

}  // namespace quorvel
