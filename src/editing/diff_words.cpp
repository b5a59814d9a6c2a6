/*
 * Splits blocks into lower-cased word tokens and finds, for an old block, the new blocks worth
 * scoring. `blocks` refreshes the words of what changed, `tell` then picks each block's rarer
 * words and enters them in an index by side, and `candidates` looks an old block's picks up among
 * the new side's. `end_comparison` drops the blocks not met and moves the counter on, against
 * which `seen`, `read` and `paired_in` are judged. The index, the counts held and each block's
 * `telling` describe the same entries and must change together.
 */
#include "editing/diff_words.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "document/caret.h"
#include "document/text_queries.h"
#include "foundation/text.h"
#include "foundation/utf8.h"

namespace quorvel::diff {
namespace {

bool is_word_byte(char c)
{
    return char_class(static_cast<unsigned char>(c)) == CharClass::Word;
}

/// A share of common words a little below the least for a pair, so that no pair whose score rounds
/// above the least is missed; in hundredths.
constexpr std::size_t kFilterSimilarity = 34;

}  // namespace

// Case is dropped from the tokens but the places refer to the text as written: "Hi, hi" gives the
// places 0 to 2 and 4 to 6 with one token twice. A gap at the end of the text leaves an empty
// word, which ends the loop.
BlockWords tokenize_words(NodeView block, Vocabulary& vocabulary)
{
    const std::string text = plain_text(block);
    BlockWords words;
    std::uint32_t end = 0;
    for (std::string_view rest = text; !rest.empty();) {
        const std::string_view gap = take_while(rest, [](char c) { return !is_word_byte(c); });
        const std::string_view word = take_while(rest, is_word_byte);
        if (word.empty())
            break;
        const auto start = static_cast<std::uint32_t>(end + gap.size());
        end = static_cast<std::uint32_t>(start + utf8_length(word));
        words.places.push_back({block.id, start, end});
        words.tokens.push_back(vocabulary.token(ascii_lower(word)));
    }
    words.sorted_tokens = words.tokens;
    std::ranges::sort(words.sorted_tokens);
    return words;
}

std::vector<Occurrence> telling_occurrences(const BlockWords& words, const std::vector<std::uint32_t>& uses)
{
    std::vector<Occurrence> occurrences;
    for (std::size_t index = 0; index < words.sorted_tokens.size(); ++index) {
        const DiffToken token = words.sorted_tokens[index];
        // Numbers the repeats of a token, which sorting put side by side: tokens 7, 7, 9 become
        // (7, 0), (7, 1), (9, 0). A word used twice thus matches twice only where the other block
        // has it twice as well.
        const std::uint32_t before = index > 0 && words.sorted_tokens[index - 1] == token
                                         ? static_cast<std::uint32_t>(occurrences.back()) + 1
                                         : 0;
        occurrences.push_back(Occurrence{token} << 32 | before);
    }
    // Rarest first, and ties by the occurrence itself, so that any two blocks order what they
    // share alike. A token newer than the counts ranks as unused.
    const auto key = [&](Occurrence occurrence) {
        const auto token = static_cast<DiffToken>(occurrence >> 32);
        return std::pair{token < uses.size() ? uses[token] : 0, occurrence};
    };
    std::ranges::sort(occurrences, [&](Occurrence a, Occurrence b) { return key(a) < key(b); });
    const std::size_t count = occurrences.size();
    // Rounded up: of 10 occurrences 4 must be shared, so 7 are kept. A block sharing 4 cannot have
    // them all among the 3 left out, so the rarest one shared is kept on both sides. Without words
    // the formula would keep one of none, hence the case for zero.
    const std::size_t least_common = (kFilterSimilarity * count + 99) / 100;
    occurrences.resize(count == 0 ? 0 : count - least_common + 1);
    return occurrences;
}

std::vector<KeptWords::Block*> KeptWords::blocks(const Document& doc, const std::vector<NodeId>& ids,
                                                 int side, const std::vector<NodeId>* edited)
{
    std::vector<Block*> found;
    found.reserve(ids.size());
    for (const NodeId id : ids) {
        Block& block = blocks_[side][id];
        // The search needs `edited` in ascending order; a null `edited` means that any block may
        // have changed.
        const bool may_differ = block.stamp == 0 || !edited || std::ranges::binary_search(*edited, id);
        block.id = id;
        if (const Stamp stamp = may_differ ? doc.stamp(id) : block.stamp;
            block.stamp == 0 || block.stamp != stamp)
            read(doc, block, side);
        block.seen_before = block.seen;
        block.seen = comparison_;
        found.push_back(&block);
    }
    return found;
}

void KeptWords::read(const Document& doc, Block& block, int side)
{
    block.stamp = doc.stamp(block.id);
    block.words = tokenize_words(doc.get(block.id), vocabulary_);
    block.read = comparison_;
    // Withdraws the entries made for the old words, and leaves `telling` empty, which makes `tell`
    // pick again.
    forget_telling(block, side);
    block.partner_stamp = 0;
}

void KeptWords::tell(Block& block, int side)
{
    if (!block.telling.empty())
        return;
    // A wordless block gets a marker of its own, so that it finds other wordless blocks and does
    // not pass for one not yet told.
    block.telling = block.words.tokens.empty() ? std::vector<Occurrence>{kWordless}
                                               : telling_occurrences(block.words, uses_);
    for (const Occurrence occurrence : block.telling)
        hold(occurrence, side, block.id);
}

bool KeptWords::tell(std::span<Block* const> old_blocks, std::span<Block* const> new_blocks)
{
    const bool recount = must_recount();
    if (recount) {
        uses_.assign(vocabulary_.size(), 0);
        for (const auto side : {old_blocks, new_blocks})
            for (const Block* block : side)
                for (const DiffToken token : block->words.tokens)
                    ++uses_[token];
        // New counts change the order of rarity, and picks made under different orders could miss
        // a shared word. So the blocks outside this comparison forget theirs too.
        for (int side = 0; side < 2; ++side)
            for (auto& [id, block] : blocks_[side])
                forget_telling(block, side);
    }
    for (int side = 0; side < 2; ++side)
        for (Block* block : side == 0 ? old_blocks : new_blocks)
            tell(*block, side);
    return recount;
}

std::vector<const KeptWords::Block*> KeptWords::candidates(const Block& block, std::uint64_t comparison,
                                                           std::uint32_t position) const
{
    std::vector<const Block*> found;
    const auto available = [&](NodeId id) -> const Block* {
        const Block& other = blocks_[1].at(id);
        // Judged as of the turn of `position`: for 5, a new block taken by 3 is gone, while one
        // taken by 5 or 8 in this comparison still counts as left.
        const bool left = other.paired_in != comparison || other.paired_by >= position;
        return other.seen == comparison && left ? &other : nullptr;
    };
    for (const Occurrence occurrence : block.telling) {
        const auto sharing = sharing_[1].find(occurrence);
        if (sharing == sharing_[1].end())
            continue;
        for (const NodeId id : sharing->second)
            if (const Block* other = available(id))
                found.push_back(other);
    }
    const auto by_position = [](const Block* a, const Block* b) { return a->position < b->position; };
    // Wordless blocks are all alike, so the first in order stands for them.
    if (block.words.tokens.empty()) {
        if (!found.empty())
            found = {*std::ranges::min_element(found, by_position)};
        return found;
    }
    // A block sharing several occurrences was found once for each; sorting brings these together
    // for `unique` and leaves the candidates in the order of their positions.
    std::ranges::sort(found, by_position);
    found.erase(std::unique(found.begin(), found.end()), found.end());
    return found;
}

KeptWords::Block* KeptWords::find(NodeId id, int side)
{
    const auto found = blocks_[side].find(id);
    return found == blocks_[side].end() ? nullptr : &found->second;
}

std::span<const NodeId> KeptWords::sharing(Occurrence occurrence, int side) const
{
    const auto found = sharing_[side].find(occurrence);
    return found == sharing_[side].end() ? std::span<const NodeId>{} : found->second;
}

void KeptWords::end_comparison()
{
    for (int side = 0; side < 2; ++side)
        for (auto entry = blocks_[side].begin(); entry != blocks_[side].end();) {
            if (entry->second.seen == comparison_) {
                ++entry;
                continue;
            }
            // Must precede the erasure, or the index would still name a block that `candidates`
            // then fails to look up.
            forget_telling(entry->second, side);
            entry = blocks_[side].erase(entry);
        }
    ++comparison_;
}

void KeptWords::hold(Occurrence occurrence, int side, NodeId id)
{
    std::array<std::uint32_t, 2>& held = held_[occurrence];
    // Keeps `sharing_pairs_` the sum, over the occurrences, of old holders times new holders: with
    // 2 old and 3 new it counts 6, and a third old one adds 3 to make 9.
    sharing_pairs_ += held[1 - side];
    ++held[side];
    sharing_[side][occurrence].push_back(id);
}

void KeptWords::forget_telling(Block& block, int side)
{
    for (const Occurrence occurrence : block.telling) {
        std::array<std::uint32_t, 2>& held = held_[occurrence];
        --held[side];
        // The reverse of `hold`, so `telling` must still be what was entered. Entries that fall
        // empty are removed from both maps.
        sharing_pairs_ -= held[1 - side];
        if (held[0] == 0 && held[1] == 0)
            held_.erase(occurrence);
        std::vector<NodeId>& sharing = sharing_[side][occurrence];
        std::erase(sharing, block.id);
        if (sharing.empty())
            sharing_[side].erase(occurrence);
    }
    block.telling.clear();
}

}  // namespace quorvel::diff
