#include <cstddef>
#include <vector>

#include <benchmark/benchmark.h>

#include "document/text_queries.h"
#include "editing/diff_marks.h"
#include "editing/text_editing.h"
#include "editing/text_search.h"
#include "editing/undo_history.h"
#include "large_inputs.h"
#include "markup/markup.h"
#include "ordinary_markup.h"

namespace quorvel {
namespace {

/// Must stay within a tenth of `cmark_yardstick`.
void type_with_snapshot(benchmark::State& state)
{
    Document doc = parse_markup(ordinary_markup(kMegabyte));
    const std::vector<NodeId> blocks = text_nodes(doc, doc.root);
    History history;
    history.reset(doc, {});
    // Each character goes into another block, so that none grows beyond an ordinary length.
    std::size_t typed = 0;
    for (auto _ : state) {
        Caret caret = caret_at_end(doc.get(blocks[typed++ % blocks.size()]));
        history.push(doc, selection_at(caret));
        insert_text(doc, caret, "x");
    }
}

/// The editor's part of a letter in one paragraph of 12 MB, at its start (0) or its end (1): the undo
/// snapshot, which lets the oldest give way as it does for so long a block, and the letter typed. What
/// follows it on the screen is the layout's.
void type_into_a_long_paragraph(benchmark::State& state)
{
    Document doc = parse_markup(app::long_paragraph(12 * kMegabyte));
    const NodeId block = text_nodes(doc, doc.root).front();
    History history;
    history.reset(doc, {});
    Caret caret = state.range(0) == 0 ? Caret{block} : caret_at_end(doc.get(block));
    for (auto _ : state) {
        history.push(doc, selection_at(caret));
        insert_text(doc, caret, "x");
    }
}

/// Select all but the last block of a megabyte of ordinary markup and type over it: the deletion of nearly
/// every block, which is the editor's part.
void delete_nearly_all(benchmark::State& state)
{
    const Document original = parse_markup(ordinary_markup(kMegabyte));
    for (auto _ : state) {
        state.PauseTiming();
        Document doc = original;
        const std::vector<NodeId> blocks = text_nodes(doc, doc.root);
        Selection selection{Caret{blocks.front()}, Caret{blocks[blocks.size() - 2]}};
        state.ResumeTiming();
        delete_selection(doc, selection);
        benchmark::DoNotOptimize(doc);
    }
}

void search_in_vain(benchmark::State& state)
{
    const Document doc = parse_markup(ordinary_markup(kMegabyte));
    for (auto _ : state)
        benchmark::DoNotOptimize(find_next(doc, "no such words", {}));
}

void compare_after_one_edit(benchmark::State& state)
{
    const Document before = parse_markup(ordinary_markup(kMegabyte));
    const std::vector<NodeId> blocks = text_nodes(before, before.root);
    Document after = before;
    after.append_text(blocks[blocks.size() / 2], " and more");
    for (auto _ : state)
        benchmark::DoNotOptimize(compute_diff_marks(before, after));
}

BENCHMARK(cmark_yardstick)->Unit(benchmark::kMicrosecond);
BENCHMARK(type_with_snapshot)->Unit(benchmark::kMicrosecond);
BENCHMARK(type_into_a_long_paragraph)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(delete_nearly_all)->Unit(benchmark::kMillisecond);
BENCHMARK(search_in_vain)->Unit(benchmark::kMicrosecond);
BENCHMARK(compare_after_one_edit)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quorvel
