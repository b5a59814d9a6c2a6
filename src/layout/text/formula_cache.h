#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/string_map.h"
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

/// The formulas set so far, by their key (the display mark and the source), so that each is parsed and set
/// once while it is in use. Two tables keep them: the boxes of those that lines placed, which a drawing
/// needs, and the sizes alone of every formula that lines were broken around, a few words each, so that a
/// paragraph of a million formulas keeps the boxes of those in view and the sizes of the rest. Each stays
/// within a bound of a few thousand, but never forgets a formula that the pass under way has used: a
/// paragraph of more distinct formulas than the bound would otherwise set all of them anew at every layout.
class FormulaCache {
public:
    /// The formula kept under `key`, or the one `make` sets, kept from then on.
    template <typename Make>
    const SetFormula& find_or_set(std::string_view key, Make&& make)
    {
        if (const auto found = kept_.find(key); found != kept_.end()) {
            found->second.pass = pass_;
            return found->second.formula;
        }
        if (kept_.size() >= bound_)
            forget_unused();
        return kept_.emplace(std::string(key), Kept{std::forward<Make>(make)(), pass_}).first->second.formula;
    }

    /// The size of the formula under `key`, or of the one `make` sets; nothing for one that sets no box. A
    /// formula set here keeps its box too while the boxes are fewer than their bound, as those in view are
    /// placed right after their lines are broken.
    template <typename Make>
    std::optional<FormulaSize> size_of(std::string_view key, Make&& make)
    {
        const std::uint64_t hash = size_key(key);
        if (const std::optional<FormulaSize> found = sizes_.find(hash, pass_))
            return found->width < 0 ? std::nullopt : found;
        if (const auto kept = kept_.find(key); kept != kept_.end()) {
            kept->second.pass = pass_;
            return keep_size(hash, kept->second.formula);
        }
        SetFormula made = std::forward<Make>(make)();
        const std::optional<FormulaSize> size = keep_size(hash, made);
        if (kept_.size() < bound_)
            kept_.emplace(std::string(key), Kept{std::move(made), pass_});
        return size;
    }

    /// Ends a pass: what it used may be forgotten from now on, unless the next pass uses it again.
    void end_pass() { ++pass_; }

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
    /// size, which wants some billions of formulas in one document to be likely.
    class Sizes {
    public:
        /// A width below nought stands for a formula without a box.
        std::optional<FormulaSize> find(std::uint64_t hash, std::uint32_t pass);
        void keep(std::uint64_t hash, FormulaSize size, std::uint32_t pass);
        std::size_t size() const { return count_; }

    private:
        struct Slot {
            std::uint64_t hash = 0;  ///< Nought for an empty slot.
            FormulaSize size;
            std::uint32_t pass = 0;
        };

        std::size_t slot_of(std::uint64_t hash) const;
        void remake(std::size_t capacity, std::uint32_t pass, bool forget_unused);

        std::vector<Slot> slots_;
        std::size_t count_ = 0;
        std::size_t bound_ = kLeastBound;
    };

    static std::uint64_t size_key(std::string_view key);
    std::optional<FormulaSize> keep_size(std::uint64_t hash, const SetFormula& formula);

    /// Forgets every formula that the pass under way has not used, and lets the rest grow to twice as many
    /// before it looks again, so that a pass that uses many costs a constant a formula.
    void forget_unused();

    StringMap<Kept> kept_;
    Sizes sizes_;
    std::uint64_t pass_ = 0;
    std::size_t bound_ = kLeastBound;
};

}  // namespace quorvel::flow
