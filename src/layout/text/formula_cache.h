#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/string_map.h"
#include "typeset/math/math_layout.h"

namespace quorvel::flow {

/// A formula as it was set.
struct SetFormula {
    std::shared_ptr<const MathBox> box;  ///< Null for a formula that failed.
    /// Where a bound on the size of formulas held, what stands in the formula's place.
    std::string notice;
};

/// The formulas set so far, by their key (the display mark and the source), so that each is parsed and set
/// once while it is in use. It stays within a bound of a few thousand, but never forgets a formula that the
/// pass under way has used: a paragraph of more distinct formulas than the bound would otherwise set all of
/// them anew at every layout.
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

    /// Ends a pass: what it used may be forgotten from now on, unless the next pass uses it again.
    void end_pass() { ++pass_; }

    std::size_t size() const { return kept_.size(); }

    /// The fewest formulas that are kept before the unused are forgotten.
    static constexpr std::size_t kLeastBound = 2000;

private:
    struct Kept {
        SetFormula formula;
        std::uint64_t pass = 0;  ///< The latest that used it.
    };

    /// Forgets every formula that the pass under way has not used, and lets the rest grow to twice as many
    /// before it looks again, so that a pass that uses many costs a constant a formula.
    void forget_unused();

    StringMap<Kept> kept_;
    std::uint64_t pass_ = 0;
    std::size_t bound_ = kLeastBound;
};

}  // namespace quorvel::flow
