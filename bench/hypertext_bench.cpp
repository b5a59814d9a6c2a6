#include <cstddef>
#include <vector>

#include <benchmark/benchmark.h>

#include "document/text_queries.h"
#include "hypertext/text_selector.h"
#include "markup/markup.h"
#include "ordinary_markup.h"

namespace quorvel {
namespace {

/// A screenful of places half way down: the caret and the blocks in sight, as a reload quotes them.
std::vector<Selection> screenful_halfway(const Document& doc)
{
    std::vector<NodeId> blocks;
    collect_text_nodes(doc, doc.root, blocks);
    constexpr std::size_t kInSight = 8;
    std::vector<Selection> places;
    for (std::size_t index = blocks.size() / 2; index < blocks.size() && places.size() < kInSight; ++index)
        places.push_back(selection_at({blocks[index]}));
    return places;
}

/// What a reload adds to reading the file, whose `parse` is the yardstick: the places in sight quoted in the
/// old document and found in the new.
void quote_and_find_again(benchmark::State& state)
{
    const Document doc = parse_markup(ordinary_markup(static_cast<std::size_t>(state.range(0)) * kMegabyte));
    const std::vector<Selection> places = screenful_halfway(doc);
    for (auto _ : state) {
        const std::vector<Selector> quotes = text_selectors(doc, kNoNode, places);
        benchmark::DoNotOptimize(resolve_texts(doc, kNoNode, quotes));
    }
}

void parse(benchmark::State& state)
{
    const std::string text = ordinary_markup(static_cast<std::size_t>(state.range(0)) * kMegabyte);
    for (auto _ : state)
        benchmark::DoNotOptimize(parse_markup(text));
}

BENCHMARK(parse)->ArgName("megabytes")->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(quote_and_find_again)->ArgName("megabytes")->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvel
