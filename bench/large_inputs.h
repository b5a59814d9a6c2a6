#pragma once

#include <array>
#include <cstddef>
#include <cstdio>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// Ordinary files that are large in one way each, and what opening one costs, measured in a process of its
// own so that no other document's memory counts.

namespace quorvel::app {

inline constexpr std::string_view kLargeWords[] = {
    "the",    "of",       "and",     "harbour", "letter", "margin",  "evening",      "reader",
    "window", "distance", "between", "morning", "café",   "written", "understanding"};

/// Words, with full stops, and never a blank line: one paragraph of at least `bytes`.
inline std::string long_paragraph(std::size_t bytes)
{
    std::mt19937 random;
    std::string text;
    text.reserve(bytes + 16);
    for (std::size_t word = 1; text.size() < bytes; ++word) {
        text += kLargeWords[random() % std::size(kLargeWords)];
        text += word % 12 == 0 ? ". " : " ";
    }
    text += '\n';
    return text;
}

/// One word of `bytes` letters without a space, in no order that a line's cuts could fall in with.
inline std::string long_word(std::size_t bytes)
{
    std::mt19937 random;
    std::string text;
    text.reserve(bytes + 1);
    while (text.size() < bytes)
        text += static_cast<char>('a' + random() % 26);
    text += '\n';
    return text;
}

/// One paragraph that is, or holds, one long run of a style: words of about `bytes` between `open` and
/// `close`, such as "[" and "](https://example.org/)", with `around` before and after them.
inline std::string styled_run(std::size_t bytes, std::string_view open, std::string_view close,
                              std::string_view around = {})
{
    std::string words = long_paragraph(bytes);
    // Without the line's end and the space before it, which would keep an emphasis from closing.
    words.resize(words.size() - 2);
    return std::string(around) + std::string(open) + words + std::string(close) + std::string(around) + "\n";
}

/// A table of one row whose last cell holds words of about `bytes`.
inline std::string long_cell(std::size_t bytes)
{
    std::string words = long_paragraph(bytes);
    words.resize(words.size() - 2);
    return "| a | b |\n|---|---|\n| a cell | " + words + " |\n";
}

/// One paragraph of `period` again and again, to at least `bytes`.
inline std::string repeated_to(std::string_view period, std::size_t bytes)
{
    std::string text;
    text.reserve(bytes + period.size() + 1);
    while (text.size() < bytes)
        text += period;
    text += '\n';
    return text;
}

/// One paragraph of CJK characters without a space, in no order that a line's cuts could fall in with.
inline std::string cjk_word(std::size_t bytes)
{
    constexpr std::string_view kCharacters[] = {"\u4e2d", "\u6587", "\u5b57", "\u6f22", "\u8a9e",
                                                "\u65e5", "\u672c", "\u56fd", "\u4eba", "\u5927"};
    std::mt19937 random;
    std::string text;
    text.reserve(bytes + 4);
    while (text.size() < bytes)
        text += kCharacters[random() % std::size(kCharacters)];
    text += '\n';
    return text;
}

/// One paragraph of `count` inline formulas, each a letter with its own subscript.
inline std::string inline_formulas(std::size_t count)
{
    std::string text;
    for (std::size_t number = 0; number < count; ++number)
        text += (number > 0 ? " $x_{" : "$x_{") + std::to_string(number) + "}$";
    text += '\n';
    return text;
}

/// One paragraph of `count` inline formulas of one width, each the same letter, between single spaces.
inline std::string inline_formulas_of_one_width(std::size_t count)
{
    std::string text;
    text.reserve(4 * count + 1);
    for (std::size_t number = 0; number < count; ++number)
        text += number > 0 ? " $x$" : "$x$";
    text += '\n';
    return text;
}

/// A table of one row whose last cell holds CJK characters of about `bytes`, set as one word.
inline std::string cjk_cell(std::size_t bytes)
{
    std::string word = cjk_word(bytes);
    word.pop_back();
    return "| a | b |\n|---|---|\n| a cell | " + word + " |\n";
}

/// One display formula of about `bytes` bytes: a sum of as many terms as fit.
inline std::string long_display_formula(std::size_t bytes)
{
    std::string text = "$$x";
    while (text.size() < bytes)
        text += "+x";
    text += "$$\n";
    return text;
}

/// One display formula of about `bytes` bytes: a sum of as many copies of `term` as fit.
inline std::string long_display_of(std::string_view term, std::size_t bytes)
{
    std::string text = "$$";
    text += term;
    while (text.size() < bytes) {
        text += '+';
        text += term;
    }
    text += "$$\n";
    return text;
}

/// `count` short paragraphs, each with two inline formulas.
inline std::string formula_paragraphs(std::size_t count)
{
    std::string text;
    for (std::size_t number = 0; number < count; ++number)
        text +=
            "Term $x_{" + std::to_string(number) + "}$ and $\\frac{a}{" + std::to_string(number) + "}$.\n\n";
    return text;
}

/// One display formula of a sum over `terms` terms, each with a subscript.
inline std::string long_display_sum(std::size_t terms)
{
    std::string text = "$$\\sum_{i=0}^{n} ";
    for (std::size_t term = 0; term < terms; ++term)
        text += (term > 0 ? "+a_{" : "a_{") + std::to_string(term) + "}";
    text += "$$\n";
    return text;
}

/// A thread of `count` messages, each answering the one before or, one in four, an earlier one, and quoting
/// a line of it. In an ordinary thread each message says words of its own; with `shared` every message says
/// the same few, so that every quote's words are held by the whole thread.
inline std::string thread_markup(std::size_t count, bool shared = false)
{
    std::string text = ":::thread\n\n";
    const auto said = [&](std::size_t message) {
        const std::string n = std::to_string(message);
        return shared ? std::string("we said the same few words here again")
                      : "message m" + n + " says a" + n + " b" + n + " c" + n + " d" + n + " e" + n;
    };
    for (std::size_t message = 0; message < count; ++message) {
        text += ":::message id=\"m" + std::to_string(message) + "\" from=\"p" + std::to_string(message % 7) +
                "\"";
        if (message > 0) {
            const std::size_t answered = message % 4 == 0 ? message / 2 : message - 1;
            text += " in-reply-to=\"m" + std::to_string(answered) + "\"\n> " + said(answered) + "\n\n";
        } else {
            text += "\n";
        }
        text += said(message) + "\n:::\n\n";
    }
    return text + ":::\n";
}

/// `count` tables of two columns and two rows, one after another.
inline std::string small_tables(std::size_t count)
{
    std::string text;
    text.reserve(count * 40);
    for (std::size_t table = 0; table < count; ++table)
        text +=
            "| a" + std::to_string(table) + " | b |\n|---|---|\n| c | d" + std::to_string(table) + " |\n\n";
    return text;
}

/// `count` tables of a head row and `rows` rows of two cells, each of which a page or two of pages breaks.
inline std::string tall_tables(std::size_t count, std::size_t rows)
{
    std::string text;
    for (std::size_t table = 0; table < count; ++table) {
        text += "| n" + std::to_string(table) + " | words |\n|---|---|\n";
        for (std::size_t row = 0; row < rows; ++row)
            text += "| " + std::to_string(row) + " | row " + std::to_string(row) + " of a long table |\n";
        text += "\n";
    }
    return text;
}

/// `count` small tables with a picture, a formula and a line of prose with a formula after every tenth.
inline std::string tables_among_pictures_and_formulas(std::size_t count)
{
    std::string text;
    for (std::size_t table = 0; table < count; ++table) {
        const std::string number = std::to_string(table);
        text += "| a" + number + " | b |\n|---|---|\n| c | d" + number + " |\n\n";
        if (table % 10 == 9)
            text += "![A lamp " + number + "](lamp-" + number + ".png)\n\n$$\\frac{" + number +
                    "}{x + y}$$\n\nA line with $x^2$ in it.\n\n";
    }
    return text;
}

/// `count` small blocks of one kind, one after another, as a long run of them has them.
enum class SmallBlock { OneCellTable, AtxHeading, SetextHeading };

inline std::string small_blocks(SmallBlock kind, std::size_t count)
{
    std::string text;
    text.reserve(count * 20);
    for (std::size_t block = 0; block < count; ++block) {
        const std::string number = std::to_string(block);
        switch (kind) {
        case SmallBlock::OneCellTable: text += "| a" + number + " |\n|---|\n\n"; break;
        case SmallBlock::AtxHeading: text += "# Heading " + number + "\n\n"; break;
        case SmallBlock::SetextHeading: text += "Heading " + number + "\n===\n\n"; break;
        }
    }
    return text;
}

/// The formats in which many short paragraphs are written.
enum class ParagraphFormat { Markdown, Html };

/// `count` paragraphs of a number and a word or two each, about twenty bytes apiece.
inline std::string short_paragraphs(std::size_t count, ParagraphFormat format)
{
    const bool html = format == ParagraphFormat::Html;
    std::string text = html ? "<!DOCTYPE html>\n<html><body>\n" : "";
    text.reserve(count * 24 + 64);
    for (std::size_t paragraph = 0; paragraph < count; ++paragraph) {
        text += html ? "<p>" : "";
        text += std::to_string(paragraph);
        text += ' ';
        text += kLargeWords[paragraph * 7 % std::size(kLargeWords)];
        text += html ? ".</p>\n" : ".\n\n";
    }
    text += html ? "</body></html>\n" : "";
    return text;
}

/// `count` copies of `format`, a line or paragraph of at most 63 bytes, each with its number for `%zu`.
inline std::string numbered_lines(std::size_t count, const char* format)
{
    std::string text;
    text.reserve(count * 24);
    char line[64];
    for (std::size_t number = 0; number < count; ++number) {
        std::snprintf(line, sizeof line, format, number);
        text += line;
    }
    return text;
}

/// `count` paragraphs of a numbered word and two short ones, `w0000000 abc de`.
inline std::string numbered_paragraphs(std::size_t count)
{
    return numbered_lines(count, "w%07zu abc de\n\n");
}

/// A heading and `count` paragraphs under it, each with a link to it: `w0000000 see [it](#Notes)`.
inline std::string linked_paragraphs(std::size_t count)
{
    return "# Notes\n\n" + numbered_lines(count, "w%07zu see [it](#Notes)\n\n");
}

/// `numbered_paragraphs(count)` with a word changed in one paragraph of every `every`, from the one numbered
/// `first` on, as a second version of a document has it.
inline std::string numbered_paragraphs_revised(std::size_t count, std::size_t every, std::size_t first = 0)
{
    std::string text = numbered_paragraphs(count);
    constexpr std::string_view kParagraph = "w0000000 abc de\n\n";
    for (std::size_t number = first; number < count; number += every)
        text.replace(number * kParagraph.size() + 9, 3, "xyz");
    return text;
}

/// The languages in which a long source file is written.
enum class SourceLanguage { C, Python, JavaScript };

/// The file name that makes the program read `language` as source code.
inline std::string_view source_suffix(SourceLanguage language)
{
    switch (language) {
    case SourceLanguage::C: return ".c";
    case SourceLanguage::Python: return ".py";
    case SourceLanguage::JavaScript: return ".js";
    }
    return ".txt";
}

/// Lines that one function of `language` is made of, `%zu` standing for its number.
inline std::vector<std::string_view> source_function(SourceLanguage language)
{
    switch (language) {
    case SourceLanguage::C:
        return {"/* Keeps the running total of entry %zu. */",
                "static int total_%zu(const char *name, int n)",
                "{",
                "    int sum = 0x1F; // the seed",
                "    for (int i = 0; i < n; ++i)",
                "        sum += name[i] * 31 + 7;",
                "    printf(\"%%s: %%d\\n\", name, sum);",
                "    return sum;",
                "}"};
    case SourceLanguage::Python:
        return {"def total_%zu(name, n):",
                "    \"\"\"Keeps the running total of entry.\"\"\"",
                "    total = 0x1F  # the seed",
                "    for i in range(n):",
                "        total += ord(name[i]) * 31 + 7",
                "    print(f'{name}: {total}')",
                "    return total"};
    case SourceLanguage::JavaScript:
        return {"// Keeps the running total of entry %zu.",
                "function total_%zu(name, n) {",
                "    let sum = 0x1F; /* the seed */",
                "    for (let i = 0; i < n; ++i) {",
                "        sum += name.charCodeAt(i) * 31 + 7;",
                "    }",
                "    console.log(`${name}: ${sum}`);",
                "    return sum;",
                "}"};
    }
    return {};
}

/// A source file of at least `lines` lines of functions and never an empty line, so that it is one block.
inline std::string source_file(SourceLanguage language, std::size_t lines)
{
    const std::vector<std::string_view> function = source_function(language);
    std::string text;
    text.reserve(lines * 32);
    char line[160];
    for (std::size_t number = 0, written = 0; written < lines; ++number) {
        for (const std::string_view pattern : function) {
            std::snprintf(line, sizeof line, std::string(pattern).c_str(), number);
            text += line;
            text += '\n';
        }
        written += function.size();
    }
    return text;
}

/// C of `lines` lines, each of which opens a string and leaves it open, and never an empty line.
inline std::string unclosed_strings_c(std::size_t lines)
{
    return numbered_lines(lines, "char *s%zu = \"open;\n");
}

/// A bookmarks file of `quotes` bookmarks into the page at `path` made by `numbered_paragraphs(paragraphs)`,
/// each quoting the number of a paragraph, spread evenly through it.
inline std::string quoting_bookmarks(const std::string& path, std::size_t quotes, std::size_t paragraphs)
{
    std::string text = "# bookmarks\n";
    char quote[32];
    for (std::size_t bookmark = 0; bookmark < quotes; ++bookmark) {
        std::snprintf(quote, sizeof quote, "w%07zu", bookmark * paragraphs / quotes);
        text += path + "#text:" + quote + "\ttitle=Quote " + std::to_string(bookmark) + "\n";
    }
    return text;
}

/// The formats in which a long table is written.
enum class TableFormat { Markdown, Org, Html, Jats };

/// The five short cells of one row.
inline std::array<std::string, 5> table_row_cells(std::size_t row)
{
    constexpr std::string_view kShort[] = {"ab", "cd", "ef", "gh", "ij", "kl", "mn"};
    return {std::to_string(row % 100), std::string(kShort[row % std::size(kShort)]), std::to_string(row % 7),
            "x", std::string(kShort[row / 7 % std::size(kShort)])};
}

/// What stands before a table's rows in a page of the format; nothing in markup.
inline std::string_view table_page_head(TableFormat format)
{
    switch (format) {
    case TableFormat::Html: return "<!DOCTYPE html>\n<html><body><table>\n";
    case TableFormat::Jats:
        return "<?xml version=\"1.0\"?>\n<article dtd-version=\"1.3\"><body><sec><title>Rows</title>"
               "<table-wrap><table>\n";
    case TableFormat::Markdown:
    case TableFormat::Org: break;
    }
    return "";
}

/// What stands after them.
inline std::string_view table_page_tail(TableFormat format)
{
    switch (format) {
    case TableFormat::Html: return "</table></body></html>\n";
    case TableFormat::Jats: return "</table></table-wrap></sec></body></article>\n";
    case TableFormat::Markdown:
    case TableFormat::Org: break;
    }
    return "";
}

/// A table of a header row and `rows` rows of five short cells, in one of the formats.
inline std::string long_table(std::size_t rows, TableFormat format)
{
    const bool markup = format == TableFormat::Markdown || format == TableFormat::Org;
    const std::string_view before_row = markup ? "|" : "<tr>";
    const std::string_view before_cell = format == TableFormat::Org ? " " : markup ? "" : "<td>";
    const std::string_view after_cell = format == TableFormat::Org ? " |" : markup ? "|" : "</td>";
    const std::string_view after_row = markup ? "\n" : "</tr>\n";
    std::string text(table_page_head(format));
    switch (format) {
    case TableFormat::Markdown: text += "|n|a|b|c|d|\n|-|-|-|-|-|\n"; break;
    case TableFormat::Org: text += "| n | a | b | c | d |\n|---+---+---+---+---|\n"; break;
    case TableFormat::Html:
    case TableFormat::Jats: text += "<tr><th>n</th><th>a</th><th>b</th><th>c</th><th>d</th></tr>\n"; break;
    }
    for (std::size_t row = 0; row < rows; ++row) {
        text += before_row;
        for (const std::string& cell : table_row_cells(row)) {
            text += before_cell;
            text += cell;
            text += after_cell;
        }
        text += after_row;
    }
    text += table_page_tail(format);
    return text;
}

/// A table of `columns` columns, a header row and `rows` rows in one of the formats, each cell a word and a
/// number, as a spreadsheet's export has them.
inline std::string wide_table(std::size_t columns, std::size_t rows, TableFormat format)
{
    const bool html = format == TableFormat::Html || format == TableFormat::Jats;
    const bool org = format == TableFormat::Org;
    const auto cell = [](std::size_t row, std::size_t col, std::size_t columns) {
        const std::size_t number = row * columns + col;
        return std::string(kLargeWords[number % std::size(kLargeWords)]) + " " +
               std::to_string(number % 10'000);
    };
    const auto row_of = [&](std::size_t row, bool head) {
        std::string line = html ? "<tr>" : "|";
        for (std::size_t col = 0; col < columns; ++col) {
            const std::string text = head ? "c" + std::to_string(col) : cell(row, col, columns);
            line += html ? (head ? "<th>" : "<td>") + text + (head ? "</th>" : "</td>")
                         : (org ? " " : "") + text + (org ? " |" : "|");
        }
        return line + (html ? "</tr>\n" : "\n");
    };
    std::string text(table_page_head(format));
    text += row_of(0, true);
    if (!html) {
        text += "|";
        for (std::size_t col = 0; col < columns; ++col)
            text += org ? (col == 0 ? "---" : "+---") : "-|";
        text += org ? "|\n" : "\n";
    }
    for (std::size_t row = 0; row < rows; ++row)
        text += row_of(row, false);
    text += table_page_tail(format);
    return text;
}

/// One row of `cells` cells that each span `span` columns, of a letter each, in HTML or JATS.
inline std::string spanned_cells(std::size_t cells, std::size_t span, TableFormat format)
{
    std::string text = format == TableFormat::Jats
                           ? "<?xml version=\"1.0\"?>\n<article dtd-version=\"1.3\"><body><sec><title>Spans"
                             "</title><table-wrap><table><tr>"
                           : "<table><tr>";
    for (std::size_t cell = 0; cell < cells; ++cell)
        text += "<td colspan=\"" + std::to_string(span) + "\">x</td>";
    text += format == TableFormat::Jats ? "</tr></table></table-wrap></sec></body></article>\n"
                                        : "</tr></table>\n";
    return text;
}

/// A table in the manner of a library's reference in four columns, `| # | name | value | note |`: a row for
/// each entry, of a word or two a cell, and every thousandth a name, a value and a note of 30 to 57
/// characters that wrap in their columns, as a long signature and its description do.
inline std::string reference_table(std::size_t rows)
{
    std::string text = "| # | name | value | note |\n|---|---|---|---|\n";
    text.reserve(rows * 40 + 64);
    const auto words = [](std::size_t first, std::size_t least) {
        std::string cell;
        for (std::size_t word = first; cell.size() < least; ++word) {
            cell += cell.empty() ? "" : " ";
            cell += kLargeWords[word * 5 % std::size(kLargeWords)];
        }
        return cell;
    };
    for (std::size_t row = 0; row < rows; ++row) {
        const bool long_row = row % 1000 == 999;
        const std::size_t least = 30 + row / 1000 % 28;
        text += "| " + std::to_string(row) + " | ";
        text += long_row ? words(row, least) : std::string(kLargeWords[row % std::size(kLargeWords)]);
        text += " | ";
        text += long_row ? words(row + 3, least) : std::to_string(row % 97);
        text += " | ";
        text += long_row ? words(row + 7, least) : words(row + 1, 8);
        text += " |\n";
    }
    return text;
}

/// A bookmarks file whose bookmarks lie in a tree of folders `depth` levels deep: a few top-level folders
/// that branch for ten levels, with a folder of its own from there down for every twenty bookmarks.
inline std::string deep_bookmarks(std::size_t count, int depth)
{
    constexpr std::size_t kPerFolder = 20;
    const std::size_t leaves = (count + kPerFolder - 1) / kPerFolder;
    std::string text = "# bookmarks\n";
    for (std::size_t bookmark = 0; bookmark < count; ++bookmark) {
        const std::size_t leaf = bookmark / kPerFolder;
        std::string folder;
        for (int level = 0; level < depth; ++level) {
            const std::size_t branch = level < 10 ? leaf * (std::size_t{1} << level) / leaves : leaf;
            folder += (level == 0 ? "" : "/") + std::string("Shelf ") + std::to_string(branch);
        }
        text += "https://example.org/page/" + std::to_string(bookmark) + "\ttitle=Page " +
                std::to_string(bookmark) + "\tfolder=" + folder + "\n";
    }
    return text;
}

/// One paragraph of words between `open` and `close`, such as "<p>" and "</p>", for the inputs below to
/// repeat.
inline std::string repeated_paragraph(std::string_view open, std::string_view close)
{
    std::string text(open);
    for (std::size_t word = 1; word <= 160; ++word) {
        text += kLargeWords[(word * 7 + word / 5) % std::size(kLargeWords)];
        text += word % 12 == 0 ? ". " : " ";
    }
    text += close;
    text += '\n';
    return text;
}

/// A reference page of `bytes` in HTML, in the manner of a library's manual on one page: sections of a
/// heading, a list of arguments, a paragraph and an example.
inline std::string reference_page(std::size_t bytes)
{
    constexpr std::string_view kNames[] = {"buffer", "stream",  "socket", "timer",
                                           "worker", "process", "path"};
    std::string text = "<!DOCTYPE html>\n<html><head><title>Reference</title></head><body>\n";
    for (std::size_t section = 0; text.size() < bytes; ++section) {
        const std::string name = std::string(kNames[section % std::size(kNames)]) + std::to_string(section);
        text += "<h3 id=\"" + name + "\"><code>" + name + ".read(options, callback)</code></h3>\n<ul>";
        text += "<li><code>options</code> {Object} what the read takes</li>";
        text += "<li><code>callback</code> {Function} called with the error and the data</li></ul>\n";
        text += repeated_paragraph("<p>", "</p>");
        text += "<pre><code>const " + name + " = require('" + name + "');\n" + name +
                ".read({ limit: 10 }, (error, data) =&gt; console.log(data));\n</code></pre>\n";
    }
    text += "</body></html>\n";
    return text;
}

/// A figure of this process from /proc/self/status, such as "VmRSS" or "VmHWM", in megabytes.
inline double own_megabytes(std::string_view field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(field) && line.size() > field.size() && line[field.size()] == ':')
            return std::stod(line.substr(field.size() + 1)) * 1024 / 1e6;
    return 0;
}

/// What opening one large input cost, as the process that opened it reports it.
struct OpeningFigures {
    double seconds = 0;  ///< From the start to the first frame that shows text.
    double peak = 0;     ///< The highest resident memory above the program's base, in megabytes.
    double frame = 0;    ///< A frame once it is open, in milliseconds.
    double whole = 0;    ///< From the start until what it reads beside the first screen is in, in seconds.
};

/// Runs this program again with `arguments` and answers what it prints; nothing when it fails.
inline std::optional<std::string> output_of_own_process(const std::vector<std::string>& arguments)
{
    int pipe_ends[2];
    if (::pipe(pipe_ends) != 0)
        return std::nullopt;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipe_ends[0]);
    std::vector<std::string> words = arguments;
    words.insert(words.begin(), "/proc/self/exe");
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_ends[1]);
    std::string answer;
    char chunk[256];
    for (ssize_t got = 0; spawned == 0 && (got = ::read(pipe_ends[0], chunk, sizeof chunk)) > 0;)
        answer.append(chunk, static_cast<std::size_t>(got));
    ::close(pipe_ends[0]);
    int status = 0;
    if (spawned != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return answer;
}

/// Runs this program again with `arguments` and reads the three figures that it prints.
inline std::optional<OpeningFigures> opening_in_own_process(const std::vector<std::string>& arguments)
{
    const std::optional<std::string> answer = output_of_own_process(arguments);
    OpeningFigures figures;
    if (!answer || std::sscanf(answer->c_str(), "%lf %lf %lf %lf", &figures.seconds, &figures.peak,
                               &figures.frame, &figures.whole) < 3)
        return std::nullopt;
    return figures;
}

}  // namespace quorvel::app
