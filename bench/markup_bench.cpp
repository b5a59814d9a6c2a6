#include <cstddef>
#include <cstdint>
#include <string>

#include <benchmark/benchmark.h>

#include "document/document.h"
#include "large_inputs.h"
#include "markup/markup.h"
#include "ordinary_markup.h"

namespace quorvel {
namespace {

/// Times the building of a tree and not its freeing, which for a large one measures only cache misses.
template <class Build>
void time_building(benchmark::State& state, Build build, const std::string& text)
{
    for (auto _ : state) {
        {
            auto tree = build(text);
            benchmark::DoNotOptimize(tree);
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

std::string ordinary_text(const benchmark::State& state)
{
    return ordinary_markup(static_cast<std::size_t>(state.range(0)) * kMegabyte);
}

void cmark_parse(benchmark::State& state)
{
    time_building(state, cmark_tree, ordinary_text(state));
}

/// One megabyte must stay within 1.5 times `cmark_parse`, and ten within twelve times one.
void parse(benchmark::State& state)
{
    time_building(state, parse_markup, ordinary_text(state));
}

/// A table of many rows of five short cells.
void parse_long_table(benchmark::State& state)
{
    const auto rows = static_cast<std::size_t>(state.range(0));
    time_building(state, parse_markup, app::long_table(rows, app::TableFormat::Markdown));
}

/// Many short paragraphs, as a long plain document has them.
void parse_short_paragraphs(benchmark::State& state)
{
    const auto count = static_cast<std::size_t>(state.range(0));
    time_building(state, parse_markup, app::short_paragraphs(count, app::ParagraphFormat::Markdown));
}

void serialize(benchmark::State& state)
{
    const Document doc = parse_markup(ordinary_markup(kMegabyte));
    for (auto _ : state)
        benchmark::DoNotOptimize(serialize_markup(doc).size());
}

/// A long thread after a ranked heading, each message with a heading of no level of its own: how a heading is
/// written depends on what stands before it.
void serialize_headed_messages(benchmark::State& state)
{
    Document doc;
    const NodeId root = doc.create(NodeKind::Doc);
    doc.append_text(doc.create(NodeKind::Heading, root), "Intro");
    doc.edit(doc.get(root).children.back()).level = 2;
    const NodeId thread = doc.create(NodeKind::Thread, root);
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        const NodeId message = doc.create(NodeKind::Message, thread);
        doc.append_text(doc.create(NodeKind::Heading, message), "Subject");
        doc.append_text(doc.create(NodeKind::Paragraph, message), "Body of the message.");
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(serialize_markup(doc).size());
}

BENCHMARK(cmark_parse)->ArgName("megabytes")->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(parse)->ArgName("megabytes")->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(parse_long_table)->ArgName("rows")->Arg(100'000)->Arg(300'000)->Unit(benchmark::kMillisecond);
BENCHMARK(parse_short_paragraphs)->ArgName("paragraphs")->Arg(2'600'000)->Unit(benchmark::kMillisecond);
BENCHMARK(serialize)->Unit(benchmark::kMillisecond);
BENCHMARK(serialize_headed_messages)
    ->ArgName("messages")
    ->Arg(1000)
    ->Arg(20000)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvel
