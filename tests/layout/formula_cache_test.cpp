#include <algorithm>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "layout/text/formula_cache.h"
#include "support/heap_figures.h"

namespace quorvel::flow {
namespace {

/// Looks up the formulas numbered from `first` on in one pass, and answers how many had to be set.
std::size_t set_in_pass(FormulaCache& cache, std::size_t first, std::size_t count)
{
    std::size_t made = 0;
    for (std::size_t number = first; number < first + count; ++number)
        cache.find_or_set({SharedString("x_{" + std::to_string(number) + "}")}, [&] {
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
    EXPECT_EQ(cache.find_or_set({SharedString("x_{0}")}, [] { return SetFormula{}; }).notice, "0");
}

/// A box whose width tells which formula it is.
SetFormula numbered_box(std::size_t number)
{
    auto box = std::make_shared<MathBox>();
    box->width = static_cast<float>(number);
    return {.box = std::move(box)};
}

/// Asks for the sizes of the formulas numbered from `first` on in one pass, checks that each is its own, and
/// answers how many had to be set.
std::size_t sized_in_pass(FormulaCache& cache, std::size_t first, std::size_t count)
{
    std::size_t made = 0;
    for (std::size_t number = first; number < first + count; ++number) {
        const SharedString source("x_{" + std::to_string(number) + "}");
        const std::optional<FormulaSize> size = cache.size_of({source}, [&] {
            ++made;
            return numbered_box(number);
        });
        EXPECT_TRUE(size && size->width == static_cast<float>(number)) << number;
    }
    cache.end_pass();
    return made;
}

TEST(FormulaCache, KeepsTheSizesOfAPassWithTheBoxesOfAFewOnly)
{
    for (const std::size_t count : {std::size_t{10}, FormulaCache::kLeastBound + 1, std::size_t{60'000}}) {
        FormulaCache cache;
        EXPECT_EQ(sized_in_pass(cache, 0, count), count);
        EXPECT_LE(cache.size(), FormulaCache::kLeastBound);
        for (int pass = 0; pass < 3; ++pass)
            EXPECT_EQ(sized_in_pass(cache, 0, count), 0u) << count << " formulas, pass " << pass;
        EXPECT_EQ(cache.sizes(), count);
        // The boxes that were kept while sizes were asked for are found as they were set.
        EXPECT_EQ(set_in_pass(cache, 0, std::min(count, FormulaCache::kLeastBound)), 0u);
    }
}

TEST(FormulaCache, ForgetsSizesThatPassesNoLongerUse)
{
    FormulaCache cache;
    EXPECT_EQ(sized_in_pass(cache, 0, 25'000), 25'000u);
    for (std::size_t pass = 1; pass <= 60; ++pass) {
        sized_in_pass(cache, pass * 1'000'000, 1'500);
        EXPECT_LE(cache.sizes(), 2 * 25'000u) << pass;
    }
    EXPECT_LE(cache.sizes(), FormulaCache::kLeastBound + 1'500);
    // One whose box was not kept beside its size is set again.
    EXPECT_EQ(sized_in_pass(cache, 24'999, 1), 1u);
}

/// Asks for the sizes of numbered formulas from `first` on in one pass, as the digits' count and the
/// number's oddness make them, of which there are few; checks each and answers how many had to be set.
std::size_t few_sized_in_pass(FormulaCache& cache, std::size_t first, std::size_t count)
{
    const auto width_of = [](std::size_t number) {
        return static_cast<float>(std::to_string(number).size()) / 3;
    };
    std::size_t made = 0;
    for (std::size_t number = first; number < first + count; ++number) {
        const SharedString source("x_{" + std::to_string(number) + "}");
        const std::optional<FormulaSize> size = cache.size_of({source}, [&] {
            ++made;
            auto box = std::make_shared<MathBox>();
            box->width = width_of(number);
            box->height = 0.75f;
            box->depth = number % 2 == 0 ? 0.25f : 0.5f;
            return SetFormula{.box = std::move(box)};
        });
        EXPECT_TRUE(size) << number;
        EXPECT_EQ(size.value_or(FormulaSize{}).width, width_of(number)) << number;
        EXPECT_EQ(size.value_or(FormulaSize{}).depth, number % 2 == 0 ? 0.25f : 0.5f) << number;
    }
    cache.end_pass();
    return made;
}

// Numbered formulas of one count of digits are of one size: a paragraph of a great many of them holds a few
// bytes a formula for its sizes, not a size each, and each is still found as it was set.
TEST(FormulaCache, HoldsTheSizesOfManyFormulasOfFewSizesInAFewBytesEach)
{
    if (!test::allocator_tells())
        GTEST_SKIP() << "the allocator here does not tell what it holds";
    constexpr std::size_t kFormulas = 120'000;
    const std::size_t before = test::allocated();
    FormulaCache cache;
    for (int pass = 0; pass < 2; ++pass)
        few_sized_in_pass(cache, 0, kFormulas);
    EXPECT_EQ(cache.sizes(), kFormulas);
    const double per_formula = static_cast<double>(test::allocated() - before) / kFormulas;
    EXPECT_LE(per_formula, 40) << per_formula;
}

// The table of sizes fills nearly to its end before it grows: numbered formulas just fewer than a power of
// two take little more than a slot each, and every one, and every one not kept, is still told as it was set.
TEST(FormulaCache, FillsItsTableOfSizesNearlyFullAndStillTellsEach)
{
    if (!test::allocator_tells())
        GTEST_SKIP() << "the allocator here does not tell what it holds";
    constexpr std::size_t kFormulas = 125'000;  // Of 131,072 slots.
    const std::size_t before = test::allocated();
    FormulaCache cache;
    EXPECT_EQ(few_sized_in_pass(cache, 0, kFormulas), kFormulas);
    EXPECT_EQ(few_sized_in_pass(cache, 0, kFormulas), 0u);
    EXPECT_EQ(cache.sizes(), kFormulas);
    const double per_formula = static_cast<double>(test::allocated() - before) / kFormulas;
    EXPECT_LE(per_formula, 20) << per_formula;
    // Those never set are not found among them.
    EXPECT_EQ(few_sized_in_pass(cache, kFormulas, 1'000), 1'000u);
}

TEST(FormulaCache, TellsAFormulaWithoutABoxByNoSize)
{
    FormulaCache cache;
    int made = 0;
    for (int pass = 0; pass < 2; ++pass) {
        EXPECT_FALSE(cache.size_of({SharedString("\\frac")}, [&] {
            ++made;
            return SetFormula{.notice = "too large"};
        }));
        cache.end_pass();
    }
    EXPECT_EQ(made, 1);
    EXPECT_EQ(cache.find_or_set({SharedString("\\frac")}, [] { return SetFormula{}; }).notice, "too large");
}

/// A source of `bytes` bytes, a sum of as many terms as fit, with `last` as its last letter.
std::string long_source(std::size_t bytes, char last)
{
    std::string text = "x";
    while (text.size() + 2 < bytes)
        text += "+x";
    return text + "+" + last;
}

// A long source is hashed once while it is in use, by where the document holds it; what is found must
// still be the formula of that text, whichever string holds it, in its own style.
TEST(FormulaCache, FindsEachSourceShortOrLongByItsTextAndStyle)
{
    for (const std::size_t bytes : {std::size_t{40}, std::size_t{5'000}, std::size_t{200'000}}) {
        FormulaCache cache;
        std::size_t made = 0;
        // Each formula is set as its style's mark and its last letter.
        const auto set = [&](const SharedString& source, bool display) {
            ++made;
            return SetFormula{.notice = (display ? "D" : "T") + std::string(1, source.view().back())};
        };
        const auto notice_of = [&](const SharedString& source, bool display) {
            std::string notice =
                cache.find_or_set({source, display}, [&] { return set(source, display); }).notice;
            cache.end_pass();
            return notice;
        };
        const SharedString held(long_source(bytes, 'a'));
        EXPECT_EQ(notice_of(held, false), "Ta");
        EXPECT_EQ(notice_of(held, true), "Da") << bytes;
        for (int pass = 0; pass < 20; ++pass)
            EXPECT_EQ(notice_of(held, pass % 2 == 1), pass % 2 == 1 ? "Da" : "Ta") << bytes;
        EXPECT_EQ(made, 2u) << bytes;
        // The same text in a string of its own is the same formula; a text edited at its end is another.
        EXPECT_EQ(notice_of(SharedString(long_source(bytes, 'a')), false), "Ta");
        EXPECT_EQ(made, 2u) << bytes;
        SharedString edited(long_source(bytes, 'b'));
        EXPECT_EQ(notice_of(edited, false), "Tb");
        EXPECT_EQ(made, 3u) << bytes;
        // A string that takes the place of one let go is not mistaken for it.
        for (char last = 'c'; last <= 'z'; ++last) {
            edited = SharedString(long_source(bytes, last));
            EXPECT_EQ(notice_of(edited, true), std::string("D") + last) << bytes;
        }
        EXPECT_EQ(made, 3u + ('z' - 'c' + 1)) << bytes;
        const std::optional<FormulaSize> none = cache.size_of({held, true}, [&] {
            ++made;
            return SetFormula{};
        });
        EXPECT_FALSE(none);
        EXPECT_EQ(made, 3u + ('z' - 'c' + 1)) << "the box kept is asked for its size";
    }
}

}  // namespace
}  // namespace quorvel::flow
