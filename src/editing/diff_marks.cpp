#include "editing/diff_marks.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "document/caret.h"
#include "document/text_queries.h"
#include "document/tree_walk.h"
#include "editing/alignment.h"
#include "foundation/string_map.h"
#include "foundation/text.h"
#include "foundation/utf8.h"

namespace quorvel {
namespace {

/// The share of their words that two blocks must have in common to be versions of one another.
constexpr double kLeastSimilarity = 0.35;

/// The most words that are compared in the search for similar blocks; later blocks get no word marks.
constexpr std::size_t kPairingBudget = std::size_t{1} << 26;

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

bool is_word_byte(char c)
{
    return char_class(static_cast<unsigned char>(c)) == CharClass::Word;
}

BlockWords tokenize_words(const Node& block, Vocabulary& vocabulary)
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

float similarity(const BlockWords& a, const BlockWords& b)
{
    std::size_t common = 0;
    auto other = b.sorted_tokens.begin();
    for (const DiffToken token : a.sorted_tokens) {
        other = std::find_if(other, b.sorted_tokens.end(), [&](DiffToken next) { return next >= token; });
        if (other != b.sorted_tokens.end() && *other == token) {
            ++common;
            ++other;
        }
    }
    const std::size_t all = a.tokens.size() + b.tokens.size() - common;
    return all == 0 ? 1 : static_cast<float>(common) / static_cast<float>(all);
}

template <class T>
void append_picked(std::vector<T>& out, const std::vector<T>& items,
                   const std::vector<std::size_t>& positions)
{
    for (const std::size_t position : positions)
        out.push_back(items[position]);
}

/// Tokens for the texts of blocks, each of which stands for one text as long as a block of that text is
/// remembered, and then goes to the next new text.
class SharedVocabulary {
public:
    DiffToken take(std::string text)
    {
        const auto [found, added] = entries_.try_emplace(std::move(text), DiffToken{0});
        if (added) {
            found->second = free_.empty() ? static_cast<DiffToken>(uses_.size()) : free_.back();
            if (free_.empty()) {
                uses_.push_back({});
            } else {
                free_.pop_back();
            }
            uses_[found->second] = {&found->first, 0};
        }
        ++uses_[found->second].count;
        return found->second;
    }

    void give_back(DiffToken token)
    {
        Use& use = uses_[token];
        if (--use.count > 0)
            return;
        const std::string text = *use.text;
        entries_.erase(text);
        use = {};
        free_.push_back(token);
    }

private:
    struct Use {
        const std::string* text = nullptr;
        std::uint32_t count = 0;
    };

    StringMap<DiffToken> entries_;
    std::vector<Use> uses_;
    std::vector<DiffToken> free_;
};

/// The most nodes that an edit may change for a side to follow it block by block rather than walk the
/// document again.
constexpr std::size_t kMostFollowedNodes = 4096;

/// The text blocks of one side in order, with their tokens, as the document stood when it was last read.
class SideTokens {
public:
    /// Brings the blocks and tokens up to `doc`: an edit that leaves the tree's shape as it was, as typing
    /// does, is followed through the nodes it changed; any other walks the tree again, and reads again the
    /// text of the blocks whose stamps are new.
    /// Answers whether the tree kept its shape.
    bool update(const Document& doc, SharedVocabulary& vocabulary)
    {
        replaced_.clear();
        edited_.clear();
        followed_ = follow_text_edits(doc, vocabulary);
        if (!followed_)
            read_all(doc, vocabulary);
        before_ = doc;
        return followed_;
    }

    const std::vector<NodeId>& blocks() const { return blocks_; }
    const std::vector<DiffToken>& tokens() const { return tokens_; }
    /// The places in `tokens` read again by the latest update, if it followed the edit; else none, for then
    /// any may have changed.
    const std::vector<std::size_t>* replaced() const { return followed_ ? &replaced_ : nullptr; }
    /// The nodes whose stamps the latest update found changed, in the order of their ids, if it followed
    /// the edit; else none, for then any may have.
    const std::vector<NodeId>* edited() const { return followed_ ? &edited_ : nullptr; }

private:
    static constexpr std::uint32_t kNoPosition = UINT32_MAX;

