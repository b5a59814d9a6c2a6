#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "document/text_queries.h"
#include "hypertext/attribution.h"
#include "hypertext/quote_links.h"
#include "hypertext/quote_places.h"
#include "hypertext/selector_resolution.h"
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

/// A thread of `count` messages, each answering the one before or, one in four, an earlier one, and quoting a
/// line of it, its own words apart from every other message's.
Document thread_of(std::size_t count)
{
    return parse_markup(app::thread_markup(count));
}

/// The messages of the thread, in order.
std::vector<NodeId> messages_of(const Document& doc)
{
    const auto& children = doc.get(doc.get(doc.root).children.front()).children;
    return {children.begin(), children.end()};
}

/// The links found again after a letter typed into a quote half way down, the yardstick of the rows after.
void links_after_a_letter(benchmark::State& state)
{
    Document doc = thread_of(static_cast<std::size_t>(state.range(0)));
    KeptQuoteLinks kept;
    kept.update(doc);
    const std::vector<NodeId> messages = messages_of(doc);
    const NodeId quote = doc.get(messages[messages.size() / 2 + 1]).children.front();
    for (auto _ : state) {
        doc.append_text(quote, "x");
        benchmark::DoNotOptimize(kept.update(doc));
    }
}

/// The links found again after the message half way down comes to answer another, and back again.
void links_after_a_reply_moved(benchmark::State& state)
{
    Document doc = thread_of(static_cast<std::size_t>(state.range(0)));
    KeptQuoteLinks kept;
    kept.update(doc);
    const std::vector<NodeId> messages = messages_of(doc);
    const NodeId moved = messages[messages.size() / 2 + 1];
    const std::string before = doc.get(moved).alt().str();
    bool away = false;
    for (auto _ : state) {
        away = !away;
        doc.edit(moved).set_alt(away ? "m0" : before);
        benchmark::DoNotOptimize(kept.update(doc));
    }
}

/// The links found again after a reply to the message half way down is added after it, and after it is
/// taken away again: the time of each.
void links_after_a_reply_added(benchmark::State& state)
{
    Document doc = thread_of(static_cast<std::size_t>(state.range(0)));
    KeptQuoteLinks kept;
    kept.update(doc);
    const std::vector<NodeId> messages = messages_of(doc);
    const NodeId answered = messages[messages.size() / 2];
    NodeId added = kNoNode;
    for (auto _ : state) {
        if (added == kNoNode) {
            added = doc.create(NodeKind::Message);
            doc.edit(added).set_alt(doc.get(answered).label().str());
            const NodeId line = doc.create(NodeKind::Paragraph, added);
            doc.append_text(line, "> " + plain_text(doc, doc.get(answered).children.back()));
            doc.insert_after(answered, added);
        } else {
            doc.detach(added);
            added = kNoNode;
        }
        benchmark::DoNotOptimize(kept.update(doc));
    }
}

/// The author menu's count of one author's passages in a thread of `state.range(0)` messages by fifty
/// authors, after a letter typed into the middle one: through the blocks kept that name someone (1), or by
/// a walk of the whole thread (0).
void count_an_authors_passages(benchmark::State& state)
{
    Document doc;
    doc.create(NodeKind::Doc);
    std::vector<NodeId> texts;
    for (std::int64_t message = 0; message < state.range(0); ++message) {
        const NodeId made = doc.create(NodeKind::Message, doc.root);
        doc.edit(made).set_src(SharedString("Author " + std::to_string(message % 50)));
        texts.push_back(doc.create(NodeKind::Paragraph, made));
        doc.append_text(texts.back(), "A reply of a few words.");
    }
    const std::string key = agent_key({.name = "Author 7"});
    AgentPassages kept;
    const bool through_kept = state.range(1) == 1;
    for (auto _ : state) {
        doc.append_text(texts[texts.size() / 2], "x");
        benchmark::DoNotOptimize(through_kept ? kept.count(doc, key) : nodes_by_agent(doc, key).size());
    }
}

/// A bookmark of a line near the end of `state.range(0)` paragraphs of two lines each found, and the line of
/// the caret named, after a letter typed into the middle one: through the view's kept line index (1), or by
/// a walk of the document's text (0).
void line_selector_after_a_letter(benchmark::State& state)
{
    Document doc;
    doc.create(NodeKind::Doc);
    std::vector<NodeId> texts;
    for (std::int64_t paragraph = 0; paragraph < state.range(0); ++paragraph) {
        texts.push_back(doc.create(NodeKind::Paragraph, doc.root));
        doc.append_text(texts.back(), "A line of a few words,\nand the line after it.");
    }
    const Selector near_end{SelectorKind::Line, std::to_string(state.range(0) * 3 - 10)};
    const Caret middle{texts[texts.size() / 2], 0, 30};
    LineIndex kept;
    LineIndex* const lines = state.range(1) == 1 ? &kept : nullptr;
    for (auto _ : state) {
        doc.append_text(texts[texts.size() / 2], "x");
        benchmark::DoNotOptimize(resolve_line(doc, kNoNode, near_end, lines));
        benchmark::DoNotOptimize(line_number(doc, middle, lines));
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
BENCHMARK(count_an_authors_passages)
    ->ArgNames({"messages", "kept"})
    ->ArgsProduct({{10'000, 100'000, 1'000'000}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(line_selector_after_a_letter)
    ->ArgNames({"paragraphs", "kept"})
    ->ArgsProduct({{10'000, 100'000, 1'000'000}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(find_quotes_after_a_letter)
    ->ArgNames({"paragraphs", "quotes"})
    ->Args({10'000, 300})
    ->Args({10'000, 1'000})
    ->Args({100'000, 1'000})
    ->Unit(benchmark::kMillisecond);

/// Threads of 3,000, 30,000 and 100,000 messages.
void in_threads_of_three_sizes(benchmark::internal::Benchmark* bench)
{
    bench->ArgName("messages")->Arg(3'000)->Arg(30'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
}

BENCHMARK(links_after_a_letter)->Apply(in_threads_of_three_sizes);
BENCHMARK(links_after_a_reply_moved)->Apply(in_threads_of_three_sizes);
BENCHMARK(links_after_a_reply_added)->Apply(in_threads_of_three_sizes);

}  // namespace
}  // namespace quorvel
