#include <cstdint>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>

#include <fmt/core.h>
#include <gtest/gtest.h>

#include "soak/random_run.h"
#include "support/time_budget.h"

namespace quorvel::app {
namespace {

std::optional<std::uint64_t> number_from_environment(const char* name)
{
    const char* text = std::getenv(name);
    if (text == nullptr || *text == '\0')
        return std::nullopt;
    char* end = nullptr;
    const unsigned long long value = std::strtoull(text, &end, 10);
    if (*end != '\0')
        throw std::invalid_argument(fmt::format("{} is not a number: {}", name, text));
    return value;
}

/// The events of the run within the suite, which must end within the suite's limit on a test even in the
/// sanitizers' slower builds.
constexpr int kShortRun = test::kSlowdown > 1 ? 1000 : 2000;

TEST_F(RandomRun, RandomInputNeitherCrashesNorHangsNorThrows)
{
    // scripts/soak names the seed and the length; by default a short run stands in for the long one.
    const RunPlan plan{
        .seed = number_from_environment("QUORVEL_SOAK_SEED").value_or(1),
        .events = static_cast<int>(number_from_environment("QUORVEL_SOAK_EVENTS").value_or(kShortRun)),
    };
    const RunTally tally = run(plan);
    EXPECT_EQ(tally.events, plan.events);
    fmt::print("random run: {}: {} changed the document, up to {} tabs, {} restarts, {} writes outside kept "
               "back, {:.1f} s\n",
               plan.replay(), tally.edits, tally.most_tabs, tally.restarts, tally.guarded_writes,
               tally.seconds);
}

}  // namespace
}  // namespace quorvel::app
