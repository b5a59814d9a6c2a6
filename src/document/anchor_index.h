#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "document/document.h"

namespace quorvel {

/// The places that a link within a document names, kept between its states as `FootnoteIndex` keeps the
/// notes: bringing it up to date reads only the nodes written since, so that a link is resolved in about
/// the same time however long the document is. Its answers are those of `find_anchor_node`.
///
/// It holds no text, only a hash of each label and of the head of each block's text, in lower case, beside
/// the node's place in the node table; a name looked up is compared with the nodes whose hashes agree.
class AnchorIndex {
public:
    /// Reads what changed in `doc` since the index last saw a document; any document may follow any other.
    void catch_up(const Document& doc);

    /// The node that `href` names in `doc`, as `find_anchor_node` finds it; `doc` must be the document last
    /// caught up with.
    NodeId find(const Document& doc, std::string_view href) const;

    /// Catches up with `doc` and answers for it.
    NodeId find_in(const Document& doc, std::string_view href)
    {
        catch_up(doc);
        return find(doc, href);
    }

private:
    using Place = std::uint32_t;
    using Hash = std::uint32_t;  ///< Never 0, which stands for none.

    /// Places by hash. An entry whose node no longer has that hash is passed over and dropped when the
    /// entries are next put in order, so that an edit writes none of the others.
    class Places {
    public:
        void add(Hash hash, Place place) { recent_.push_back({hash, place}); }
        /// Puts the entries in order once enough have come since, keeping those that `current` still gives.
        void tidy(const std::vector<Hash>& current, std::size_t live);
        template <typename Visit>
        void visit(Hash hash, const std::vector<Hash>& current, Visit visit) const;

    private:
        using Entry = std::pair<Hash, Place>;
        std::vector<Entry> sorted_;
        std::vector<Entry> recent_;
    };

    /// The first node made with this label, or the first such note.
    NodeId by_label(const Document& doc, std::string_view name, bool notes_only) const;
    NodeId by_text(const Document& doc, std::string_view name) const;
    NodeId heading_containing(const Document& doc, std::string_view name) const;

    SeenStamps seen_;
    std::vector<Hash> label_of_;  ///< The hash of each node's label, by place.
    std::vector<Hash> text_of_;   ///< The hash of the head of each text block's text, by place.
    std::vector<bool> heading_;   ///< Whether the node at each place is a heading.
    /// Of each heading's text, by place: a bit for each pair of neighbouring bytes that it holds, lowered, so
    /// that a name is looked for only in the headings that hold all of its pairs.
    std::vector<std::uint32_t> pairs_of_;
    std::size_t labels_ = 0;  ///< How many places have a label, a text and a heading.
    std::size_t texts_ = 0;
    std::size_t headings_live_ = 0;
    Places labels_by_hash_;
    Places texts_by_hash_;
    std::vector<Place> headings_;  ///< Every heading's place, and some that were headings once.
};

}  // namespace quorvel
