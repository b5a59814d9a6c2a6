#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "document/text_queries.h"
#include "editing/block_editing.h"
#include "editing/diff_marks.h"
#include "editing/search_text.h"
#include "editing/section_editing.h"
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

/// The editor's part of a letter that makes a run of its own in a paragraph of a million formulas, before
/// its first formula (0), one in its middle (1) or its last (2), with the state before it kept for undo, and
/// then undone.
void put_a_run_among_many(benchmark::State& state)
{
    Document doc = parse_markup(app::inline_formulas(1'000'000));
    const NodeId block = text_nodes(doc, doc.root).front();
    History history;
    history.reset(doc, {});
    const std::size_t runs = doc.get(block).spans.size();
    auto span = static_cast<std::uint32_t>(state.range(0) == 0   ? 0
                                           : state.range(0) == 1 ? runs / 2
                                                                 : runs - 1);
    while (span > 0 && doc.get(block).spans[span].kind != InlineKind::Math)
        --span;
    Selection selection;
    for (auto _ : state) {
        Caret caret{block, span, 0};
        history.push(doc, selection_at(caret));
        insert_text(doc, caret, "x");
        if (doc.get(block).spans.size() != runs + 1)
            state.SkipWithError("the letter made no run");
        history.undo(doc, selection);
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

/// Select every paragraph of many short ones but the last and delete them: the editor's part of a deletion
/// that takes nearly every block, at 20,000 and at 200,000 blocks, which must cost not much more than ten
/// times as much.
void delete_paragraphs(benchmark::State& state)
{
    const Document original = parse_markup(
        app::short_paragraphs(static_cast<std::size_t>(state.range(0)), app::ParagraphFormat::Markdown));
    const std::vector<NodeId> blocks = text_nodes(original, original.root);
    for (auto _ : state) {
        state.PauseTiming();
        Document doc = original;
        Selection selection{Caret{blocks.front()}, Caret{blocks.back()}};
        state.ResumeTiming();
        delete_selection(doc, selection);
        benchmark::DoNotOptimize(doc);
    }
}

/// An edit of many blocks at once on a document of `count` short paragraphs, from the first of them.
using ManyBlockEdit = void (*)(Document& doc, Caret caret);

/// The edits that take every block of a long document at once, each timed alone on a fresh copy of it,
/// at 20,000 and at 200,000 blocks: each must cost not much more than ten times as much for ten times the
/// blocks.
template <ManyBlockEdit edit>
void edit_many_blocks(benchmark::State& state)
{
    const Document original = parse_markup(
        app::short_paragraphs(static_cast<std::size_t>(state.range(0)), app::ParagraphFormat::Markdown));
    const NodeId first = text_nodes(original, original.root).front();
    for (auto _ : state) {
        state.PauseTiming();
        Document doc = original;
        state.ResumeTiming();
        edit(doc, Caret{first});
        benchmark::DoNotOptimize(doc);
    }
}

void wrap_all_in_a_section(Document& doc, Caret caret)
{
    wrap_in_section(doc, caret);
}

void wrap_and_unwrap(Document& doc, Caret caret)
{
    wrap_in_section(doc, caret);
    unwrap_sectioning(doc, caret);
}

void duplicate_the_wrapped(Document& doc, Caret caret)
{
    wrap_in_section(doc, caret);
    duplicate_block(doc, doc.get(caret.node).parent);
}

void replace_a_full_stop_everywhere(Document& doc, Caret caret)
{
    replace_all(doc, ".", "!", caret);
}

void move_the_first_down(Document& doc, Caret caret)
{
    move_block_down(doc, caret.node);
}

void search_in_vain(benchmark::State& state)
{
    const Document doc = parse_markup(ordinary_markup(kMegabyte));
    for (auto _ : state)
        benchmark::DoNotOptimize(find_next(doc, "no such words", {}));
}

/// The text that the find bar reads, of 12 MB of ordinary markup, searched for a word that it does not hold:
/// counted as a letter after a word found more times than counted is (0), and stepped back to from the end
/// (1). Each reads the whole text.
void search_text_in_vain(benchmark::State& state)
{
    const Document doc = parse_markup(ordinary_markup(12 * kMegabyte));
    const SearchText text(doc, {});
    const std::vector<NodeId> blocks = text_nodes(doc, doc.root);
    const Caret end = caret_at_end(doc.get(blocks.back()));
    for (auto _ : state) {
        if (state.range(0) == 0)
            benchmark::DoNotOptimize(text.matches("cal", 1001));
        else
            benchmark::DoNotOptimize(text.previous("cal", end));
    }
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

/// A letter typed into one of two versions of a document of `state.range(0)` paragraphs, a word apart in
/// one paragraph of every hundred, and the comparison after it that compare mode makes, which keeps what it
/// found the time before; the letters go in turn into the end of a paragraph in the middle that both sides
/// held alike, each side its own letter, so that it differs from then on.
void compare_kept_after_letters(benchmark::State& state)
{
    const auto paragraphs = static_cast<std::size_t>(state.range(0));
    std::array<Document, 2> sides = {parse_markup(app::numbered_paragraphs(paragraphs)),
                                     parse_markup(app::numbered_paragraphs_revised(paragraphs, 100))};
    std::array<Caret, 2> carets;
    for (std::size_t side = 0; side < 2; ++side)
        carets[side] =
            caret_at_end(sides[side].get(text_nodes(sides[side], sides[side].root)[paragraphs / 2 + 1]));
    KeptComparison comparison;
    comparison.compare(sides[0], sides[1]);
    std::size_t letters = 0;
    for (auto _ : state) {
        const std::size_t side = letters++ % 2;
        insert_text(sides[side], carets[side], side == 0 ? "x" : "y");
        benchmark::DoNotOptimize(comparison.compare(sides[0], sides[1]));
    }
}

BENCHMARK(cmark_yardstick)->Unit(benchmark::kMicrosecond);
BENCHMARK(type_with_snapshot)->Unit(benchmark::kMicrosecond);
BENCHMARK(type_into_a_long_paragraph)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(put_a_run_among_many)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);
BENCHMARK(delete_nearly_all)->Unit(benchmark::kMillisecond);
BENCHMARK(delete_paragraphs)->Arg(20'000)->Arg(200'000)->Unit(benchmark::kMillisecond);
BENCHMARK(edit_many_blocks<wrap_all_in_a_section>)->Arg(20'000)->Arg(200'000)->Unit(benchmark::kMillisecond);
BENCHMARK(edit_many_blocks<wrap_and_unwrap>)->Arg(20'000)->Arg(200'000)->Unit(benchmark::kMillisecond);
BENCHMARK(edit_many_blocks<duplicate_the_wrapped>)->Arg(20'000)->Arg(200'000)->Unit(benchmark::kMillisecond);
BENCHMARK(edit_many_blocks<replace_a_full_stop_everywhere>)
    ->Arg(20'000)
    ->Arg(200'000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(edit_many_blocks<move_the_first_down>)->Arg(20'000)->Arg(200'000)->Unit(benchmark::kMillisecond);
BENCHMARK(search_in_vain)->Unit(benchmark::kMicrosecond);
BENCHMARK(search_text_in_vain)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(compare_after_one_edit)->Unit(benchmark::kMicrosecond);
BENCHMARK(compare_kept_after_letters)->Arg(3'000)->Arg(30'000)->Arg(300'000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quorvel
