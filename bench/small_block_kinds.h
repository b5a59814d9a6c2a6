/*
 * Builds the text of a file that repeats one small block, in Markdown, Org or HTML. A table pairs
 * a label and a file extension with a function that turns a copy's number into source text, and
 * `small_blocks_text` joins the results in order. Nothing is kept between calls, so the same kind
 * and count give the same text again.
 */
#pragma once

#include <string>
#include <string_view>

namespace quorvel::bench {

/// A kind of small block, as a person writes it, in a file of many copies of it.
struct SmallBlockKind {
    const char* name;
    // Without a dot; exactly "html" also makes `small_blocks_text` wrap the copies in a page.
    const char* extension;
    // A plain function pointer, so the lambdas in the table can capture nothing and work from the
    // number alone.
    std::string (*copy)(int number);
};

/// Each kind numbered, so that no two copies are the same text.
inline const SmallBlockKind kSmallBlockKinds[] = {
    {"one-cell tables, Markdown", "md", [](int n) { return "| c" + std::to_string(n) + " |\n|---|\n\n"; }},
    {"two-by-two tables, Markdown", "md",
     [](int n) { return "| a" + std::to_string(n) + " | b |\n|---|---|\n| c | d |\n\n"; }},
    {"one-cell tables, Org", "org", [](int n) { return "| c" + std::to_string(n) + " |\n\n"; }},
    {"two-by-two tables, Org", "org",
     [](int n) { return "| a" + std::to_string(n) + " | b |\n|---+---|\n| c | d |\n\n"; }},
    {"one-cell tables, HTML", "html",
     [](int n) { return "<table><tr><td>c" + std::to_string(n) + "</td></tr></table>\n"; }},
    {"two-by-two tables, HTML", "html",
     [](int n) {
         return "<table><tr><th>a" + std::to_string(n) +
                "</th><th>b</th></tr><tr><td>c</td><td>d</td></tr></table>\n";
     }},
    {"headings, ATX", "md", [](int n) { return "# Heading " + std::to_string(n) + "\n\n"; }},
    {"headings, setext", "md", [](int n) { return "Heading " + std::to_string(n) + "\n===\n\n"; }},
    {"short list items", "md", [](int n) { return "- item " + std::to_string(n) + "\n"; }},
    {"short quotes", "md", [](int n) { return "> quote " + std::to_string(n) + "\n\n"; }},
    {"thematic breaks", "md", [](int n) { return std::string(n % 2 ? "---\n\n" : "***\n\n"); }},
    {"missing pictures", "md", [](int n) { return "![p](missing" + std::to_string(n) + ".png)\n\n"; }},
    {"pictures", "md", [](int) { return std::string("![p](picture.png)\n\n"); }},
    {"figures with captions", "md",
     [](int n) { return ":::figure\n![p](picture.png)\nCaption " + std::to_string(n) + "\n:::\n\n"; }},
    {"footnotes", "md",
     [](int n) {
         const std::string number = std::to_string(n);
         // The reference and its definition must carry the same label to pair up: 7 gives
         // "Note7[^n7]", a blank line, then "[^n7]: def 7".
         return "Note" + number + "[^n" + number + "]\n\n[^n" + number + "]: def " + number + "\n\n";
     }},
    {"one-line code blocks", "md", [](int n) { return "```\ncode " + std::to_string(n) + "\n```\n\n"; }},
    {"one-line paragraphs", "md", [](int n) { return "Paragraph " + std::to_string(n) + ".\n\n"; }},
};

/// The text of a file of `count` copies of `kind`.
inline std::string small_blocks_text(const SmallBlockKind& kind, int count)
{
    // Compared as a view, since `==` on two `const char*` would compare addresses, not characters.
    const bool html = std::string_view(kind.extension) == "html";
    std::string text = html ? "<html><body>\n" : "";
    // Numbers run from 0 to `count` - 1; a count of zero or less adds no blocks, which leaves HTML
    // with its opening and closing tags alone.
    for (int number = 0; number < count; ++number)
        text += kind.copy(number);
    if (html)
        text += "</body></html>\n";
    return text;
}

}  // namespace quorvel::bench
