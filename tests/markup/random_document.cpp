/*
 * Makes documents out of a seed, for tests that write a tree in some format and read it back. Each
 * of the two functions sets up an Author, which draws every choice from one generator and adds to
 * one document. Blocks are added from the top down, each with its attributes, then its runs, then
 * its children. As all draws share one sequence, the same seed gives the same document, and a draw
 * added or left out changes everything after it.
 */
#include "random_document.h"

#include <array>
#include <cstddef>
#include <random>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "document/kinds.h"
#include "document/node_building.h"
#include "foundation/text.h"

namespace quorvel {
namespace {

// Pieces of syntax that are put together at random, so that openers turn up without closers and
// markers at the start of lines.
constexpr auto kAwkward = std::to_array<std::string_view>({
    " ",
    "  ",
    "\t",
    "\n",
    "\n\n",
    "*",
    "**",
    "_",
    "~~",
    "`",
    "```",
    "$",
    "$$",
    "\\",
    "[",
    "]",
    "](",
    "(",
    ")",
    "![",
    "[^",
    "]: ",
    "{",
    "}",
    "|",
    "<",
    ">",
    "&",
    "\"",
    "'",
    "# ",
    "- ",
    "+ ",
    "1. ",
    "> ",
    "---",
    "===",
    ":::",
    "::: ",
    "=> ",
    "#+",
    "[[",
    "]]",
    "/",
    "=",
    "]]>",
    "é",
    "\u2028",
    "[x] ",
    "[fn:",
    ":::note ",
    "#+END_SRC ",
    "#+END_QUOTE ",
    ":PROPERTIES: ",
    "https://x/a_b ",
});

constexpr auto kAddresses = std::to_array<std::string_view>(
    {"a.png", "my pic.png", "Foo_(bar)", "smile)", "<odd", "https://x/?a=1&b=2|3", "#intro"});

class Author {
public:
    // The root has to exist before anything else, as both ways of filling the document add to it.
    explicit Author(std::uint32_t seed) : random_(seed) { made_.doc.create(NodeKind::Doc); }

    // Moves the result out, so an Author serves for one document.
    RandomDocument document() &&
    {
        for (int i = 0; i < 6; ++i)
            add_block(made_.doc.root, any_kind(), 0);
        return std::move(made_);
    }

    Document paragraph() &&
    {
        const NodeId id = made_.doc.create(NodeKind::Paragraph, made_.doc.root);
        for (int i = 0; i < 5; ++i) {
            // Takes the kinds numbered from zero up to Code and no others. Line feeds become
            // blanks, which keeps the paragraph on one line.
            InlineSpan span{.kind = static_cast<InlineKind>(below(static_cast<int>(InlineKind::Code) + 1)),
                            .marks = any_marks(),
                            .text = replace_all(text(), "\n", " ")};
            if (span.kind == InlineKind::Link)
                span.set_href(pick(kAddresses));
            // Code that holds tildes is written without its strike.
            if (span.kind == InlineKind::Code && contains(span.text, '~'))
                span.marks &= ~kMarkStrike;
            made_.doc.append_span(id, std::move(span));
        }
        return std::move(made_.doc);
    }

private:
    // Gives 0 to limit - 1; the limit must be above zero. The generator's sequence is fixed by the
    // C++ standard, which does not hold for its distributions, so a seed means the same on every
    // platform.
    int below(int limit) { return static_cast<int>(random_() % static_cast<unsigned>(limit)); }
    bool one_in(int odds) { return below(odds) == 0; }
    // Leaves out the kind numbered zero.
    NodeKind any_kind() { return static_cast<NodeKind>(1 + below(kNodeKindCount - 1)); }
    // Half of the runs have no marks; the others get a value from 0 to 7, a mix of the three
    // lowest bits.
    Marks any_marks() { return static_cast<Marks>(one_in(2) ? below(8) : 0); }

