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
        std::uint64_t seen = 0;  ///< The comparison that last asked for it.
        BlockWords words;
        std::vector<Occurrence> telling;
        /// Of an old block: the new block it was last paired with as that stood, and the words that the two
        /// do not have in common.
        NodeId partner = kNoNode;
        Stamp partner_stamp = 0;
        Unaligned unaligned;
    };

    /// The words of the blocks `ids` of `doc`, as the side `side` holds them (0 old, 1 new).
    std::vector<Block*> blocks(const Document& doc, const std::vector<NodeId>& ids, int side)
    {
        std::vector<Block*> found;
        found.reserve(ids.size());
        for (const NodeId id : ids) {
            Block& block = blocks_[side][id];
            if (const Stamp stamp = doc.stamp(id); block.stamp == 0 || block.stamp != stamp) {
                block.id = id;
                block.stamp = stamp;
                block.words = tokenize_words(doc.get(id), vocabulary_);
                block.telling.clear();
                block.partner_stamp = 0;
            }
            block.seen = comparison_;
            found.push_back(&block);
        }
        return found;
    }

    /// Gives each block its telling occurrences, counting the uses of words afresh first when none were
    /// counted yet or the words have since grown far past those counted.
    void tell(std::span<Block* const> old_blocks, std::span<Block* const> new_blocks)
    {
        if (uses_.empty() || vocabulary_.size() > 2 * uses_.size() + 1024) {
            uses_.assign(vocabulary_.size(), 0);
            for (const auto side : {old_blocks, new_blocks})
                for (const Block* block : side)
                    for (const DiffToken token : block->words.tokens)
                        ++uses_[token];
            for (auto& side : blocks_)
                for (auto& [id, block] : side)
                    block.telling.clear();
        }
        for (const auto side : {old_blocks, new_blocks})
            for (Block* block : side)
                if (block->telling.empty() && !block->words.tokens.empty())
                    block->telling = telling_occurrences(block->words, uses_);
    }

    /// Forgets the blocks that the latest comparison did not ask for, and begins the next.
    void end_comparison()
    {
        for (auto& side : blocks_)
            std::erase_if(side, [&](const auto& entry) { return entry.second.seen != comparison_; });
        ++comparison_;
    }

private:
    Vocabulary vocabulary_;
    std::vector<std::uint32_t> uses_;
    std::array<std::unordered_map<NodeId, Block>, 2> blocks_;
    std::uint64_t comparison_ = 1;
};

/// The changed blocks of the new side, waiting for a partner among the old side's, with where to find
/// those that could be one.
class Candidates {
public:
    explicit Candidates(std::vector<KeptWords::Block*> blocks)
        : blocks_(std::move(blocks)), paired_(blocks_.size())
    {
        for (std::size_t index = 0; index < blocks_.size(); ++index) {
            if (blocks_[index]->words.tokens.empty())
                wordless_.push_back(index);
            for (const Occurrence occurrence : blocks_[index]->telling)
                sharing_.emplace_back(occurrence, index);
        }
        std::ranges::sort(sharing_);
    }

    bool all_paired() const { return unpaired_ == 0; }
    const BlockWords& block(std::size_t index) const { return blocks_[index]->words; }
    const KeptWords::Block& kept_block(std::size_t index) const { return *blocks_[index]; }
    void pair(std::size_t index)
    {
        paired_[index] = true;
        --unpaired_;
    }

    /// The unpaired blocks that may be at least as like `block` as a pair must be, in document order.
    std::vector<std::size_t> for_block(const KeptWords::Block& block) const
    {
        std::vector<std::size_t> found;
        if (block.words.tokens.empty()) {
            const auto first =
                std::ranges::find_if(wordless_, [&](std::size_t index) { return !paired_[index]; });
            if (first != wordless_.end())
                found.push_back(*first);
            return found;
        }
        for (const Occurrence occurrence : block.telling)
            for (auto at = std::ranges::lower_bound(sharing_, std::pair{occurrence, std::size_t{0}});
                 at != sharing_.end() && at->first == occurrence; ++at)
                if (!paired_[at->second])
                    found.push_back(at->second);
        std::ranges::sort(found);
        found.erase(std::unique(found.begin(), found.end()), found.end());
        return found;
    }

private:
    std::vector<KeptWords::Block*> blocks_;
    std::vector<bool> paired_;
    std::size_t unpaired_ = blocks_.size();
    std::vector<std::size_t> wordless_;
    std::vector<std::pair<Occurrence, std::size_t>> sharing_;  ///< In order.
};

/// Pairs each changed block of the old side, in order, with the most similar changed block of the new side
/// that is left, the first of equals, if they are similar enough, and marks the words that the two do not
/// have in common. Only blocks that share a word among the rarer of their words can be similar enough, so
/// only those are scored.
void mark_words(const Document& old_doc, const Document& new_doc, KeptWords& kept, DiffMarks& marks)
{
    if (marks.old_side.changed.empty() || marks.new_side.changed.empty())
        return;
    const std::vector<KeptWords::Block*> old_words = kept.blocks(old_doc, marks.old_side.changed, 0);
    std::vector<KeptWords::Block*> new_words = kept.blocks(new_doc, marks.new_side.changed, 1);
    kept.tell(old_words, new_words);
    Candidates unpaired(std::move(new_words));

    std::size_t compared = 0;
    for (KeptWords::Block* block : old_words) {
        const BlockWords& words = block->words;
        if (unpaired.all_paired() || compared > kPairingBudget)
            return;
        std::optional<std::size_t> partner;
        double best = kLeastSimilarity;
        for (const std::size_t candidate : unpaired.for_block(*block)) {
            compared += 1 + words.tokens.size() + unpaired.block(candidate).tokens.size();
            if (const double score = similarity(words, unpaired.block(candidate)); score > best) {
                best = score;
                partner = candidate;
            }
        }
        if (!partner)
            continue;

        const KeptWords::Block& partner_block = unpaired.kept_block(*partner);
        const BlockWords& partner_words = partner_block.words;
        // Two blocks paired as they stood before have the same words in common.
        if (block->partner != partner_block.id || block->partner_stamp != partner_block.stamp) {
            block->unaligned = align_sequences(words.tokens, partner_words.tokens);
            block->partner = partner_block.id;
            block->partner_stamp = partner_block.stamp;
        }
        append_picked(marks.old_side.words, words.places, block->unaligned.in_old);
        append_picked(marks.new_side.words, partner_words.places, block->unaligned.in_new);
        unpaired.pair(*partner);
    }
}

}  // namespace

struct KeptComparison::Kept {
    SharedVocabulary vocabulary;
    SideTokens old_side;
    SideTokens new_side;
    KeptAlignment alignment;
    KeptWords words;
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
    if (detail == DiffDetail::Words) {
        mark_words(old_doc, new_doc, kept_->words, marks);
        kept_->words.end_comparison();
    }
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
