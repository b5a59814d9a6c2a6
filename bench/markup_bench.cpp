#include <cstddef>
#include <cstdint>
#include <string>

#include <benchmark/benchmark.h>

#include "markup/markup.h"
#include "ordinary_markup.h"

namespace quorvel {
namespace {

/// One megabyte must stay within 1.5 times `cmark_yardstick`, and ten within twelve times one.
void parse(benchmark::State& state)
{
    const std::string text = ordinary_markup(static_cast<std::size_t>(state.range(0)) * kMegabyte);
    for (auto _ : state)
        benchmark::DoNotOptimize(parse_markup(text).stamp());
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

void serialize(benchmark::State& state)
{
    const Document doc = parse_markup(ordinary_markup(kMegabyte));
    for (auto _ : state)
        benchmark::DoNotOptimize(serialize_markup(doc).size());
}

BENCHMARK(cmark_yardstick)->Unit(benchmark::kMillisecond);
BENCHMARK(parse)->ArgName("megabytes")->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(serialize)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvel
