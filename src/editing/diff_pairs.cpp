#include "editing/diff_pairs.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "editing/alignment.h"

namespace quorvel::diff {
namespace {

/// The share of their words that two blocks must have in common to be versions of one another.
constexpr double kLeastSimilarity = 0.35;

/// The most words that are compared in the search for similar blocks; later blocks get no word marks.
constexpr std::size_t kPairingBudget = std::size_t{1} << 26;

/// The share of their words that two blocks have in common, 1 for two without words.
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

/// Whether `block` would choose `other` before what it chose.
bool prefers(const KeptWords& kept, const KeptWords::Block& block, const KeptWords::Block& other)
{
    const double score = similarity(block.words, other.words);
    return score > block.best || (score == block.best && block.chosen != kNoNode &&
                                  other.position < kept.new_block(block.chosen).position);
}

/// The most similar candidate of `block` in the comparison `comparison`, the first of equals, if it is
/// similar enough.
void choose(const KeptWords& kept, KeptWords::Block& block, std::uint64_t comparison)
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

/// Chooses for `block` as the comparison `last` would now, and keeps the choice if it is the one made
/// then; else leaves the block as it was.
bool chooses_as_before(const KeptWords& kept, KeptWords::Block& block, std::uint64_t last)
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

/// Marks the words of a pair that the two do not have in common; two blocks paired as they stood
/// before have the same words in common.
void mark_pair(KeptWords::Block& block, const KeptWords::Block& partner, DiffMarks& marks)
{
    if (block.partner != partner.id || block.partner_stamp != partner.stamp) {
        block.unaligned = align_sequences(block.words.tokens, partner.words.tokens);
        block.partner = partner.id;
        block.partner_stamp = partner.stamp;
    }
    append_picked(marks.old_side.words, block.words.places, block.unaligned.in_old);
    append_picked(marks.new_side.words, partner.words.places, block.unaligned.in_new);
}

void replace_marks(std::vector<DiffWordMark>& words, std::vector<std::uint32_t>& from, std::uint32_t position,
                   const std::vector<DiffWordMark>& fresh)
{
    const auto begin = words.begin() + from[position];
    const auto end = words.begin() + from[position + 1];
    const auto grown = static_cast<std::int64_t>(fresh.size()) - (end - begin);
    words.insert(words.erase(begin, end), fresh.begin(), fresh.end());
    for (std::size_t after = position + 1; after < from.size(); ++after)
        from[after] = static_cast<std::uint32_t>(static_cast<std::int64_t>(from[after]) + grown);
}

/// The most words that any of the blocks holds.
std::size_t most_words(const std::vector<KeptWords::Block*>& old_words,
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
bool may_reach_budget(const KeptWords& kept, std::size_t most_words)
{
    return kept.sharing_pairs() > kPairingBudget / (1 + 2 * most_words);
}

/// Whether the blocks that the comparison before asked for too stand in the order they stood in then;
/// each takes its place of now.
bool keep_positions(const std::vector<KeptWords::Block*>& blocks, std::uint64_t comparison)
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

}  // namespace

/// What changed among the new blocks since the comparison before, as far as the old blocks have come.
class KeptPairs::Changes {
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
                       return other->paired_in != comparison_ && prefers(kept_, block, *other);
                   });
        });
    }

private:
    const KeptWords& kept_;
    std::uint64_t comparison_;
    std::unordered_set<NodeId> unchoosable_;
    std::unordered_map<Occurrence, std::vector<const KeptWords::Block*>> newcomers_;
};

std::size_t KeptPairs::mark_words(const Document& old_doc, const Document& new_doc, KeptWords& kept,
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

    const std::size_t choices = choose_in_order(kept, old_words, new_words.size(), keep, changes, marks);
    last_old_ = marks.old_side.changed;
    last_new_ = marks.new_side.changed;
    last_words_ = {marks.old_side.words, marks.new_side.words};
    chose_before_ = true;
    marked_all_ = true;
    return choices;
}

std::size_t KeptPairs::choose_in_order(KeptWords& kept, const std::vector<KeptWords::Block*>& old_words,
                                       std::size_t unpaired, bool keep, Changes& changes, DiffMarks& marks)
{
    const std::uint64_t comparison = kept.comparison();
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
        const bool as_before = keep && chose_last && block->read != comparison && !changes.may_change(*block);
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
    return choices;
}

std::optional<std::size_t> KeptPairs::amend(const Document& old_doc, const Document& new_doc, KeptWords& kept,
                                            std::array<const std::vector<NodeId>*, 2> edited,
                                            DiffMarks& marks)
{
    if (!marked_all_ || budget_reached_ || !edited[0] || !edited[1] || marks.old_side.changed != last_old_ ||
        marks.new_side.changed != last_new_)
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

std::optional<std::size_t> KeptPairs::choose_again(KeptWords& kept, KeptWords::Block& block,
                                                   std::uint64_t last)
{
    if (block.chosen_in != last)
        return std::nullopt;
    if (!chooses_as_before(kept, block, last))
        return std::nullopt;
    mark_again(kept, block);
    return 1;
}

std::optional<std::size_t> KeptPairs::follow_new_block(KeptWords& kept, const KeptWords::Block& block,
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

void KeptPairs::mark_again(KeptWords& kept, KeptWords::Block& block)
{
    DiffMarks fresh;
    if (block.chosen != kNoNode)
        mark_pair(block, kept.new_block(block.chosen), fresh);
    replace_marks(last_words_[0], old_from_, block.position, fresh.old_side.words);
    replace_marks(last_words_[1], new_from_, block.position, fresh.new_side.words);
}

void KeptPairs::find_changes(KeptWords& kept, const std::vector<KeptWords::Block*>& new_words,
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

}  // namespace quorvel::diff
