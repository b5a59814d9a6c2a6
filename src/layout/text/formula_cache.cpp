#include "layout/text/formula_cache.h"

#include <algorithm>
#include <array>
#include <bit>
#include <functional>
#include <utility>

namespace quorvel::flow {
namespace {

constexpr std::size_t kLeastSlots = std::bit_ceil(2 * FormulaCache::kLeastBound);

/// The size table is filled to at most this many 32nds: as each slot lies no nearer where its hash would put
/// it than the slots after it do, a look-up reads only the few slots around that place, found or not, even in
/// a table nearly full.
constexpr std::size_t kMostFilled = 31;

constexpr std::size_t kNoSlot = SIZE_MAX;

}  // namespace

std::uint64_t FormulaCache::hash_of(FormulaKey key)
{
    // The display mark flips the hash's bits, so that a text and its display form keep apart.
    const std::uint64_t mark = key.display ? ~std::uint64_t{0} : 0;
    const auto finish = [&](std::uint64_t hash) { return (hash ^ mark) == 0 ? 1 : hash ^ mark; };
    if (key.source.size() < kLongSource)
        return finish(std::hash<std::string_view>{}(key.source.view()));
    const char* const text = key.source.view().data();
    Hashed& slot = hashed_[std::hash<const char*>{}(text) % kHashedSlots];
    if (!slot.source.shares_with(key.source))
        slot = {.source = key.source, .hash = std::hash<std::string_view>{}(key.source.view())};
    slot.pass = pass_;
    return finish(slot.hash);
}

void FormulaCache::end_pass()
{
    // A source that passes no longer ask for is let go, lest it outlive its document here.
    constexpr std::uint64_t kPassesKept = 8;
    for (Hashed& slot : hashed_)
        if (!slot.source.empty() && slot.pass + kPassesKept < pass_)
            slot = {};
    ++pass_;
}

std::optional<FormulaSize> FormulaCache::keep_size(std::uint64_t hash, const SetFormula& formula)
{
    const std::optional<FormulaSize> size =
        formula.box ? std::optional(FormulaSize::of(*formula.box)) : std::nullopt;
    sizes_.keep(hash, size.value_or(FormulaSize{.width = -1}), static_cast<std::uint32_t>(pass_));
    return size;
}

void FormulaCache::forget_unused()
{
    std::erase_if(kept_, [&](const auto& entry) { return entry.second.pass != pass_; });
    bound_ = std::max(kLeastBound, 2 * kept_.size());
}

std::size_t FormulaCache::Sizes::distance(std::size_t at, std::uint64_t hash) const
{
    return (at - static_cast<std::size_t>(hash)) & (slots_.size() - 1);
}

std::size_t FormulaCache::Sizes::slot_of(std::uint64_t hash) const
{
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = static_cast<std::size_t>(hash) & mask;
    for (std::size_t travelled = 0;; ++travelled, at = (at + 1) & mask) {
        const Slot& slot = slots_[at];
        if (slot.hash() == hash)
            return at;
        // Past a slot nearer its own place than this hash would be to its place here, the hash is not kept.
        if (slot.hash() == 0 || distance(at, slot.hash()) < travelled)
            return kNoSlot;
    }
}

void FormulaCache::Sizes::place(Slot slot)
{
    const std::size_t mask = slots_.size() - 1;
    std::size_t at = static_cast<std::size_t>(slot.hash()) & mask;
    for (std::size_t travelled = 0;; ++travelled, at = (at + 1) & mask) {
        Slot& resident = slots_[at];
        if (resident.hash() == 0) {
            resident = slot;
            return;
        }
        // The slot that lies nearer its place gives it up, and goes on to find one further from its own.
        if (const std::size_t theirs = distance(at, resident.hash()); theirs < travelled) {
            std::swap(resident, slot);
            travelled = theirs;
        }
    }
}

std::optional<FormulaSize> FormulaCache::Sizes::find(std::uint64_t hash, std::uint32_t pass)
{
    if (slots_.empty())
        return std::nullopt;
    const std::size_t at = slot_of(hash);
    if (at == kNoSlot)
        return std::nullopt;
    slots_[at].use_in(pass);
    return distinct_[slots_[at].number()];
}

void FormulaCache::Sizes::keep(std::uint64_t hash, FormulaSize size, std::uint32_t pass)
{
    if (count_ >= bound_) {
        // Forgets the sizes that the pass under way has not used, as the boxes are forgotten.
        remake(slots_.size(), pass, true);
        bound_ = std::max(kLeastBound, 2 * count_);
        if (8 * count_ < slots_.size())
            remake(std::bit_ceil(4 * count_), pass, false);
    }
    std::optional<std::uint32_t> number = number_of(size);
    if (!number) {
        // More sizes told apart than a slot can name: those no slot names any more are let go first.
        renumber();
        number = number_of(size);
        if (!number)
            return;  // The formula is set again when it is next asked for.
    }
    if (slots_.empty() || 32 * (count_ + 1) > kMostFilled * slots_.size())
        remake(2 * slots_.size(), pass, false);
    const Slot made{.hash_low = static_cast<std::uint32_t>(hash),
                    .hash_high = static_cast<std::uint32_t>(hash >> 32),
                    .word = *number << kPassBits | (pass & kPassMask)};
    if (const std::size_t at = slot_of(hash); at != kNoSlot) {
        slots_[at] = made;
        return;
    }
    place(made);
    ++count_;
}

void FormulaCache::Sizes::remake(std::size_t capacity, std::uint32_t pass, bool forget_unused)
{
    std::vector<Slot> old = std::exchange(slots_, std::vector<Slot>(std::max(capacity, kLeastSlots)));
    count_ = 0;
    for (const Slot& slot : old) {
        if (slot.hash() == 0 || (forget_unused && !slot.used_in(pass)))
            continue;
        place(slot);
        ++count_;
    }
    if (forget_unused)
        renumber();
}

std::optional<std::uint32_t> FormulaCache::Sizes::number_of(FormulaSize size)
{
    const auto bits = [](const FormulaSize& of) {
        return std::array{std::bit_cast<std::uint32_t>(of.width), std::bit_cast<std::uint32_t>(of.height),
                          std::bit_cast<std::uint32_t>(of.depth)};
    };
    const auto hash = [](const std::array<std::uint32_t, 3>& words) {
        std::uint64_t hash = 0x9e3779b97f4a7c15;
        for (const std::uint32_t word : words)
            hash = (hash ^ word) * 0xff51afd7ed558ccd;
        return static_cast<std::size_t>(hash ^ (hash >> 29));
    };
    const auto place = [&](const std::array<std::uint32_t, 3>& words) {
        const std::size_t mask = distinct_slots_.size() - 1;
        std::size_t at = hash(words) & mask;
        while (distinct_slots_[at] != 0 && bits(distinct_[distinct_slots_[at] - 1]) != words)
            at = (at + 1) & mask;
        return at;
    };
    const std::array<std::uint32_t, 3> words = bits(size);
    if (!distinct_slots_.empty())
        if (const std::uint32_t found = distinct_slots_[place(words)]; found != 0)
            return found - 1;
    if (distinct_.size() >= kMostDistinct)
        return std::nullopt;
    if (2 * (distinct_.size() + 1) > distinct_slots_.size()) {
        distinct_slots_.assign(std::max<std::size_t>(16, 2 * distinct_slots_.size()), 0);
        for (std::size_t number = 0; number < distinct_.size(); ++number)
            distinct_slots_[place(bits(distinct_[number]))] = static_cast<std::uint32_t>(number + 1);
    }
    distinct_.push_back(size);
    distinct_slots_[place(words)] = static_cast<std::uint32_t>(distinct_.size());
    return static_cast<std::uint32_t>(distinct_.size() - 1);
}

void FormulaCache::Sizes::renumber()
{
    const std::vector<FormulaSize> old = std::exchange(distinct_, {});
    distinct_slots_.clear();
    std::vector<std::uint32_t> numbers(old.size(), UINT32_MAX);
    bool dropped = false;
    for (Slot& slot : slots_) {
        if (slot.hash() == 0)
            continue;
        std::uint32_t& number = numbers[slot.number()];
        if (number == UINT32_MAX) {
            const std::optional<std::uint32_t> made = number_of(old[slot.number()]);
            if (!made) {
                // Past the most sizes a slot can name, the slot is let go, and the rest placed anew.
                slot = {};
                dropped = true;
                continue;
            }
            number = *made;
        }
        slot.word = number << kPassBits | (slot.word & kPassMask);
    }
    if (dropped)
        remake(slots_.size(), 0, false);
}

}  // namespace quorvel::flow
