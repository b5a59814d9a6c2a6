#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "document/document.h"
#include "editing/diff_marks.h"
#include "editing/diff_words.h"

/// The pairing of the changed blocks of a comparison, and the marks of the words that each pair does not
/// have in common.
///
/// - `append_picked`: the items at the places that an alignment left out.
/// - `KeptPairs`: pairs each changed old block with the most similar new one left, keeping the choices of
///   the comparison before where nothing they chose from changed.
namespace quorvel::diff {

template <class T>
void append_picked(std::vector<T>& out, const std::vector<T>& items,
                   const std::vector<std::size_t>& positions)
{
    for (const std::size_t position : positions)
        out.push_back(items[position]);
}

/// Pairs each changed block of the old side, in order, with the most similar changed block of the new side
/// that is left, the first of equals, if they are similar enough, and marks the words that the two do not
/// have in common. Only blocks that share a word among the rarer of their words can be similar enough, so
/// only those are scored.
///
/// The choices of the comparison before are kept: an old block chooses again only where what it chose
/// from may have changed, where the new block it chose changed its words, went or was taken by an earlier
/// choice, or where one that changed its words, came or was left by an earlier choice would be chosen
/// before it; any other chooses as it did. The choices are those of choosing afresh, only fewer are made.
class KeptPairs {
public:
    /// `edited` tells for each side the nodes changed since the comparison before, where they are known.
    /// Answers how many old blocks chose again.
    std::size_t mark_words(const Document& old_doc, const Document& new_doc, KeptWords& kept,
                           std::array<const std::vector<NodeId>*, 2> edited, DiffMarks& marks);

    /// Whether the latest `mark_words` amended the comparison before rather than making one of its own, so
    /// that what the blocks keep still tells of that comparison.
    bool amended() const { return amended_; }

private:
    /// What changed among the new blocks since the comparison before, as far as the old blocks have come.
    class Changes;

    /// Where an edit since the comparison before left the changed blocks of both sides as they were and
    /// wrote one of them, as a letter typed into a changed block does, the choices of every other block
    /// stand as long as those around that block do: then only the one pair that it takes part in, if any,
    /// is marked again, and the marks of the rest are those of the comparison before. Answers the choices
    /// made again, or nothing where the edit may have changed more, which a whole marking then finds.
    std::optional<std::size_t> amend(const Document& old_doc, const Document& new_doc, KeptWords& kept,
                                     std::array<const std::vector<NodeId>*, 2> edited, DiffMarks& marks);

    /// An old block whose words changed chooses again among the new blocks that those before it left; where
    /// it chooses as it did, its pair's marks are those of its words now.
    std::optional<std::size_t> choose_again(KeptWords& kept, KeptWords::Block& block, std::uint64_t last);

    /// A new block whose words changed: none before the old block that took it may now prefer it, and that
    /// one must take it again; then only that pair's marks change.
    std::optional<std::size_t> follow_new_block(KeptWords& kept, const KeptWords::Block& block,
                                                std::uint64_t last);

    /// Marks again the words of the pair of `block`, at its place among the marks kept.
    void mark_again(KeptWords& kept, KeptWords::Block& block);

    /// Lets each old block in turn choose among the new blocks that those before it left, or choose as it
    /// did where `keep` holds and `changes` tells that nothing it chose from changed, and marks the words
    /// of each pair; stops where every new block is taken or too many words were compared. Answers how many
    /// chose again.
    std::size_t choose_in_order(KeptWords& kept, const std::vector<KeptWords::Block*>& old_words,
                                std::size_t unpaired, bool keep, Changes& changes, DiffMarks& marks);

    /// The new blocks whose words changed, that came or that went, and those that old blocks now gone had
    /// chosen, which are left to others now.
    void find_changes(KeptWords& kept, const std::vector<KeptWords::Block*>& new_words,
                      Changes& changes) const;

    bool chose_before_ = false;     ///< The comparison before chose pairs, whose choices the blocks keep.
    std::vector<NodeId> last_old_;  ///< The changed blocks of that comparison.
    std::vector<NodeId> last_new_;
    /// Whether it marked the words of every pair, its old blocks up to `marked_until_`, without reaching the
    /// most words compared; its marks, and where those of each old block begin in them.
    bool marked_all_ = false;
    bool budget_reached_ = false;
    std::uint32_t marked_until_ = 0;
    std::array<std::vector<DiffWordMark>, 2> last_words_;
    std::vector<std::uint32_t> old_from_;
    std::vector<std::uint32_t> new_from_;
    std::size_t most_words_ = 0;  ///< At least as many words as any changed block holds.
    bool amended_ = false;
};

}  // namespace quorvel::diff
