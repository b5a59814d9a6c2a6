#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "document/text_queries.h"
#include "hypertext/quote_places.h"
#include "hypertext/text_selector.h"
#include "large_inputs.h"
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

/// A page of numbered paragraphs and quotes of the numbers of some of them, spread through it.
struct QuotedPage {
    Document doc;
    std::vector<TextQuote> quotes;
};

QuotedPage quoted_page(std::size_t paragraphs, std::size_t quotes)
{
    QuotedPage page{parse_markup(app::numbered_paragraphs(paragraphs)), {}};
    char number[16];
    for (std::size_t quote = 0; quote < quotes; ++quote) {
        std::snprintf(number, sizeof number, "w%07zu", quote * paragraphs / quotes);
        page.quotes.push_back({.start = number});
    }
    return page;
}

/// The quotes found in a page that they have not been found in before, as a page opens.
void find_quotes_afresh(benchmark::State& state)
{
    const QuotedPage page =
        quoted_page(static_cast<std::size_t>(state.range(0)), static_cast<std::size_t>(state.range(1)));
    for (auto _ : state) {
        QuotePlaces places;
        benchmark::DoNotOptimize(places.find(page.doc, page.quotes));
    }
}

/// The quotes found again after a letter typed in the middle of the page.
void find_quotes_after_a_letter(benchmark::State& state)
{
    QuotedPage page =
        quoted_page(static_cast<std::size_t>(state.range(0)), static_cast<std::size_t>(state.range(1)));
    QuotePlaces places;
    places.find(page.doc, page.quotes);
    const NodeId middle =
        page.doc.get(page.doc.root).children[page.doc.get(page.doc.root).children.size() / 2];
    for (auto _ : state) {
        InlineSpan& span = page.doc.edit(middle).spans.front();
        span.text = std::string(span.text.view()) + "x";
        benchmark::DoNotOptimize(places.find(page.doc, page.quotes));
    }
}

BENCHMARK(parse)->ArgName("megabytes")->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(quote_and_find_again)->ArgName("megabytes")->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(find_quotes_afresh)
    ->ArgNames({"paragraphs", "quotes"})
    ->Args({10'000, 300})
    ->Args({10'000, 1'000})
    ->Args({100'000, 1'000})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(find_quotes_after_a_letter)
    ->ArgNames({"paragraphs", "quotes"})
    ->Args({10'000, 300})
    ->Args({10'000, 1'000})
    ->Args({100'000, 1'000})
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvel
