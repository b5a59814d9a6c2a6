#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "large_inputs.h"
#include "layout/glyph_geometry.h"
#include "layout/layout_engine.h"
#include "layout/page_chrome.h"
#include "layout/paginator.h"
#include "layout/row_tops.h"
#include "layout/section_marks.h"
#include "markup/markup.h"
#include "ordinary_markup.h"
#include "typeset/fonts/font_set.h"

namespace quorvel {
namespace {

constexpr float kViewWidth = 1000;
constexpr float kViewHeight = 750;

FontSet& fonts()
{
    static FontSet set;
    if (set.body_size() == 0)
        set.load(nullptr, "", 17, 26, {});
    return set;
}

/// A document in a view, with the settings that a reader starts with.
struct View {
    explicit View(Document document) : doc(std::move(document))
    {
        engine.settings = {.margin_fraction = 0.05f, .auto_links = true, .auto_images = true};
    }

    LayoutResult show(float top)
    {
        const LayoutViewport viewport{top, top + kViewHeight, 1.5f * kViewHeight};
        return engine.layout(doc, {.width = kViewWidth, .viewport = viewport, .height_hints = &hints});
    }

    Document doc;
    LayoutEngine engine{fonts(), nullptr};
    HeightHints hints;
};

Document ordinary_document(const benchmark::State& state)
{
    return parse_markup(ordinary_markup(static_cast<std::size_t>(state.range(0)) * kMegabyte));
}

/// Must stay within 10 times the yardstick, as must `whole_layout`.
void first_layout(benchmark::State& state)
{
    View view(ordinary_document(state));
    for (auto _ : state) {
        view.hints.clear();
        benchmark::DoNotOptimize(view.show(0).height);
    }
}

void whole_layout(benchmark::State& state)
{
    View view(ordinary_document(state));
    for (auto _ : state)
        benchmark::DoNotOptimize(view.engine.layout(view.doc, {.width = kViewWidth}).height);
}

/// Must stay within 0.3 times the yardstick, as must `scroll`.
void keystroke(benchmark::State& state)
{
    View view(ordinary_document(state));
    const float middle = view.show(0).height / 2;
    const std::vector<PositionedGlyph> glyphs = view.show(middle).glyphs;
    const NodeId edited = std::ranges::find_if(glyphs, &PositionedGlyph::node)->node;
    for (auto _ : state) {
        SpanText& text = view.doc.edit(edited).spans.front().text;
        text.replace(0, 1, text.front() == 'T' ? "W" : "T");
        benchmark::DoNotOptimize(view.show(middle).height);
    }
}

/// A line more and a line fewer by turns in a message at the top of a long thread, laid out in the room of
/// the layout before, as a view lays it out: every message below the band moves, and the parts that they
/// were stepped over in are taken over moved. Between letters a sweep through more memory than the caches
/// hold stands for the pause and the frames around it, after which the parts' records are no longer at hand.
void line_moving_letter_in_thread(benchmark::State& state)
{
    View view(parse_markup(app::thread_markup(static_cast<std::size_t>(state.range(0)))));
    const LayoutRequest request{.width = kViewWidth,
                                .viewport = {0, kViewHeight, 1.5f * kViewHeight},
                                .height_hints = &view.hints,
                                .estimate_unmeasured = true};
    LayoutResult shown;
    const auto show = [&] {
        LayoutRequest in_room = request;
        in_room.earlier = &shown;
        view.engine.recycle(std::exchange(shown, view.engine.layout(view.doc, in_room)));
    };
    for (int layout = 0; layout < 3; ++layout)
        show();
    const NodeId edited = std::ranges::find_if(shown.glyphs, [&](const PositionedGlyph& glyph) {
                              return glyph.node != kNoNode && !view.doc.get(glyph.node).spans.empty();
                          })->node;
    const std::string words(240, 'w');
    std::vector<char> elsewhere(64 * kMegabyte);
    const std::size_t moved = view.engine.work().parts_moved;
    for (auto _ : state) {
        SpanText& text = view.doc.edit(edited).spans.front().text;
        if (text.size() > words.size())
            text.erase(0, words.size());
        else
            text.insert(0, words);
        show();
        state.PauseTiming();
        for (std::size_t byte = 0; byte < elsewhere.size(); byte += 64)
            elsewhere[byte] = static_cast<char>(elsewhere[byte] + 1);
        benchmark::DoNotOptimize(elsewhere.data());
        state.ResumeTiming();
    }
    state.counters["parts moved a letter"] =
        static_cast<double>(view.engine.work().parts_moved - moved) / static_cast<double>(state.iterations());
}

void scroll_through(benchmark::State& state, View& view)
{
    const float height = view.show(0).height;
    float top = 0;
    for (auto _ : state) {
        top = top < height ? top + kViewHeight : 0;
        benchmark::DoNotOptimize(view.show(top).height);
    }
}

void scroll(benchmark::State& state)
{
    View view(ordinary_document(state));
    scroll_through(state, view);
}

/// All the text in one block, where only its line table can help.
void scroll_one_block(benchmark::State& state)
{
    Document doc;
    doc.append_text(doc.create(NodeKind::CodeBlock, doc.create(NodeKind::Doc)), ordinary_markup(kMegabyte));
    View view(std::move(doc));
    scroll_through(state, view);
}

/// The first view of a document in an engine that has kept nothing of it, as when the file has just been
/// opened.
void first_view_of(benchmark::State& state, const Document& doc)
{
    std::optional<View> view;
    for (auto _ : state) {
        state.PauseTiming();
        view.emplace(doc);
        state.ResumeTiming();
        benchmark::DoNotOptimize(view->show(0).height);
    }
}

/// That of a table of many short rows, which plans the whole table.
void first_layout_of_long_table(benchmark::State& state)
{
    first_view_of(state, parse_markup(app::long_table(static_cast<std::size_t>(state.range(0)),
                                                      app::TableFormat::Markdown)));
}

/// The same, for a table in which no two cells read alike, such as one of names and serial numbers.
void first_layout_of_distinct_table(benchmark::State& state)
{
    const auto rows = static_cast<std::size_t>(state.range(0));
    std::string text = "|n|a|b|c|d|\n|-|-|-|-|-|\n";
    for (std::size_t row = 0; row < rows; ++row) {
        const std::string n = std::to_string(row);
        text += "|" + n + "|a" + n + "|" + std::to_string(row * 7 + 3) + "|x" + n + "y|word" + n + "|\n";
    }
    first_view_of(state, parse_markup(text));
}

/// The first key that takes a cell in the middle of a long table past its column's room, so that the columns
/// no longer all have their natural widths, in a view that has kept the table's plan since it was opened.
void first_key_past_room_of_long_table(benchmark::State& state)
{
    const Document doc =
        parse_markup(app::long_table(static_cast<std::size_t>(state.range(0)), app::TableFormat::Markdown));
    std::optional<View> view;
    for (auto _ : state) {
        state.PauseTiming();
        view.emplace(doc);
        const float middle = view->show(0).height / 2;
        const std::vector<PositionedGlyph> glyphs = view->show(middle).glyphs;
        const auto in_cell = std::ranges::find_if(glyphs, [&](const PositionedGlyph& glyph) {
            return view->doc.get(glyph.node).kind == NodeKind::Cell;
        });
        const NodeId cell = in_cell->node;
        state.ResumeTiming();
        SpanText& text = view->doc.edit(cell).spans.front().text;
        for (int word = 0; word < 40; ++word)
            text += " word";
        benchmark::DoNotOptimize(view->show(middle).height);
    }
}

/// Letters typed one after another at the start of a word of millions of letters in a table's head cell, each
/// laid out in the view that shows it, as the letters of a person typing there are; every line of the word
/// after the letter moves, until its lines fall where they fell before.
void letter_at_start_of_word_in_cell(benchmark::State& state)
{
    std::string word = app::long_word(static_cast<std::size_t>(state.range(0)));
    word.pop_back();
    View view(parse_markup("| " + word + " | b |\n|---|---|\n| a cell | c |\n"));
    const std::vector<PositionedGlyph> glyphs = view.show(0).glyphs;
    const NodeId cell = std::ranges::find_if(glyphs, [&](const PositionedGlyph& glyph) {
                            return view.doc.get(glyph.node).kind == NodeKind::Cell;
                        })->node;
    std::mt19937 random(11);
    for (auto _ : state) {
        const char letter = static_cast<char>('a' + random() % 26);
        view.doc.edit(cell).spans.front().text.insert(0, std::string_view(&letter, 1));
        benchmark::DoNotOptimize(view.show(0).height);
    }
}

/// A sum of the tops of a long table's rows made again after a letter that changes the heights of rows here
/// and there, as a letter that moves a column does, and the sum before it let go, as the view's earlier
/// layout is. What the last letter left in the caches has gone by the next, as it does in the pause between
/// two letters.
void resum_row_tops(benchmark::State& state)
{
    const auto rows = static_cast<std::size_t>(state.range(0));
    std::mt19937 random(7);
    std::uniform_int_distribution<std::size_t> any_row(0, rows - 1);
    std::uniform_int_distribution<int> lines(1, 4);
    std::vector<double> heights(rows);
    std::ranges::generate(heights, [&] { return 23.5 * lines(random); });
    std::optional<RowTops> earlier;
    RowTops tops(heights);
    std::vector<char> elsewhere(64 << 20, 1);
    std::vector<std::uint32_t> changed(45);
    for (auto _ : state) {
        state.PauseTiming();
        for (std::uint32_t& row : changed) {
            row = static_cast<std::uint32_t>(any_row(random));
            heights[row] = 23.5 * lines(random);
        }
        std::ranges::sort(changed);
        char read = 0;
        for (std::size_t at = 0; at < elsewhere.size(); at += 64)
            read = static_cast<char>(read + elsewhere[at]);
        benchmark::DoNotOptimize(read);
        state.ResumeTiming();
        earlier = std::exchange(tops, tops.resummed(heights, changed));
        benchmark::DoNotOptimize(tops.back());
    }
}

/// Cutting a whole laid-out document into pages, as a paged view does at each of its layouts.
/// The pages of the view's size that a column laid out at its width is cut into.
PageSpec pages_of_the_view(const LayoutResult& column)
{
    return {.page_height = kViewHeight,
            .margin_top = 24,
            .margin_bottom = 24,
            .column_pitch = kViewWidth,
            .content_top = 24,
            .content_bottom = column.height - 48,
            .extents = glyph_extents(fonts())};
}

void paginate_whole(benchmark::State& state)
{
    View view(ordinary_document(state));
    const LayoutResult column = view.engine.layout(view.doc, {.width = kViewWidth});
    const PageSpec spec = pages_of_the_view(column);
    PageMap map;
    for (auto _ : state)
        benchmark::DoNotOptimize(paginate(column, spec, map));
    state.counters["pages"] = static_cast<double>(map.pages.size());
}

/// Placing three spreads in the middle of the pages of a long column laid out for pages, as a view that
/// shows a window of its pages would place them, beside cutting it into all its pages.
void place_window_of_three_spreads(benchmark::State& state)
{
    View view(ordinary_document(state));
    const LayoutResult column = view.engine.layout(view.doc, {.width = kViewWidth, .pages = ColumnOfPages{}});
    const PageSpec spec = pages_of_the_view(column);
    PageMap map;
    const LayoutResult whole = paginate(column, spec, map);
    const std::size_t middle = map.pages.size() / 2;
    std::size_t glyphs = 0;
    for (auto _ : state) {
        std::uint32_t first_glyph = 0;
        const LayoutResult window = place_window(column, map, spec, middle - 1, middle + 2, first_glyph);
        glyphs = window.glyphs.size();
        benchmark::DoNotOptimize(window.glyphs.data());
    }
    state.counters["pages"] = static_cast<double>(map.pages.size());
    state.counters["window glyphs"] = static_cast<double>(glyphs);
    state.counters["glyphs"] = static_cast<double>(whole.glyphs.size());
}

/// The page kinds of 100,000 small tables brought up to date after one edit: a letter in a cell of the
/// middle table (0), or a paragraph put in among the tables and taken out again by turns (1), after which
/// every table is summed again.
void tally_after_edit_among_small_tables(benchmark::State& state)
{
    Document doc = parse_markup(app::small_tables(100'000));
    PageKindTally tally;
    benchmark::DoNotOptimize(tally.count(doc));
    const NodeId middle = doc.get(doc.root).children[doc.get(doc.root).children.size() / 2];
    const NodeId cell = doc.get(doc.get(middle).children.front()).children.front();
    const NodeId paragraph = doc.create(NodeKind::Paragraph);
    bool in = false;
    for (auto _ : state) {
        if (state.range(0) == 0) {
            doc.append_text(cell, "x");
        } else if (std::exchange(in, !in)) {
            doc.detach(paragraph);
        } else {
            doc.insert_child(doc.root, doc.get(doc.root).children.size() / 2, paragraph);
        }
        benchmark::DoNotOptimize(tally.count(doc));
    }
}

/// The first counts of a long table's page kinds and outline, as they are made once it is read: each a
/// new tally's, which reads every node.
void first_counts_of_long_table(benchmark::State& state)
{
    const Document doc =
        parse_markup(app::long_table(static_cast<std::size_t>(state.range(0)), app::TableFormat::Markdown));
    for (auto _ : state) {
        PageKindTally kinds;
        benchmark::DoNotOptimize(kinds.count(doc));
        SubtreeTally<OutlineCounting> outline;
        benchmark::DoNotOptimize(outline.count(doc));
    }
}

BENCHMARK(cmark_yardstick)->Unit(benchmark::kMillisecond);
BENCHMARK(first_layout)->ArgName("megabytes")->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(whole_layout)->ArgName("megabytes")->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(keystroke)->ArgName("megabytes")->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(scroll)->ArgName("megabytes")->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(line_moving_letter_in_thread)->ArgName("messages")->Arg(100'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(scroll_one_block)->Unit(benchmark::kMillisecond);
BENCHMARK(paginate_whole)->ArgName("megabytes")->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(place_window_of_three_spreads)
    ->ArgName("megabytes")
    ->Arg(1)
    ->Arg(10)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(first_layout_of_long_table)
    ->ArgName("rows")
    ->Arg(100'000)
    ->Arg(300'000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(first_layout_of_distinct_table)->ArgName("rows")->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(first_key_past_room_of_long_table)->ArgName("rows")->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(letter_at_start_of_word_in_cell)
    ->ArgName("letters")
    ->Arg(2'000'000)
    ->Arg(20'000'000)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(resum_row_tops)->ArgName("rows")->Arg(100'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(first_counts_of_long_table)->ArgName("rows")->Arg(300'000)->Unit(benchmark::kMillisecond);
BENCHMARK(tally_after_edit_among_small_tables)
    ->ArgName("edit")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quorvel