    template <std::size_t Size>
    std::string_view pick(const std::array<std::string_view, Size>& choices)
    {
        return choices[random_() % Size];
    }

    std::string noise()
    {
        std::string text;
        for (int count = below(3); count > 0; --count)
            text += pick(kAwkward);
        return text;
    }

    std::string text()
    {
        // The "w" at the end keeps one word from being found in another: "w1w" is not part of
        // "w10w", while "w1" would be.
        made_.words.push_back(fmt::format("w{}w", made_.words.size()));
        std::string text = noise() + made_.words.back();
        return text += noise();
    }

    InlineSpan any_span()
    {
        const auto kind = static_cast<InlineKind>(below(kInlineKindCount));
        InlineSpan span{.kind = kind};
        if (kind == InlineKind::Image)
            span = inline_image(pick(kAddresses), "a \"picture\"", 20);
        else if (kind == InlineKind::Math)
            span = inline_math(text(), false);
        else if (kind == InlineKind::FootnoteRef) {
            // Matches the label "1" that footnotes and references get, so such a run can have a
            // target.
            span.text = "1";
            span.set_href("1");
        } else
            span.text = text();

        if (kind == InlineKind::Link || kind == InlineKind::Cite)
            span.set_href(pick(kAddresses));
        if (kind == InlineKind::Text && one_in(4))
            span.set_rel("author");
        span.display = kind == InlineKind::Math && one_in(2);
        // A mark that the kind already implies is not set a second time.
        span.marks = any_marks() & ~implied_mark(kind);
        return span;
    }

    /// Mostly the kind that belongs there, but now and then any other.
    NodeKind child_kind(NodeKind parent)
    {
        using enum NodeKind;
        constexpr std::pair<NodeKind, NodeKind> kUsual[] = {
            {List, ListItem}, {ListItem, List},  {Table, Row},       {Row, Cell},          {DefList, Def},
            {Biblio, Ref},    {Property, Value}, {Section, Heading}, {Footnote, Paragraph}};
        // A parent with a usual child gets it at least three times in four; the fourth draw falls
        // through to any kind, which may be the same one.
        for (const auto& [outer, inner] : kUsual)
            if (outer == parent && !one_in(4))
                return inner;
        return any_kind();
    }

    void set_attributes(Node& node)
    {
        using enum NodeKind;
        switch (node.kind) {
        case NumberedHeading: node.level = 1 + below(kMaxHeadingLevel); break;
        case List:
        case ListItem:
        case Row:
        case Cell: node.level = below(2); break;
        case Footnote:
        case Ref: node.set_label("1"); break;
        case Image:
        case Page:
        case Include: node.set_src(pick(kAddresses)); break;
        case Stretch:
        case Thread:
        case Message: node.set_summary(noise()); break;
        default: break;
        }
    }

    void add_block(NodeId parent, NodeKind kind, int depth)
    {
        constexpr int kMaxDepth = 3;
        Node& node = made_.doc.edit(made_.doc.create(kind, parent));
        set_attributes(node);
        // Code gets exactly one run without marks, while other blocks with inline content get up
        // to three, or none.
        if (kind == NodeKind::CodeBlock)
            node.spans.push_back({.text = text()});
        else if (accepts_inline(kind))
            for (int count = below(4); count > 0; --count)
                node.spans.push_back(any_span());

        // The top blocks have depth 0, so blocks go four deep at most. One that holds runs also
        // gets a chance of children one time in three, which makes mixed content.
        const bool is_leaf = depth == kMaxDepth || (accepts_inline(kind) && !one_in(3));
        for (int count = is_leaf ? 0 : below(4); count > 0; --count)
            add_block(node.id, child_kind(kind), depth + 1);
    }

    std::mt19937 random_;
    RandomDocument made_;
};

}  // namespace

RandomDocument random_document(std::uint32_t seed)
{
    return Author(seed).document();
}

Document random_paragraph(std::uint32_t seed)
{
    return Author(seed).paragraph();
}

}  // namespace quorvel
