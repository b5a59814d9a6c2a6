// What a document of 100,000 copies of each small block kind holds on the heap once it is read, beside the
// size of its file: the document model's own share of the program's memory at rest, without the layout's.
//
//   import_block_memory_bench [--benchmark_filter=KIND]
//
// `heap_per_block` is in bytes, `times_file` is the heap over the file's size, `nodes_per_block` the nodes
// that one copy makes.

#include <cstddef>
#include <string>

#include <benchmark/benchmark.h>
#include <malloc.h>

#include "import/format_choice.h"
#include "small_block_kinds.h"

namespace quorvel {
namespace {

constexpr int kCopies = 100'000;

std::size_t heap_in_use()
{
    return mallinfo2().uordblks + mallinfo2().hblkhd;
}

void read_small_blocks(benchmark::State& state, const bench::SmallBlockKind& kind)
{
    const std::string text = bench::small_blocks_text(kind, kCopies);
    const std::string path = std::string("blocks.") + kind.extension;
    double held = 0;
    double nodes = 0;
    for (auto _ : state) {
        malloc_trim(0);
        const std::size_t before = heap_in_use();
        Document doc = parse_document(text, path);
        state.PauseTiming();
        held = static_cast<double>(heap_in_use() - before);
        nodes = static_cast<double>(doc.nodes.size());
        state.ResumeTiming();
        benchmark::DoNotOptimize(doc);
    }
    state.counters["heap_per_block"] = held / kCopies;
    state.counters["times_file"] = held / static_cast<double>(text.size());
    state.counters["nodes_per_block"] = nodes / kCopies;
}

const bool kRegistered = [] {
    for (const bench::SmallBlockKind& kind : bench::kSmallBlockKinds)
        benchmark::RegisterBenchmark(kind.name, read_small_blocks, kind)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    return true;
}();

}  // namespace
}  // namespace quorvel
