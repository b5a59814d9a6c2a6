#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <string_view>

#include <benchmark/benchmark.h>
#include <cmark.h>

// The text that the benchmarks work on, and the yardstick that carries their figures between machines.

namespace quorvel {

inline constexpr std::size_t kMegabyte = 1'000'000;

/// Writes chapters of prose, lists, quotes and code, in the part of the dialect that is plain Markdown.
class OrdinaryMarkupAuthor {
public:
    std::string write(std::size_t bytes)
    {
        text_.clear();
        for (int chapter = 1; text_.size() < bytes; ++chapter)
            write_chapter(chapter);
        return text_;
    }

private:
    static constexpr auto kWords = std::to_array<std::string_view>(
        {"the",   "of",      "and",     "a",       "to",     "in",      "is",       "that",
         "it",    "with",    "for",     "as",      "river",  "letter",  "harbour",  "margin",
         "light", "chapter", "window",  "evening", "reader", "careful", "distance", "between",
         "old",   "through", "against", "small",   "café",   "written", "morning",  "understanding"});

    std::size_t below(std::size_t limit) { return random_() % limit; }
    std::string_view any_word() { return kWords[below(kWords.size())]; }

    void write_words(std::size_t count)
    {
        text_ += any_word();
        for (std::size_t i = 1; i < count; ++i)
            text_.append(" ").append(any_word());
    }

    void write_phrase(std::string_view opener, std::string_view closer)
    {
        text_ += opener;
        write_words(1 + below(3));
        text_ += closer;
    }

    /// One sentence in two holds emphasis, code or a link.
    void write_sentence()
    {
        text_ += "The ";
        write_words(2 + below(5));
        switch (below(8)) {
        case 0: write_phrase(" *", "* "); break;
        case 1: write_phrase(" **", "** "); break;
        case 2: write_phrase(" `", "` "); break;
        case 3: write_phrase(" [", "](https://example.org/notes/page.html) "); break;
        default: text_ += ", "; break;
        }
        write_words(3 + below(5));
        text_ += '.';
    }

    void write_lines(std::string_view prefix, std::size_t count)
    {
        for (std::size_t i = 0; i < count; ++i) {
            text_ += prefix;
            write_sentence();
            text_ += '\n';
        }
    }

    void write_block()
    {
        switch (below(12)) {
        case 0:
            write_lines("- ", 2 + below(3));
            write_lines("  - ", below(3));
            break;
        case 1: write_lines("1. ", 2 + below(4)); break;
        case 2: write_lines("> ", 1 + below(3)); break;
        case 3: text_ += "```c\nint sum = 0;\nfor (int i = 0; i < n; ++i)\n    sum += i * i;\n```\n"; break;
        default: write_lines("", 2 + below(5)); break;
        }
        text_ += '\n';
    }

    void write_chapter(int number)
    {
        constexpr int kSections = 3;
        constexpr int kBlocksPerSection = 6;
        text_.append("# Chapter ").append(std::to_string(number)).append("\n\n");
        for (int section = 0; section < kSections; ++section) {
            write_phrase("## On ", "\n\n");
            for (int block = 0; block < kBlocksPerSection; ++block)
                write_block();
        }
    }

    std::mt19937 random_;
    std::string text_;
};

/// Whole chapters, of about 5 KB each, up to at least `bytes`. The text is the same on every machine.
inline std::string ordinary_markup(std::size_t bytes)
{
    return OrdinaryMarkupAuthor().write(bytes);
}

/// The tree that cmark builds of the text.
inline auto cmark_tree(std::string_view text)
{
    return std::unique_ptr<cmark_node, decltype(&cmark_node_free)>(
        cmark_parse_document(text.data(), text.size(), CMARK_OPT_DEFAULT), cmark_node_free);
}

/// Has cmark build its tree of the text, and free it.
inline void parse_with_cmark(std::string_view text)
{
    cmark_tree(text).reset();
}

/// Times cmark on one megabyte. Register it beside your own: `BENCHMARK(cmark_yardstick)`.
inline void cmark_yardstick(benchmark::State& state)
{
    const std::string text = ordinary_markup(kMegabyte);
    for (auto _ : state)
        parse_with_cmark(text);
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}

}  // namespace quorvel
