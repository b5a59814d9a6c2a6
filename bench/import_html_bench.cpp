#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <benchmark/benchmark.h>
#include <cmark.h>

#include "document/links.h"
#include "foundation/numbers.h"
#include "import/html/page_import.h"
#include "import/jats/jats.h"
#include "large_inputs.h"

namespace quorvel {
namespace {

constexpr std::string_view kHtmlSection = R"(<section class="chapter"><h2 id="tides">On the tides</h2>
<p class="byline">By <a rel="author" href="/people/ann">Ann</a></p>
<p>The water rises <em>twice</em> a day, and the <a href="../moon.html#pull">moon</a> is to blame for
most of it &mdash; the <strong>sun</strong> does the rest, as <code>tide_at(t)</code> will tell you.</p>
<div class="note"><p>Harbours keep tables of their own, since the shape of a coast matters more than
anything in the sky, and no two coasts are alike.</p></div>
<ul><li>Spring tides follow the new and the full moon.</li><li>Neap tides come in between.</li></ul>
<blockquote><p>Time and tide wait for no one.</p></blockquote>
<pre><code class="language-c">for (int hour = 0; hour &lt; 24; ++hour)
    print(tide_at(hour));</code></pre>
<table><tr><th>Port</th><th>Range</th></tr><tr><td>North</td><td align="right">4.2</td></tr></table>
</section>
)";

constexpr std::string_view kMarkupSection = R"(## On the tides

By [Ann](/people/ann)

The water rises *twice* a day, and the [moon](../moon.html#pull) is to blame for
most of it &mdash; the **sun** does the rest, as `tide_at(t)` will tell you.

Harbours keep tables of their own, since the shape of a coast matters more than
anything in the sky, and no two coasts are alike.

- Spring tides follow the new and the full moon.
- Neap tides come in between.

> Time and tide wait for no one.

```c
for (int hour = 0; hour < 24; ++hour)
    print(tide_at(hour));
```

| Port | Range |
|---|--:|
| North | 4.2 |

)";

std::string filled(std::string_view unit, std::int64_t mebibytes)
{
    std::string text;
    while (text.size() < static_cast<std::size_t>(mebibytes) * kMebibyte)
        text += unit;
    return text;
}

void cmark_yardstick(benchmark::State& state)
{
    const std::string text = filled(kMarkupSection, 1);
    for (auto _ : state)
        cmark_node_free(cmark_parse_document(text.data(), text.size(), CMARK_OPT_DEFAULT));
}

/// The argument is the size in MiB. One MiB of prose must take at most four times the yardstick, and every
/// kind of page must take time in proportion to its size.
void import_page(benchmark::State& state, std::string_view unit)
{
    const std::string html = "<body>" + filled(unit, state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(
            parse_html_page(html, "https://example.org/a/", HtmlOrigin::Page, nullptr).stamp());
}

/// A long table of short cells, as a page and as an article: the import alone of what the program opens.
void import_long_table(benchmark::State& state, app::TableFormat format)
{
    const std::string text = app::long_table(static_cast<std::size_t>(state.range(0)), format);
    for (auto _ : state) {
        const Document doc = format == app::TableFormat::Jats ? jats_document(text, "")
                                                              : parse_html_page(text, {}, HtmlOrigin::Page);
        benchmark::DoNotOptimize(doc.stamp());
    }
}

/// Many short paragraphs, each of a number and a word or two.
void import_short_paragraphs(benchmark::State& state)
{
    const std::string html =
        app::short_paragraphs(static_cast<std::size_t>(state.range(0)), app::ParagraphFormat::Html);
    for (auto _ : state)
        benchmark::DoNotOptimize(parse_html_page(html, {}, HtmlOrigin::Page).stamp());
}

/// What the pointer's rest on a link to a section of the same page costs, on a library's manual of 5.8 MB
/// in one page: the section last in the page, and a fragment that names none.
void preview_of_a_section_link(benchmark::State& state, bool names_a_section)
{
    const std::string html = app::reference_page(5'800'000);
    const Document doc = parse_html_page(html, {}, HtmlOrigin::Page);
    constexpr std::string_view kId = "<h3 id=\"";
    const std::size_t last = html.rfind(kId) + kId.size();
    const std::string href =
        names_a_section ? "#" + html.substr(last, html.find('"', last) - last) : "#nowhere";
    for (auto _ : state)
        benchmark::DoNotOptimize(link_preview_text(doc, href));
}

void at_two_sizes(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond);
}

BENCHMARK(cmark_yardstick)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(import_page, prose, kHtmlSection)->Apply(at_two_sizes);
BENCHMARK_CAPTURE(import_page, nested_chrome, "<nav>x")->Apply(at_two_sizes);
BENCHMARK_CAPTURE(import_page, nested_tables, "<table><tr><td>x")->Apply(at_two_sizes);
BENCHMARK_CAPTURE(import_long_table, html, app::TableFormat::Html)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(import_long_table, jats, app::TableFormat::Jats)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(import_short_paragraphs)->ArgName("paragraphs")->Arg(2'600'000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(preview_of_a_section_link, last_section, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(preview_of_a_section_link, no_section, false)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quorvel
