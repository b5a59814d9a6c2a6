#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

#include "document/anchor_index.h"
#include "document/document.h"
#include "document/document_comparison.h"
#include "document/links.h"
#include "document/text_queries.h"

namespace quorvel {
namespace {

constexpr std::size_t kNodeCount = 20'000;
constexpr std::size_t kNodesPerSection = 20;
constexpr std::string_view kSentence = "A sentence of about the length that sentences have.";

Document sections_of_paragraphs()
{
    Document doc;
    doc.create(NodeKind::Doc);
    while (doc.nodes.size() < kNodeCount) {
        const NodeId section = doc.create(NodeKind::Section, doc.root);
        for (std::size_t i = 1; i < kNodesPerSection && doc.nodes.size() < kNodeCount; ++i)
            doc.append_text(doc.create(NodeKind::Paragraph, section), kSentence);
    }
    return doc;
}

/// The document as one read from a file is held at rest.
Document packed(Document doc)
{
    doc.pack();
    return doc;
}

void build(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(sections_of_paragraphs().stamp());
}

/// What packing adds to `build`, as a document read from a file is.
void build_and_pack(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(packed(sections_of_paragraphs()).stamp());
}

/// Must stay below a twentieth of `build`. `_packed`: the first write to a piece after the copy opens it.
void copy_and_change_one_node(benchmark::State& state, bool at_rest)
{
    const Document doc = at_rest ? packed(sections_of_paragraphs()) : sections_of_paragraphs();
    for (auto _ : state) {
        Document copy = doc;
        copy.append_text(kNodeCount / 2, "x");
        benchmark::DoNotOptimize(copy);
    }
}

/// Typing as the editor does it: the oldest undo snapshot gives way to a new one, then the text changes.
void keystroke_with_snapshot(benchmark::State& state, bool at_rest)
{
    constexpr std::size_t kUndoDepth = 200;
    Document doc = at_rest ? packed(sections_of_paragraphs()) : sections_of_paragraphs();
    std::vector<Document> history(kUndoDepth);
    std::size_t keystrokes = 0;
    for (auto _ : state) {
        history[keystrokes++ % kUndoDepth] = doc;
        SpanText& text = doc.edit(kNodeCount / 2).spans.front().text;
        text.replace(text.size() - 1, 1, "x");
    }
}

/// A letter in the first cell of a long table after an undo snapshot, which writes a neighbour of the
/// table's node: the same as in any other cell, however many rows the table has.
void letter_beside_a_long_table(benchmark::State& state)
{
    constexpr int kRows = 100'000;
    Document doc;
    doc.create(NodeKind::Doc);
    const NodeId table = doc.create(NodeKind::Table, doc.root);
    for (int row = 0; row < kRows; ++row)
        doc.append_text(doc.create(NodeKind::Cell, doc.create(NodeKind::Row, table)), kSentence);
    const NodeId first_cell = doc.get(doc.get(table).children.front()).children.front();
    for (auto _ : state) {
        const Document snapshot = doc;
        SpanText& text = doc.edit(first_cell).spans.front().text;
        text.replace(text.size() - 1, 1, "x");
        benchmark::DoNotOptimize(snapshot);
    }
}

void walk(benchmark::State& state, bool at_rest)
{
    const Document doc = at_rest ? packed(sections_of_paragraphs()) : sections_of_paragraphs();
    for (auto _ : state)
        benchmark::DoNotOptimize(text_nodes(doc, doc.root).size());
}

/// Whether an edit came to nothing, told by the nodes it changed: far below `walk`.
void same_tree_after_one_edit(benchmark::State& state)
{
    const Document doc = sections_of_paragraphs();
    Document changed = doc;
    changed.append_text(kNodeCount / 2, "x");
    for (auto _ : state)
        benchmark::DoNotOptimize(same_tree(changed, doc));
}

/// A block made and taken out again can only be told from the tree by a walk over it.
void same_tree_after_a_block_taken_out(benchmark::State& state)
{
    const Document doc = sections_of_paragraphs();
    Document changed = doc;
    changed.detach(changed.create(NodeKind::Paragraph, changed.root));
    for (auto _ : state)
        benchmark::DoNotOptimize(same_tree(changed, doc));
}

/// `paragraphs` paragraphs, every tenth of which links to the same label.
Document linking_paragraphs(std::size_t paragraphs)
{
    Document doc;
    doc.create(NodeKind::Doc);
    for (std::size_t number = 0; number < paragraphs; ++number) {
        const NodeId paragraph = doc.create(NodeKind::Paragraph, doc.root);
        doc.append_text(paragraph, kSentence);
        if (number % 10 == 0)
            doc.append_text(paragraph, "home", InlineKind::Link).set_href(SharedString("#home"));
    }
    return doc;
}

/// The backlinks window's list after a letter typed in the middle of the page, found again whole (0) or
/// following the edit (1).
void backlinks_after_a_letter(benchmark::State& state)
{
    Document doc = linking_paragraphs(static_cast<std::size_t>(state.range(0)));
    const NodeId middle = doc.get(doc.root).children[doc.get(doc.root).children.size() / 2];
    KeptBacklinks kept;
    kept.update(doc, "home");
    for (auto _ : state) {
        InlineSpan& span = doc.edit(middle).spans.front();
        span.text = std::string(span.text.view()) + "x";
        if (state.range(1) == 0)
            benchmark::DoNotOptimize(collect_backlinks(doc, "home"));
        else
            benchmark::DoNotOptimize(kept.update(doc, "home"));
    }
}

/// A link to a place that no label, block or heading names, among `headings` headings, looked up in the
/// kept index: a name that no heading holds is told from the pairs of its bytes for most of them.
void broken_link_among_headings(benchmark::State& state)
{
    Document doc;
    doc.create(NodeKind::Doc);
    for (std::int64_t number = 0; number < state.range(0); ++number)
        doc.append_text(doc.create(NodeKind::Heading, doc.root), "Heading " + std::to_string(number));
    AnchorIndex index;
    index.catch_up(doc);
    for (auto _ : state)
        benchmark::DoNotOptimize(index.find(doc, "#a place named nowhere"));
}

/// A link to the last of `headings` headings followed, by a walk through the document (0) or through the
/// kept index (1).
void link_to_the_last_heading(benchmark::State& state)
{
    Document doc;
    doc.create(NodeKind::Doc);
    for (std::int64_t number = 0; number < state.range(0); ++number)
        doc.append_text(doc.create(NodeKind::Heading, doc.root), "Heading " + std::to_string(number));
    const std::string href = "#heading " + std::to_string(state.range(0) - 1);
    AnchorIndex index;
    index.catch_up(doc);
    for (auto _ : state)
        benchmark::DoNotOptimize(state.range(1) == 0 ? jump_to_href(doc, href)
                                                     : jump_to_href(doc, href, &index));
}

BENCHMARK(build)->Unit(benchmark::kMicrosecond);
BENCHMARK(build_and_pack)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(copy_and_change_one_node, , false)
    ->Name("copy_and_change_one_node")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(copy_and_change_one_node, packed, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(keystroke_with_snapshot, , false)
    ->Name("keystroke_with_snapshot")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(keystroke_with_snapshot, packed, true)->Unit(benchmark::kMicrosecond);
BENCHMARK(letter_beside_a_long_table)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(walk, , false)->Name("walk")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(walk, packed, true)->Unit(benchmark::kMicrosecond);
BENCHMARK(same_tree_after_one_edit)->Unit(benchmark::kMicrosecond);
BENCHMARK(same_tree_after_a_block_taken_out)->Unit(benchmark::kMicrosecond);
BENCHMARK(backlinks_after_a_letter)
    ->ArgNames({"paragraphs", "kept"})
    ->ArgsProduct({{10'000, 100'000, 1'000'000}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(link_to_the_last_heading)
    ->ArgNames({"headings", "kept"})
    ->ArgsProduct({{10'000, 100'000, 1'000'000}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(broken_link_among_headings)
    ->ArgName("headings")
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quorvel
