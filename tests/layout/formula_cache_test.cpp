#include <cstddef>
#include <string>

#include <gtest/gtest.h>

#include "layout/text/formula_cache.h"

namespace quorvel::flow {
namespace {

/// Looks up the formulas numbered from `first` on in one pass, and answers how many had to be set.
std::size_t set_in_pass(FormulaCache& cache, std::size_t first, std::size_t count)
{
    std::size_t made = 0;
    for (std::size_t number = first; number < first + count; ++number)
        cache.find_or_set("Tx_{" + std::to_string(number) + "}", [&] {
            ++made;
            return SetFormula{.notice = std::to_string(number)};
        });
    cache.end_pass();
    return made;
}

TEST(FormulaCache, SetsEachFormulaOfAPassOnceHoweverManyThePassUses)
{
    for (const std::size_t count : {std::size_t{10}, FormulaCache::kLeastBound + 1, std::size_t{25'000}}) {
        FormulaCache cache;
        EXPECT_EQ(set_in_pass(cache, 0, count), count);
        for (int pass = 0; pass < 3; ++pass)
            EXPECT_EQ(set_in_pass(cache, 0, count), 0u) << count << " formulas, pass " << pass;
    }
}

TEST(FormulaCache, ForgetsWhatPassesNoLongerUse)
{
    FormulaCache cache;
    EXPECT_EQ(set_in_pass(cache, 0, 25'000), 25'000u);
    for (std::size_t pass = 1; pass <= 60; ++pass) {
        set_in_pass(cache, pass * 1'000'000, 1'500);
        EXPECT_LE(cache.size(), 2 * 25'000u) << pass;
    }
    EXPECT_LE(cache.size(), FormulaCache::kLeastBound + 1'500);
    // A formula forgotten is set again, and answers what it now sets.
    EXPECT_EQ(set_in_pass(cache, 0, 1), 1u);
    EXPECT_EQ(cache.find_or_set("Tx_{0}", [] { return SetFormula{}; }).notice, "0");
}

}  // namespace
}  // namespace quorvel::flow
