#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "document/shared_string.h"
#include "typeset/math/math_layout.h"

namespace quorvel::flow {

/// A formula as it was set.
struct SetFormula {
    std::shared_ptr<const MathBox> box;  ///< Null for a formula that failed.
    /// Where a bound on the size of formulas held, what stands in the formula's place.
    std::string notice;
};

/// What breaking lines needs of a formula that was set in a box: its size, in em of its font's size.
struct FormulaSize {
    float width = 0;
    float height = 0;
    float depth = 0;

    static FormulaSize of(const MathBox& box) { return {box.width, box.height, box.depth}; }
};

/// What a formula is kept under: its source, as the document holds it, and whether it is displayed.
struct FormulaKey {
    const SharedString& source;
    bool display = false;
};

/// The formulas set so far, by their key (the display mark and the source), so that each is parsed and set
/// once while it is in use. A key shares the document's source rather than copying it, and a long
/// source is hashed once while it is in use, so that finding a formula of megabytes costs no more than
/// finding a short one. Two tables keep them: the boxes of those that lines placed, which a drawing
/// needs, and the sizes alone of every formula that lines were broken around, a few words each, so that a
/// paragraph of a million formulas keeps the boxes of those in view and the sizes of the rest. Each stays
/// within a bound of a few thousand, but never forgets a formula that the pass under way has used: a
/// paragraph of more distinct formulas than the bound would otherwise set all of them anew at every layout.
class FormulaCache {
public:
    /// The formula kept under `key`, or the one `make` sets, kept from then on.
    template <typename Make>
    const SetFormula& find_or_set(FormulaKey key, Make&& make)
    {
        const Probe probe{&key.source, key.display, hash_of(key)};
        if (const auto found = kept_.find(probe); found != kept_.end()) {
            found->second.pass = pass_;
            return found->second.formula;
        }
        if (kept_.size() >= bound_)
            forget_unused();
        return kept_
            .emplace(KeptKey{key.source, key.display, probe.hash}, Kept{std::forward<Make>(make)(), pass_})
            .first->second.formula;
    }

    /// The size of the formula under `key`, or of the one `make` sets; nothing for one that sets no box. A
    /// formula set here keeps its box too while the boxes are fewer than their bound, as those in view are
    /// placed right after their lines are broken.
    template <typename Make>
    std::optional<FormulaSize> size_of(FormulaKey key, Make&& make)
    {
        const Probe probe{&key.source, key.display, hash_of(key)};
        if (const std::optional<FormulaSize> found = sizes_.find(probe.hash, pass_))
            return found->width < 0 ? std::nullopt : found;
        if (const auto kept = kept_.find(probe); kept != kept_.end()) {
            kept->second.pass = pass_;
            return keep_size(probe.hash, kept->second.formula);
        }
        SetFormula made = std::forward<Make>(make)();
        const std::optional<FormulaSize> size = keep_size(probe.hash, made);
        if (kept_.size() < bound_)
            kept_.emplace(KeptKey{key.source, key.display, probe.hash}, Kept{std::move(made), pass_});
        return size;
    }

    /// Ends a pass: what it used may be forgotten from now on, unless the next pass uses it again.
    void end_pass();

    /// The boxes kept.
    std::size_t size() const { return kept_.size(); }
    /// The sizes kept.
    std::size_t sizes() const { return sizes_.size(); }

    /// The fewest formulas that are kept before the unused are forgotten.
    static constexpr std::size_t kLeastBound = 2000;

private:
    struct Kept {
        SetFormula formula;
        std::uint64_t pass = 0;  ///< The latest that used it.
    };

    /// The sizes by a 64-bit hash of their key, in one open table: two keys that hash alike would share a
    /// size, which wants some billions of formulas in one document to be likely. A slot names its size by
    /// number among the sizes told apart by their bits, of which formulas of a paragraph have few, as
    /// numbered ones of one count of digits have one: twelve bytes a slot where the size itself took twenty.
    /// The slots lie in order of how far each is from the place its hash names, so that the table can be
    /// nearly full and a look-up still reads only the few slots around that place.
    class Sizes {
    public:
        /// A width below nought stands for a formula without a box.
        std::optional<FormulaSize> find(std::uint64_t hash, std::uint32_t pass);
        void keep(std::uint64_t hash, FormulaSize size, std::uint32_t pass);
        std::size_t size() const { return count_; }