    struct Kept {
        Stamp stamp = 0;  ///< That of the node when its text was read; a stamp names it in any document.
        DiffToken token = 0;
        std::uint32_t position = kNoPosition;  ///< In `blocks_`.
    };

    Kept& kept(NodeId id)
    {
        if (kept_.size() < id)
            kept_.resize(id);
        return kept_[id - 1];
    }

    DiffToken read(const Document& doc, NodeId id, SharedVocabulary& vocabulary)
    {
        Kept& block = kept(id);
        if (const Stamp stamp = doc.stamp(id); block.stamp == 0 || block.stamp != stamp) {
            const DiffToken token = vocabulary.take(plain_text(doc, id));
            if (block.stamp != 0)
                vocabulary.give_back(block.token);
            block.stamp = stamp;
            block.token = token;
        }
        return block.token;
    }

    void read_all(const Document& doc, SharedVocabulary& vocabulary)
    {
        for (const NodeId id : blocks_)
            kept(id).position = kNoPosition;
        blocks_ = text_nodes(doc, doc.root);
        tokens_.clear();
        tokens_.reserve(blocks_.size());
        for (const NodeId id : blocks_) {
            kept(id).position = static_cast<std::uint32_t>(tokens_.size());
            tokens_.push_back(read(doc, id, vocabulary));
        }
    }

    /// Whether the edit since the last reading changed only nodes whose children, kind of block and whether
    /// they hold runs stayed as they were, so that the tree's walk meets the same blocks in the same order;
    /// if so the tokens of the changed blocks are read again.
    bool follow_text_edits(const Document& doc, SharedVocabulary& vocabulary)
    {
        if (doc.root != before_.root || blocks_.empty())
            return false;
        std::vector<NodeId> changed;
        const bool few = doc.nodes.differences(before_.nodes, [&](std::size_t index) {
            changed.push_back(static_cast<NodeId>(index + 1));
            return changed.size() <= kMostFollowedNodes;
        });
        const auto same_shape = [&](NodeId id) {
            const Node& now = doc.get(id);
            const Node& then = before_.get(id);
            return now.id == id && then.id == id && now.children == then.children &&
                   now.spans.empty() == then.spans.empty() &&
                   is_text_node_kind(now.kind) == is_text_node_kind(then.kind);
        };
        if (!few || !std::ranges::all_of(changed, same_shape))
            return false;
        edited_ = changed;
        for (const NodeId id : changed)
            if (const std::uint32_t position = kept(id).position; position != kNoPosition) {
                tokens_[position] = read(doc, id, vocabulary);
                replaced_.push_back(position);
            }
        return true;
    }

