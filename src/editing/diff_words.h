#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "document/document.h"
#include "editing/alignment.h"
#include "editing/diff_marks.h"
#include "foundation/string_map.h"

/// The words of the changed blocks of a comparison, kept from one comparison to the next, and the
/// occurrences of them that tell which blocks may be similar enough to pair.
///
/// - `Vocabulary`, `BlockWords`, `tokenize_words`: a block's words, lowered, as tokens with their places.
/// - `Occurrence`, `telling_occurrences`: the occurrences that any block like a block shares one of.
/// - `KeptWords`: the words and telling occurrences of each changed block of both sides, read again only
///   once the block has changed, and which blocks of each side share each occurrence.
namespace quorvel::diff {

/// A token for each word met, lowered, the same for the same word as long as the vocabulary lasts.
class Vocabulary {
public:
    DiffToken token(std::string text)
    {
        return tokens_.try_emplace(std::move(text), static_cast<DiffToken>(tokens_.size())).first->second;
    }
    std::size_t size() const { return tokens_.size(); }

private:
    StringMap<DiffToken> tokens_;
};

/// The words of a changed block.
struct BlockWords {
    std::vector<DiffWordMark> places;
    std::vector<DiffToken> tokens;
    std::vector<DiffToken> sorted_tokens;
};

/// The words of `block`, as tokens of `vocabulary` for their lowered forms.
BlockWords tokenize_words(NodeView block, Vocabulary& vocabulary);

/// One occurrence of a word in a block: the word's token and how many of the same came before it there.
/// Two blocks have as many words in common as they have such occurrences in common.
using Occurrence = std::uint64_t;

/// The occurrences of a block's words that any block at least a little below the least similar for a pair
/// shares one of with it: all but as many as such a block must have in common less one, taken in an order of
/// all occurrences that puts the rarer words first, by their `uses`.
std::vector<Occurrence> telling_occurrences(const BlockWords& words, const std::vector<std::uint32_t>& uses);

/// Stands in the place of the telling occurrences of a block without words, which can pair only with
/// another such block.
constexpr Occurrence kWordless = UINT64_MAX;

/// The words of changed blocks, each read again only once its block has changed, in tokens that stand for
/// the same word from one comparison to the next, with the occurrences that tell which blocks may be like
/// it. Those are taken in the order of the words' uses when the words were first counted: any one order of
/// all occurrences, kept alike for every block, lets through every block similar enough to pair with, so
/// the pairs are those that the uses of the moment would give.
class KeptWords {
public:
    struct Block {
        NodeId id = kNoNode;
        Stamp stamp = 0;
        std::uint64_t seen = 0;         ///< The comparison that last asked for it.
        std::uint64_t seen_before = 0;  ///< The one that asked for it before that.
        std::uint64_t read = 0;         ///< The comparison that last read its words.
        BlockWords words;
        std::vector<Occurrence> telling;
        /// Where it stood among its side's changed blocks at the comparison that last asked for it.
        std::uint32_t position = 0;
        /// Of an old block: the new block it was last paired with as that stood, and the words that the two
        /// do not have in common.
        NodeId partner = kNoNode;
        Stamp partner_stamp = 0;
        Unaligned unaligned;
        /// Of an old block: the comparison that last chose for it, the new block it chose, if any, and how
        /// many words it compared to choose.
        std::uint64_t chosen_in = 0;
        NodeId chosen = kNoNode;
        double best = 0;  ///< The score of the one chosen, or the least for a pair if none.
        std::size_t cost = 0;
        /// Of a new block: the comparison that last paired it, and where the old block that took it stood.
        std::uint64_t paired_in = 0;
        std::uint32_t paired_by = 0;
    };

    /// The words of the blocks `ids` of `doc`, as the side `side` holds them (0 old, 1 new). Where the
    /// nodes of `doc` that changed since the comparison before are told (`edited`, in the order of their
    /// ids), a block kept from then is read again only if it is among them; its stamp is not looked up,
    /// which for thousands of changed blocks would be as many trips to memory at every letter.
    std::vector<Block*> blocks(const Document& doc, const std::vector<NodeId>& ids, int side,
                               const std::vector<NodeId>* edited);

    /// Reads the words of a block of the side `side` again, as they stand in `doc`, in this comparison.
    void read(const Document& doc, Block& block, int side);

    /// Whether the uses of words are to be counted afresh before blocks are told.
    bool must_recount() const { return uses_.empty() || vocabulary_.size() > 2 * uses_.size() + 1024; }

    /// Gives a block that has none its telling occurrences.
    void tell(Block& block, int side);

    /// Gives each block its telling occurrences, counting the uses of words afresh first when none were
    /// counted yet or the words have since grown far past those counted. Answers whether it counted them.
    bool tell(std::span<Block* const> old_blocks, std::span<Block* const> new_blocks);

    /// The new blocks that may be like `block`, which stands at `position` among the old blocks of the
    /// comparison `comparison`, left to it by the blocks before it there, in their order: those that share
    /// one of its telling occurrences, or the first without words for one without words.
    std::vector<const Block*> candidates(const Block& block, std::uint64_t comparison,
                                         std::uint32_t position) const;

    /// The block of the side `side` kept under `id`, if any.
    Block* find(NodeId id, int side);

    /// The blocks of the side `side` that have the telling occurrence `occurrence`.
    std::span<const NodeId> sharing(Occurrence occurrence, int side) const;

    Block& old_block(NodeId id) { return blocks_[0].at(id); }
    Block& new_block(NodeId id) { return blocks_[1].at(id); }
    const Block& new_block(NodeId id) const { return blocks_[1].at(id); }

    /// How many pairs of an old and a new block share a telling occurrence, each pair counted once for
    /// each it shares: no more are scored.
    std::uint64_t sharing_pairs() const { return sharing_pairs_; }

    std::uint64_t comparison() const { return comparison_; }

    /// Forgets the blocks that the latest comparison did not ask for, and begins the next.
    void end_comparison();

private:
    void hold(Occurrence occurrence, int side, NodeId id);

    void forget_telling(Block& block, int side);

    Vocabulary vocabulary_;
    std::vector<std::uint32_t> uses_;
    std::array<std::unordered_map<NodeId, Block>, 2> blocks_;
    /// By telling occurrence: the blocks of each side that have it.
    std::array<std::unordered_map<Occurrence, std::vector<NodeId>>, 2> sharing_;
    /// By telling occurrence: how many blocks of each side have it.
    std::unordered_map<Occurrence, std::array<std::uint32_t, 2>> held_;
    std::uint64_t sharing_pairs_ = 0;
    std::uint64_t comparison_ = 1;
};

}  // namespace quorvel::diff