    private:
        /// The low bits of the pass that last used a slot: one that seems used by the pass under way is
        /// only kept a little longer.
        static constexpr std::uint32_t kPassBits = 8;
        static constexpr std::uint32_t kPassMask = (1u << kPassBits) - 1;
        /// The most sizes told apart that a slot can name.
        static constexpr std::size_t kMostDistinct = std::size_t{1} << (32 - kPassBits);

        struct Slot {
            std::uint32_t hash_low = 0;  ///< With `hash_high`, nought for an empty slot.
            std::uint32_t hash_high = 0;
            std::uint32_t word = 0;  ///< The size's number above the bits of the pass.

            std::uint64_t hash() const { return std::uint64_t{hash_high} << 32 | hash_low; }
            std::uint32_t number() const { return word >> kPassBits; }
            bool used_in(std::uint32_t pass) const { return (word & kPassMask) == (pass & kPassMask); }
            void use_in(std::uint32_t pass) { word = (word & ~kPassMask) | (pass & kPassMask); }
        };

        /// How far a slot lies from where a hash would put it.
        std::size_t distance(std::size_t at, std::uint64_t hash) const;
        /// The slot that holds `hash`, or `SIZE_MAX` for none.
        std::size_t slot_of(std::uint64_t hash) const;
        /// Puts in a slot whose hash is not kept.
        void place(Slot slot);
        void remake(std::size_t capacity, std::uint32_t pass, bool forget_unused);
        /// The number of a size, told apart from the others by its bits; nothing when no more fit.
        std::optional<std::uint32_t> number_of(FormulaSize size);
        /// Keeps only the sizes that slots name, numbered anew.
        void renumber();

        std::vector<Slot> slots_;
        std::size_t count_ = 0;
        std::size_t bound_ = kLeastBound;
        std::vector<FormulaSize> distinct_;
        /// An open table of the distinct sizes by their bits: each a number in `distinct_` and one, or
        /// nought.
        std::vector<std::uint32_t> distinct_slots_;
    };

    /// A key as the table holds it, which keeps its source alive.
    struct KeptKey {
        SharedString source;
        bool display = false;
        std::uint64_t hash = 0;
    };

    /// A key looked up, whose source the caller holds.
    struct Probe {
        const SharedString* source;
        bool display = false;
        std::uint64_t hash = 0;
    };

    struct KeyHash {
        using is_transparent = void;
        std::size_t operator()(const KeptKey& key) const { return static_cast<std::size_t>(key.hash); }
        std::size_t operator()(const Probe& key) const { return static_cast<std::size_t>(key.hash); }
    };

    struct KeyEqual {
        using is_transparent = void;
        static const SharedString& source(const KeptKey& key) { return key.source; }
        static const SharedString& source(const Probe& key) { return *key.source; }
        bool operator()(const auto& left, const auto& right) const
        {
            return left.hash == right.hash && left.display == right.display &&
                   same_text(source(left), source(right));
        }
    };

    /// Whether two sources read alike; at once where they are one string, as a formula's source is from
    /// one layout to the next.
    static bool same_text(const SharedString& left, const SharedString& right)
    {
        return left.shares_with(right) || left.view() == right.view();
    }

    /// A long source hashed lately, kept so that its string stays the one at that address.
    struct Hashed {
        SharedString source;
        std::uint64_t hash = 0;
        std::uint64_t pass = 0;
    };

    /// Sources shorter than this are hashed at each look-up.
    static constexpr std::size_t kLongSource = 4096;
    static constexpr std::size_t kHashedSlots = 64;

    /// The hash of a key, never nought; a long source's is remembered by the address of its string.
    std::uint64_t hash_of(FormulaKey key);
    std::optional<FormulaSize> keep_size(std::uint64_t hash, const SetFormula& formula);

    /// Forgets every formula that the pass under way has not used, and lets the rest grow to twice as many
    /// before it looks again, so that a pass that uses many costs a constant a formula.
    void forget_unused();

    std::unordered_map<KeptKey, Kept, KeyHash, KeyEqual> kept_;
    Sizes sizes_;
    std::vector<Hashed> hashed_ = std::vector<Hashed>(kHashedSlots);
    std::uint64_t pass_ = 0;
    std::size_t bound_ = kLeastBound;
};

}  // namespace quorvel::flow
