/*
 * Writes selections as text quotes and finds quotes again as selections, both over one flattened
 * text of the scope. Writing trims the selection, shortens a long passage to its ends where that
 * still leads back to it, and widens the context until the quote matches once. Reading parses the
 * quotes, searches the flat text and maps matches back to carets. The functions for one item call
 * those for many, which flatten the scope once per call, and the distances stored with a placed
 * selector choose among several copies.
 */
#include "hypertext/text_selector.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "foundation/text.h"
#include "hypertext/flat_text.h"
#include "hypertext/text_quote.h"

namespace quorvel {
namespace {

/// A passage with more bytes and at least this many spaces is quoted by its ends.
constexpr std::size_t kLongPassageBytes = 80;
// Signed, to compare with what `std::ranges::count` returns.
constexpr std::ptrdiff_t kLongPassageSpaces = 8;
constexpr std::size_t kEdgeWords = 4;

/// The words of context to try on each side, until a quote is unique.
constexpr std::size_t kPassageContexts[] = {0, 2, 4, 8, 16};
// These start above zero because a quote with neither a start nor context is not well formed.
constexpr std::size_t kPositionContexts[] = {3, 6, 12, 24};

bool is_no_space(char c)
{
    return c != ' ';
}

std::string_view first_words(std::string_view text, std::size_t count)
{
    text = trimmed_left(text, " ");
    std::string_view rest = text;
    // `rest` loses one word a turn, and the result is what was taken off, inner spaces included:
    // two words of "a b  c" give "a b". Where there are fewer words, all of the text comes back.
    for (; count > 0; --count) {
        rest = trimmed_left(rest, " ");
        take_while(rest, is_no_space);
    }
    return text.substr(0, text.size() - rest.size());
}

std::string_view last_words(std::string_view text, std::size_t count)
{
    text = trimmed_right(text, " ");
    std::string_view rest = text;
    for (; count > 0; --count) {
        rest = trimmed_right(rest, " ");
        rest.remove_suffix(after_last(rest, ' ').size());
    }
    // `rest` has lost its last words one by one, so its length is where the result begins.
    return text.substr(rest.size());
}

QuoteMatch selected_range(const Document& doc, const FlatText& flat, const Selection& selection)
{
    // A selection may run backwards, so its ends are put in order before they become offsets.
    const auto [start, end] = ordered_range(doc, selection);
    QuoteMatch range{flat_offset(doc, flat, start), flat_offset(doc, flat, end)};
    // A selection of nothing but spaces shrinks to an empty range at its end, and is then quoted
    // as a position.
    while (range.from < range.to && flat.text[range.from] == ' ')
        ++range.from;
    while (range.from < range.to && flat.text[range.to - 1] == ' ')
        --range.to;
    return range;
}

/// Quotes a long passage by its first words and by as many of its last as occur nowhere earlier in it.
std::optional<TextQuote> abbreviated(std::string_view passage)
{
    // Both limits must be met: a passage over 80 bytes with only seven spaces is still quoted
    // whole.
    if (passage.size() <= kLongPassageBytes || std::ranges::count(passage, ' ') < kLongPassageSpaces)
        return std::nullopt;
    const std::string_view start = first_words(passage, kEdgeWords);
    const std::string_view rest = trimmed_left(passage.substr(start.size()), " ");
    // Tries 4, 8, 16 and more last words. Once they reach back over all of `rest`, the short form
    // would leave nothing out, so there is none.
    for (std::size_t words = kEdgeWords;; words *= 2) {
        const std::string_view end = last_words(rest, words);
        if (end.size() == rest.size())
            return std::nullopt;
        // The first place where the last words occur must be the tail itself, or a search would
        // end the passage at the earlier copy.
        if (find_ci(rest, end) == rest.size() - end.size())
            return TextQuote{.start = std::string(start), .end = std::string(end)};
    }
}

/// Widens the context until the quote names one place, or the widest has been tried.
TextQuote with_context(const FlatText& flat, QuoteMatch range, TextQuote quote)
{
    using Widths = std::span<const std::size_t>;
    const std::string_view written = flat.written;
    for (const std::size_t words :
         quote.start.empty() ? Widths(kPositionContexts) : Widths(kPassageContexts)) {
        // The range was measured in `flat.text` but cuts `flat.written`, so this needs offsets
        // that mean the same place in both.
        quote.prefix = last_words(written.substr(0, range.from), words);
        quote.suffix = first_words(written.substr(range.to), words);
        // Asking for two matches is enough to tell a unique quote from a repeated one without
        // searching the whole text.
        if (find_quote(flat, quote, 2).size() == 1)
            break;
    }
    // The widest context may still fit several places, so a caller cannot take the quote to be
    // unique.
    return quote;
}

TextQuote quote_of(const FlatText& flat, QuoteMatch range)
{
    const std::string passage = flat.written.substr(range.from, range.to - range.from);
    if (const std::optional<TextQuote> ends = abbreviated(passage)) {
        TextQuote quote = with_context(flat, range, *ends);
        // The short form is kept only if its first match is exactly the range; its words may pair
        // up elsewhere, or across a longer stretch. Otherwise the whole passage is quoted.
        if (find_quote(flat, quote, 1) == std::vector{range})
            return quote;
    }
    return with_context(flat, range, {.start = passage});
}

/// Which of the passages that a quote names is taken.
enum class Copy : std::uint8_t { First, Nearest };

std::size_t distance(std::size_t a, std::size_t b)
{
    // Subtracts the smaller from the larger, as the sizes are unsigned.
    return a > b ? a - b : b - a;
}

/// Of the passages found in a text of `size` bytes, the one that begins nearest to where the quoted one did;
/// the earlier of two as near.
QuoteMatch nearest_to(std::span<const QuoteMatch> matches, const PlacedSelector& placed, std::size_t size)
{
    // The nearer of two measures counts, from the start and from the end of the text, as an edit
    // before the passage leaves its distance from the end alone. For a passage stored with 100
    // before and 50 after, once 20 bytes go in ahead of it, the copy at 120 of 170 scores 0 and
    // one at 90 scores 10.
    const auto off = [&](const QuoteMatch& match) {
        return std::min(distance(match.from, placed.before), distance(size - match.from, placed.after));
    };
    // `matches` must not be empty, which the caller checks.
    return *std::ranges::min_element(matches, {}, off);
}

std::vector<std::optional<Selection>> resolve_placed(const Document& doc, NodeId scope,
                                                     std::span<const PlacedSelector> selectors, Copy copy)
{
    std::vector<std::optional<TextQuote>> quotes;
    quotes.reserve(selectors.size());
    for (const PlacedSelector& placed : selectors)
        quotes.push_back(placed.selector.kind == SelectorKind::Text ? parse_text_quote(placed.selector.value)
                                                                    : std::nullopt);
    // One result for each selector, in the same order; those that are no text quote, are malformed
    // or are not found stay empty.
    std::vector<std::optional<Selection>> found(selectors.size());
    // Saves flattening the scope when there is no quote to look for.
    if (std::ranges::none_of(quotes, [](const auto& quote) { return quote.has_value(); }))
        return found;

    const FlatText flat = flatten(doc, scope);
    // With `First` the search stops at one match, so `nearest_to` has nothing to choose and the
    // stored distances have no effect.
    const std::size_t limit = copy == Copy::First ? 1 : std::numeric_limits<std::size_t>::max();
    for (std::size_t index = 0; index < quotes.size(); ++index) {
        if (!quotes[index])
            continue;
        const std::vector<QuoteMatch> matches = find_quote(flat, *quotes[index], limit);
        if (matches.empty())
            continue;
        const QuoteMatch match = nearest_to(matches, selectors[index], flat.text.size());
        found[index] = Selection{flat_place(flat, match.from), flat_place(flat, match.to)};
    }
    return found;
}

}  // namespace

std::optional<Selection> resolve_text(const Document& doc, NodeId scope, const Selector& selector)
{
    // One selector gives one result, so `front` has an element to return.
    return resolve_texts(doc, scope, std::span(&selector, 1)).front();
}

std::vector<std::optional<Selection>> resolve_texts(const Document& doc, NodeId scope,
                                                    std::span<const Selector> selectors)
{
    std::vector<PlacedSelector> placed;
    placed.reserve(selectors.size());
    for (const Selector& selector : selectors)
        placed.push_back({selector});
    return resolve_placed(doc, scope, placed, Copy::First);
}

std::vector<std::optional<Selection>> resolve_texts_near(const Document& doc, NodeId scope,
                                                         std::span<const PlacedSelector> selectors)
{
    return resolve_placed(doc, scope, selectors, Copy::Nearest);
}

Selector text_selector(const Document& doc, NodeId scope, const Selection& selection)
{
    return text_selectors(doc, scope, std::span(&selection, 1)).front();
}

std::vector<Selector> text_selectors(const Document& doc, NodeId scope, std::span<const Selection> selections)
{
    std::vector<Selector> selectors;
    selectors.reserve(selections.size());
    // The distances are dropped here; callers that want the nearest copy later need
    // `placed_text_selectors`.
    for (PlacedSelector& placed : placed_text_selectors(doc, scope, selections))
        selectors.push_back(std::move(placed.selector));
    return selectors;
}

std::vector<PlacedSelector> placed_text_selectors(const Document& doc, NodeId scope,
                                                  std::span<const Selection> selections)
{
    const FlatText flat = flatten(doc, scope);
    std::vector<PlacedSelector> selectors;
    selectors.reserve(selections.size());
    for (const Selection& selection : selections) {
        const QuoteMatch range = selected_range(doc, flat, selection);
        // Both distances are taken from where the trimmed passage begins, not from its end, as
        // `nearest_to` measures each match by its start as well.
        selectors.push_back({{SelectorKind::Text, format_text_quote(quote_of(flat, range))},
                             range.from,
                             flat.text.size() - range.from});
    }
    return selectors;
}

}  // namespace quorvel