    Document before_;
    std::vector<NodeId> blocks_;
    std::vector<DiffToken> tokens_;
    std::vector<Kept> kept_;
    std::vector<std::size_t> replaced_;
    std::vector<NodeId> edited_;
    bool followed_ = false;
};

void mark_blocks(const SideTokens& old_side, const SideTokens& new_side, KeptAlignment& alignment,
                 DiffMarks& marks)
{
    const Unaligned& unaligned =
        alignment.align(old_side.tokens(), new_side.tokens(), old_side.replaced(), new_side.replaced());
    append_picked(marks.old_side.changed, old_side.blocks(), unaligned.in_old);
    append_picked(marks.new_side.changed, new_side.blocks(), unaligned.in_new);
}

/// A share of common words a little below the least for a pair, so that no pair whose score rounds
/// above the least is missed; in hundredths.
constexpr std::size_t kFilterSimilarity = 34;

/// One occurrence of a word in a block: the word's token and how many of the same came before it there.
/// Two blocks have as many words in common as they have such occurrences in common.
using Occurrence = std::uint64_t;

/// The occurrences of a block's words that any block at least `kFilterSimilarity` like it shares one of
/// with it: all but as many as such a block must have in common less one, taken in an order of all
/// occurrences that puts the rarer words first.
std::vector<Occurrence> telling_occurrences(const BlockWords& words, const std::vector<std::uint32_t>& uses)
{
    std::vector<Occurrence> occurrences;
    for (std::size_t index = 0; index < words.sorted_tokens.size(); ++index) {
        const DiffToken token = words.sorted_tokens[index];
        const std::uint32_t before = index > 0 && words.sorted_tokens[index - 1] == token
                                         ? static_cast<std::uint32_t>(occurrences.back()) + 1
                                         : 0;
        occurrences.push_back(Occurrence{token} << 32 | before);
    }
    const auto key = [&](Occurrence occurrence) {
        const auto token = static_cast<DiffToken>(occurrence >> 32);
        return std::pair{token < uses.size() ? uses[token] : 0, occurrence};
    };
    std::ranges::sort(occurrences, [&](Occurrence a, Occurrence b) { return key(a) < key(b); });
    const std::size_t count = occurrences.size();
    const std::size_t least_common = (kFilterSimilarity * count + 99) / 100;
    occurrences.resize(count == 0 ? 0 : count - least_common + 1);
    return occurrences;
}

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
                               const std::vector<NodeId>* edited)
    {
        std::vector<Block*> found;
        found.reserve(ids.size());
        for (const NodeId id : ids) {
            Block& block = blocks_[side][id];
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

    /// Reads the words of a block of the side `side` again, as they stand in `doc`, in this comparison.
    void read(const Document& doc, Block& block, int side)
    {
        block.stamp = doc.stamp(block.id);
        block.words = tokenize_words(doc.get(block.id), vocabulary_);
        block.read = comparison_;
        forget_telling(block, side);
        block.partner_stamp = 0;
    }

    /// Whether the uses of words are to be counted afresh before blocks are told.
    bool must_recount() const { return uses_.empty() || vocabulary_.size() > 2 * uses_.size() + 1024; }

    /// Gives a block that has none its telling occurrences.
    void tell(Block& block, int side)
    {
        if (!block.telling.empty())
            return;
        block.telling = block.words.tokens.empty() ? std::vector<Occurrence>{kWordless}
                                                   : telling_occurrences(block.words, uses_);
        for (const Occurrence occurrence : block.telling)
            hold(occurrence, side, block.id);
    }

    /// Gives each block its telling occurrences, counting the uses of words afresh first when none were
    /// counted yet or the words have since grown far past those counted. Answers whether it counted them.
    bool tell(std::span<Block* const> old_blocks, std::span<Block* const> new_blocks)
    {
        const bool recount = must_recount();
        if (recount) {
            uses_.assign(vocabulary_.size(), 0);
            for (const auto side : {old_blocks, new_blocks})
                for (const Block* block : side)
                    for (const DiffToken token : block->words.tokens)
                        ++uses_[token];
            for (int side = 0; side < 2; ++side)
                for (auto& [id, block] : blocks_[side])
                    forget_telling(block, side);
        }
        for (int side = 0; side < 2; ++side)
            for (Block* block : side == 0 ? old_blocks : new_blocks)
                tell(*block, side);
        return recount;
    }

    /// The new blocks that may be like `block`, which stands at `position` among the old blocks of the
    /// comparison `comparison`, left to it by the blocks before it there, in their order: those that share
    /// one of its telling occurrences, or the first without words for one without words.
    std::vector<const Block*> candidates(const Block& block, std::uint64_t comparison,
                                         std::uint32_t position) const
    {
        std::vector<const Block*> found;
        const auto available = [&](NodeId id) -> const Block* {
            const Block& other = blocks_[1].at(id);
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
        if (block.words.tokens.empty()) {
            if (!found.empty())
                found = {*std::ranges::min_element(found, by_position)};
            return found;
        }
        std::ranges::sort(found, by_position);
        found.erase(std::unique(found.begin(), found.end()), found.end());
        return found;
    }

    /// The block of the side `side` kept under `id`, if any.
    Block* find(NodeId id, int side)
    {
        const auto found = blocks_[side].find(id);
        return found == blocks_[side].end() ? nullptr : &found->second;
    }

    /// The blocks of the side `side` that have the telling occurrence `occurrence`.
    std::span<const NodeId> sharing(Occurrence occurrence, int side) const
    {
        const auto found = sharing_[side].find(occurrence);
        return found == sharing_[side].end() ? std::span<const NodeId>{} : found->second;
    }

    Block& old_block(NodeId id) { return blocks_[0].at(id); }
    Block& new_block(NodeId id) { return blocks_[1].at(id); }
    const Block& new_block(NodeId id) const { return blocks_[1].at(id); }

    /// How many pairs of an old and a new block share a telling occurrence, each pair counted once for
    /// each it shares: no more are scored.
    std::uint64_t sharing_pairs() const { return sharing_pairs_; }

    std::uint64_t comparison() const { return comparison_; }

    /// Forgets the blocks that the latest comparison did not ask for, and begins the next.
    void end_comparison()
    {
        for (int side = 0; side < 2; ++side)
            for (auto entry = blocks_[side].begin(); entry != blocks_[side].end();) {
                if (entry->second.seen == comparison_) {
                    ++entry;
                    continue;
                }
                forget_telling(entry->second, side);
                entry = blocks_[side].erase(entry);
            }
        ++comparison_;
    }

private:
    void hold(Occurrence occurrence, int side, NodeId id)
    {
        std::array<std::uint32_t, 2>& held = held_[occurrence];
        sharing_pairs_ += held[1 - side];
        ++held[side];
        sharing_[side][occurrence].push_back(id);
    }

    void forget_telling(Block& block, int side)
    {
        for (const Occurrence occurrence : block.telling) {
            std::array<std::uint32_t, 2>& held = held_[occurrence];
            --held[side];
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
                           std::array<const std::vector<NodeId>*, 2> edited, DiffMarks& marks)
    {
        amended_ = false;
        if (marks.old_side.changed.empty() || marks.new_side.changed.empty()) {
            chose_before_ = false;
            marked_all_ = false;
            return 0;
        }
        if (const std::optional<std::size_t> choices = amend(old_doc, new_doc, kept, edited, marks)) {
            amended_ = true;
            return *choices;
        }
        const std::vector<KeptWords::Block*> old_words =
            kept.blocks(old_doc, marks.old_side.changed, 0, edited[0]);
        const std::vector<KeptWords::Block*> new_words =
            kept.blocks(new_doc, marks.new_side.changed, 1, edited[1]);
        const bool recounted = kept.tell(old_words, new_words);
        const std::uint64_t comparison = kept.comparison();
        // Choices are kept only while the blocks that stay keep their order, which typing does, and while
        // the words compared cannot reach the most compared, where choosing stops.
        most_words_ = most_words(old_words, new_words);
        bool keep = chose_before_ && !recounted && !may_reach_budget(kept, most_words_);
        keep = keep_positions(old_words, comparison) && keep;
        keep = keep_positions(new_words, comparison) && keep;
        Changes changes(kept, comparison);
        if (keep)
            find_changes(kept, new_words, changes);

        std::size_t unpaired = new_words.size();
        std::size_t compared = 0;
        std::size_t choices = 0;
        old_from_.clear();
        new_from_.clear();
        budget_reached_ = false;
        std::uint32_t index = 0;
        for (; index < old_words.size(); ++index) {
            KeptWords::Block* block = old_words[index];
            budget_reached_ = !keep && compared > kPairingBudget;
            if (unpaired == 0 || budget_reached_)
                break;
            old_from_.push_back(static_cast<std::uint32_t>(marks.old_side.words.size()));
            new_from_.push_back(static_cast<std::uint32_t>(marks.new_side.words.size()));
            const bool chose_last = block->chosen_in + 1 == comparison;
            const bool as_before =
                keep && chose_last && block->read != comparison && !changes.may_change(*block);
            if (!as_before) {
                const NodeId before = chose_last ? block->chosen : kNoNode;
                choose(kept, *block, comparison);
                compared += block->cost;
                ++choices;
                if (keep && block->chosen != before) {
                    if (before != kNoNode)
                        changes.free(kept.new_block(before));
                    if (block->chosen != kNoNode)
                        changes.take(block->chosen);
                }
            }
            block->chosen_in = comparison;
            if (block->chosen == kNoNode)
                continue;
            KeptWords::Block& partner = kept.new_block(block->chosen);
            partner.paired_in = comparison;
            partner.paired_by = index;
            --unpaired;
            mark_pair(*block, partner, marks);
        }
        marked_until_ = index;
        old_from_.push_back(static_cast<std::uint32_t>(marks.old_side.words.size()));
        new_from_.push_back(static_cast<std::uint32_t>(marks.new_side.words.size()));
        last_old_ = marks.old_side.changed;
        last_new_ = marks.new_side.changed;
        last_words_ = {marks.old_side.words, marks.new_side.words};
        chose_before_ = true;
        marked_all_ = true;
        return choices;
    }

    /// Whether the latest `mark_words` amended the comparison before rather than making one of its own, so
    /// that what the blocks keep still tells of that comparison.
    bool amended() const { return amended_; }

private:
    /// Where an edit since the comparison before left the changed blocks of both sides as they were and
    /// wrote one of them, as a letter typed into a changed block does, the choices of every other block
    /// stand as long as those around that block do: then only the one pair that it takes part in, if any,
    /// is marked again, and the marks of the rest are those of the comparison before. Answers the choices
    /// made again, or nothing where the edit may have changed more, which a whole marking then finds.
    std::optional<std::size_t> amend(const Document& old_doc, const Document& new_doc, KeptWords& kept,
                                     std::array<const std::vector<NodeId>*, 2> edited, DiffMarks& marks)
    {
        if (!marked_all_ || budget_reached_ || !edited[0] || !edited[1] ||
            marks.old_side.changed != last_old_ || marks.new_side.changed != last_new_)
            return std::nullopt;
        const std::uint64_t last = kept.comparison() - 1;
        KeptWords::Block* written = nullptr;
        int side = 0;
        for (int each = 0; each < 2; ++each)
            for (const NodeId id : *edited[each])
                if (KeptWords::Block* block = kept.find(id, each); block && block->seen == last) {
                    if (written)
                        return std::nullopt;
                    written = block;
                    side = each;
                }
        std::size_t choices = 0;
        if (written) {
            const Document& doc = side == 0 ? old_doc : new_doc;
            kept.read(doc, *written, side);
            if (kept.must_recount())
                return std::nullopt;
            kept.tell(*written, side);
            most_words_ = std::max(most_words_, written->words.tokens.size());
            if (may_reach_budget(kept, most_words_))
                return std::nullopt;
            const std::optional<std::size_t> chosen =
                side == 0 ? choose_again(kept, *written, last) : follow_new_block(kept, *written, last);
            if (!chosen)
                return std::nullopt;
            written->read = last;
            choices = *chosen;
        }
        marks.old_side.words = last_words_[0];
        marks.new_side.words = last_words_[1];
        return choices;
    }

    /// An old block whose words changed chooses again among the new blocks that those before it left; where
    /// it chooses as it did, its pair's marks are those of its words now.
    std::optional<std::size_t> choose_again(KeptWords& kept, KeptWords::Block& block, std::uint64_t last)
    {
        if (block.chosen_in != last)
            return std::nullopt;
        if (!chooses_as_before(kept, block, last))
            return std::nullopt;
        mark_again(kept, block);
        return 1;
    }

    /// A new block whose words changed: none before the old block that took it may now prefer it, and that
    /// one must take it again; then only that pair's marks change.
    std::optional<std::size_t> follow_new_block(KeptWords& kept, const KeptWords::Block& block,
                                                std::uint64_t last)
    {
        const bool taken = block.paired_in == last;
        const std::uint32_t taker = taken ? block.paired_by : marked_until_;
        for (const Occurrence occurrence : block.telling)
            for (const NodeId id : kept.sharing(occurrence, 0)) {
                const KeptWords::Block& other = kept.old_block(id);
                if (other.seen == last && other.position < taker && other.chosen_in == last &&
                    prefers(kept, other, block))
                    return std::nullopt;
            }
        if (!taken)
            return 0;
        KeptWords::Block& chooser = kept.old_block(last_old_[taker]);
        if (!chooses_as_before(kept, chooser, last))
            return std::nullopt;
        mark_again(kept, chooser);
        return 1;
    }

    /// Whether `block` would choose `other` before what it chose.
    static bool prefers(const KeptWords& kept, const KeptWords::Block& block, const KeptWords::Block& other)
    {
        const double score = similarity(block.words, other.words);
        return score > block.best || (score == block.best && block.chosen != kNoNode &&
                                      other.position < kept.new_block(block.chosen).position);
    }

    /// Chooses for `block` as the comparison `last` would now, and keeps the choice if it is the one made
    /// then; else leaves the block as it was.
    static bool chooses_as_before(const KeptWords& kept, KeptWords::Block& block, std::uint64_t last)
    {
        const NodeId chosen = block.chosen;
        const double best = block.best;
        const std::size_t cost = block.cost;
        choose(kept, block, last);
        if (block.chosen == chosen)
            return true;
        block.chosen = chosen;
        block.best = best;
        block.cost = cost;
        return false;
    }

    /// Marks again the words of the pair of `block`, at its place among the marks kept.
    void mark_again(KeptWords& kept, KeptWords::Block& block)
    {
        DiffMarks fresh;
        if (block.chosen != kNoNode)
            mark_pair(block, kept.new_block(block.chosen), fresh);
        replace_marks(last_words_[0], old_from_, block.position, fresh.old_side.words);
        replace_marks(last_words_[1], new_from_, block.position, fresh.new_side.words);
    }

    static void replace_marks(std::vector<DiffWordMark>& words, std::vector<std::uint32_t>& from,
                              std::uint32_t position, const std::vector<DiffWordMark>& fresh)
    {
        const auto begin = words.begin() + from[position];
        const auto end = words.begin() + from[position + 1];
        const auto grown = static_cast<std::int64_t>(fresh.size()) - (end - begin);
        words.insert(words.erase(begin, end), fresh.begin(), fresh.end());
        for (std::size_t after = position + 1; after < from.size(); ++after)
            from[after] = static_cast<std::uint32_t>(static_cast<std::int64_t>(from[after]) + grown);
    }

    /// What changed among the new blocks since the comparison before, as far as the old blocks have come.
    class Changes {
    public:
        Changes(const KeptWords& kept, std::uint64_t comparison) : kept_(kept), comparison_(comparison) {}

        /// A block that went, or whose words changed: none that chose it may choose it as it did.
        void take(NodeId id) { unchoosable_.insert(id); }
        /// A block that came, whose words changed, or that is left unlike the time before, which a block may
        /// now choose before its choice of then.
        void free(const KeptWords::Block& block)
        {
            if (block.seen == comparison_)
                for (const Occurrence occurrence : block.telling)
                    newcomers_[occurrence].push_back(&block);
        }

        /// Whether the choice of an old block that chose before, and whose words stayed, may be another now.
        bool may_change(const KeptWords::Block& block) const
        {
            if (block.chosen != kNoNode && unchoosable_.contains(block.chosen))
                return true;
            return std::ranges::any_of(block.telling, [&](Occurrence occurrence) {
                const auto found = newcomers_.find(occurrence);
                return found != newcomers_.end() &&
                       std::ranges::any_of(found->second, [&](const KeptWords::Block* other) {
                           return other->paired_in != comparison_ && beats(block, *other);
                       });
            });
        }

    private:
        /// Whether `other` would be chosen before what `block` chose.
        bool beats(const KeptWords::Block& block, const KeptWords::Block& other) const
        {
            const double score = similarity(block.words, other.words);
            return score > block.best || (score == block.best && block.chosen != kNoNode &&
                                          other.position < kept_.new_block(block.chosen).position);
        }

        const KeptWords& kept_;
        std::uint64_t comparison_;
        std::unordered_set<NodeId> unchoosable_;
        std::unordered_map<Occurrence, std::vector<const KeptWords::Block*>> newcomers_;
    };

    /// The most words that any of the blocks holds.
    static std::size_t most_words(const std::vector<KeptWords::Block*>& old_words,
                                  const std::vector<KeptWords::Block*>& new_words)
    {
        std::size_t most = 0;
        for (const auto* side : {&old_words, &new_words})
            for (const KeptWords::Block* block : *side)
                most = std::max(most, block->words.tokens.size());
        return most;
    }

    /// Whether so many pairs of blocks share telling occurrences that the words compared might reach the
    /// most that are compared, no block holding more than `most_words`.
    static bool may_reach_budget(const KeptWords& kept, std::size_t most_words)
    {
        return kept.sharing_pairs() > kPairingBudget / (1 + 2 * most_words);
    }

    /// Whether the blocks that the comparison before asked for too stand in the order they stood in then;
    /// each takes its place of now.
    static bool keep_positions(const std::vector<KeptWords::Block*>& blocks, std::uint64_t comparison)
    {
        bool in_order = true;
        std::int64_t last = -1;
        for (std::size_t index = 0; index < blocks.size(); ++index) {
            KeptWords::Block& block = *blocks[index];
            if (block.seen_before + 1 == comparison) {
                in_order = in_order && static_cast<std::int64_t>(block.position) > last;
                last = block.position;
            }
            block.position = static_cast<std::uint32_t>(index);
        }
        return in_order;
    }

    /// The new blocks whose words changed, that came or that went, and those that old blocks now gone had
    /// chosen, which are left to others now.
    void find_changes(KeptWords& kept, const std::vector<KeptWords::Block*>& new_words,
                      Changes& changes) const
    {
        const std::uint64_t comparison = kept.comparison();
        for (const KeptWords::Block* block : new_words)
            if (block->read == comparison) {
                changes.take(block->id);
                changes.free(*block);
            }
        for (const NodeId id : last_new_)
            if (kept.new_block(id).seen != comparison)
                changes.take(id);
        for (const NodeId id : last_old_)
            if (const KeptWords::Block& block = kept.old_block(id);
                block.seen != comparison && block.chosen_in + 1 == comparison && block.chosen != kNoNode)
                changes.free(kept.new_block(block.chosen));
    }

    /// The most similar candidate of `block` in the comparison `comparison`, the first of equals, if it is
    /// similar enough.
    static void choose(const KeptWords& kept, KeptWords::Block& block, std::uint64_t comparison)
    {
        block.chosen = kNoNode;
        block.cost = 0;
        block.best = kLeastSimilarity;
        for (const KeptWords::Block* candidate : kept.candidates(block, comparison, block.position)) {
            block.cost += 1 + block.words.tokens.size() + candidate->words.tokens.size();
            if (const double score = similarity(block.words, candidate->words); score > block.best) {
                block.best = score;
                block.chosen = candidate->id;
            }
        }
    }

    /// Marks the words of a pair that the two do not have in common; two blocks paired as they stood
    /// before have the same words in common.
    static void mark_pair(KeptWords::Block& block, const KeptWords::Block& partner, DiffMarks& marks)
    {
        if (block.partner != partner.id || block.partner_stamp != partner.stamp) {
            block.unaligned = align_sequences(block.words.tokens, partner.words.tokens);
            block.partner = partner.id;
            block.partner_stamp = partner.stamp;
        }
        append_picked(marks.old_side.words, block.words.places, block.unaligned.in_old);
        append_picked(marks.new_side.words, partner.words.places, block.unaligned.in_new);
    }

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

}  // namespace

struct KeptComparison::Kept {
    SharedVocabulary vocabulary;
    SideTokens old_side;
    SideTokens new_side;
    KeptAlignment alignment;
    KeptWords words;
    KeptPairs pairs;
    /// Whether the comparison before marked words, so that the words kept are those of the documents that
    /// the sides' updates compare with.
    bool words_before = false;
};

KeptComparison::KeptComparison() : kept_(std::make_unique<Kept>()) {}
KeptComparison::KeptComparison(KeptComparison&&) noexcept = default;
KeptComparison& KeptComparison::operator=(KeptComparison&&) noexcept = default;
KeptComparison::~KeptComparison() = default;

DiffMarks KeptComparison::compare(const Document& old_doc, const Document& new_doc, DiffDetail detail)
{
    DiffMarks marks;
    shapes_kept_ = {.old_doc = kept_->old_side.update(old_doc, kept_->vocabulary),
                    .new_doc = kept_->new_side.update(new_doc, kept_->vocabulary)};
    mark_blocks(kept_->old_side, kept_->new_side, kept_->alignment, marks);
    redone_ = {.whole_alignment = !kept_->alignment.followed()};
    if (detail == DiffDetail::Words) {
        const auto edited = [&](const SideTokens& side) {
            return kept_->words_before ? side.edited() : nullptr;
        };
        redone_.choices = kept_->pairs.mark_words(old_doc, new_doc, kept_->words,
                                                  {edited(kept_->old_side), edited(kept_->new_side)}, marks);
        redone_.marked_whole = !kept_->pairs.amended();
        if (redone_.marked_whole)
            kept_->words.end_comparison();
    }
    kept_->words_before = detail == DiffDetail::Words;
    return marks;
}

DiffMarks compute_diff_marks(const Document& old_doc, const Document& new_doc, DiffDetail detail)
{
    return KeptComparison().compare(old_doc, new_doc, detail);
}

std::vector<float> KeptOverview::positions(const Document& doc, std::span<const NodeId> changed,
                                           bool shape_kept)
{
    if (!shape_kept || !held_) {
        order_.assign(doc.next_id(), 0);
        line_.assign(doc.next_id(), 0);
        lines_ = 0;
        std::uint32_t met = 0;
        for (const Node& node : TreeWalk(doc, doc.root)) {
            if (node.id >= order_.size())
                continue;
            order_[node.id] = ++met;
            line_[node.id] = static_cast<std::uint32_t>(lines_);
            // A mere container shares the line of its first block.
            if (node.children.empty() || !node.spans.empty())
                ++lines_;
        }
        held_ = true;
    }
    std::vector<std::pair<std::uint32_t, std::uint32_t>> met;
    for (const NodeId id : changed)
        if (id < order_.size() && order_[id] != 0)
            met.emplace_back(order_[id], line_[id]);
    std::ranges::sort(met);
    met.erase(std::ranges::unique(met).begin(), met.end());
    std::vector<float> positions;
    positions.reserve(met.size());
    for (const auto& [order, line] : met)
        positions.push_back(lines_ < 2 ? 0 : static_cast<float>(line) / static_cast<float>(lines_ - 1));
    return positions;
}

std::vector<float> diff_overview_positions(const Document& doc, std::span<const NodeId> changed)
{
    const std::unordered_set<NodeId> wanted(changed.begin(), changed.end());
    std::vector<float> positions;
    std::size_t lines = 0;
    for (const Node& node : TreeWalk(doc, doc.root)) {
        if (wanted.contains(node.id))
            positions.push_back(static_cast<float>(lines));
        // A mere container shares the line of its first block.
        if (node.children.empty() || !node.spans.empty())
            ++lines;
    }
    for (float& position : positions)
        position = lines < 2 ? 0 : position / static_cast<float>(lines - 1);
    return positions;
}

}  // namespace quorvel
