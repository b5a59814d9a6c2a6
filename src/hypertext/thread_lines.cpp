/*
 * Cuts the messages of a thread into lines and gathers the quoted ones into passages to search
 * for. The blocks of a message are decoded, split at line breaks and stripped of their prefixes,
 * each line keeping its depth and its block. Neighbouring quoted lines that agree in both then run
 * together into one quote, which is split again at each ellipsis.
 */
#include "hypertext/thread_lines.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "document/tree_walk.h"

namespace quorvel::quoting {
namespace {

using Cps = std::span<const Cp>;

constexpr std::u32string_view kPrefixCharacters = U"> \t\r\u00A0";
constexpr std::size_t kLeastEllipsisStops = 3;

bool is_line_break(const Cp& cp)
{
    return cp.ch == U'\n' || cp.ch == U'\u2028';
}

bool is_prefix_character(const Cp& cp)
{
    return kPrefixCharacters.find(cp.ch) != std::u32string_view::npos;
}

bool lies_in_quote_block(const Document& doc, NodeId id, NodeId message)
{
    return is_at_or_under(doc, self_or_ancestor(doc, id, NodeKind::Quote), message);
}

// Only the signs before the first other character count, so a later `>` stays in the text. In a
// quote block, `> > hi` gives depth 1 + 2 = 3 and the text `hi`.
Line read_line(Cps text, NodeId block, int block_depth)
{
    const auto content = std::ranges::find_if_not(text, is_prefix_character);
    const auto quote_signs = std::ranges::count(text.begin(), content, U'>', &Cp::ch);
    return {{content, text.end()}, block_depth + static_cast<int>(quote_signs), block};
}

// The spans are joined before the split, so a line may run across several of them. Text that ends
// in a line break yields an empty last line.
void append_lines(NodeView block, int depth, std::vector<Line>& lines)
{
    std::vector<Cp> cps;
    for (std::uint32_t span = 0; span < block.spans.size(); ++span)
        decode_span(block.spans[span].text, {block.id, span}, cps);

    for (auto start = cps.begin();;) {
        const auto end = std::find_if(start, cps.end(), is_line_break);
        lines.push_back(read_line({start, end}, block.id, depth));
        if (end == cps.end())
            return;
        start = end + 1;
    }
}

/// The length of the ellipsis that begins the text, or 0.
std::size_t ellipsis_length(Cps text)
{
    // Reading the first character needs text that is not empty, which the loop in `add_line`
    // ensures.
    if (text.front().ch == U'…')
        return 1;
    const auto after_stops = std::ranges::find_if(text, [](const Cp& cp) { return cp.ch != U'.'; });
    const auto stops = static_cast<std::size_t>(after_stops - text.begin());
    return stops >= kLeastEllipsisStops ? stops : 0;
}

// The last piece stays open, so the next line goes on with it. `a ... b` adds `a ` to the open
// piece and starts a new one with ` b`.
void add_line(std::vector<Index>& pieces, Cps text)
{
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t ellipsis = ellipsis_length(text.subspan(at));
        if (ellipsis == 0) {
            ++at;
            continue;
        }
        pieces.back().add_segment(text.first(at));
        pieces.emplace_back(Places::Kept);
        text = text.subspan(at + ellipsis);
        at = 0;
    }
    pieces.back().add_segment(text);
}

Quote read_quote(std::span<const Line> run)
{
    Quote quote{.pieces = {Index(Places::Kept)}};
    for (const Line& line : run)
        add_line(quote.pieces, line.cps);
    // An ellipsis at the start or end of a quote, or two in a row, leaves a piece without text.
    std::erase_if(quote.pieces, [](const Index& piece) { return piece.text().empty(); });

    for (const Index& piece : quote.pieces) {
        const std::vector<Key> words = word_hashes(piece.text());
        const std::vector<Key> keys = trigrams(words);
        quote.words.insert(quote.words.end(), words.begin(), words.end());
        quote.trigrams.insert(quote.trigrams.end(), keys.begin(), keys.end());
        quote.chars += piece.text().size();
    }
    return quote;
}

bool quotes_words(const Line& line)
{
    return line.depth > 0 && std::ranges::any_of(line.cps, is_word, &Cp::ch);
}

}  // namespace

std::vector<NodeId> collect_messages(const Document& doc, NodeId id)
{
    std::vector<NodeId> messages;
    for (const NodeView node : TreeWalk(doc, id))
        if (node.kind == NodeKind::Message)
            messages.push_back(node.id);
    return messages;
}

std::vector<Line> collect_lines(const Document& doc, NodeId message)
{
    std::vector<Line> lines;
    TreeWalk walk(doc, message);
    for (const NodeView node : walk) {
        // The message itself must be passed by before its kind is tested, or its own blocks would
        // be skipped as a reply's are.
        if (node.id == message)
            continue;
        if (node.kind == NodeKind::Message)
            walk.skip_children();
        else if (!node.spans.empty())
            append_lines(node, lies_in_quote_block(doc, node.id, message) ? 1 : 0, lines);
    }
    return lines;
}

std::vector<Quote> quotes_of(std::span<const Line> lines)
{
    std::vector<Quote> quotes;
    for (auto first = std::ranges::find_if(lines, quotes_words); first != lines.end();) {
        // The first line passes this test itself, so each run holds at least one line and the
        // search moves on. A line without words, such as a bare `>`, ends the run.
        const auto end = std::find_if_not(first, lines.end(), [&](const Line& line) {
            return line.depth == first->depth && line.node == first->node && quotes_words(line);
        });
        quotes.push_back(read_quote({first, end}));
        first = std::find_if(end, lines.end(), quotes_words);
    }
    return quotes;
}

}  // namespace quorvel::quoting
