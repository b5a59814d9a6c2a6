/*
 * Locates where bracketed text, link addresses, code spans and starred emphasis end, as byte
 * positions in one text. Bracket and code lookups first try the nearest candidate, and only when
 * that fails do they tabulate the whole text and answer by binary search. AddressScanner relies on
 * BracketPairs for parentheses, and StarScanner on a shared CodeScanner to jump over code.
 * StarScanner keeps state between calls, so its openers must be asked for from left to right.
 */
#include "markup/dialect/inline_scanner.h"

#include <algorithm>

#include "foundation/ascii.h"
#include "markup/common_syntax.h"

namespace quorvel {
namespace {

constexpr std::size_t npos = std::string_view::npos;

/// The stars of emphasis and of strong emphasis together.
constexpr std::size_t kBothMarkers = 3;

}  // namespace

bool is_unescaped(std::string_view text, std::size_t at)
{
    std::size_t first = at;
    while (first > 0 && text[first - 1] == '\\')
        --first;
    return (at - first) % 2 == 0;
}

std::size_t BracketPairs::closer(std::size_t open)
{
    const std::string_view brackets = kind_ == Kind::Square ? "[]" : "()";
    if (pairs_.empty()) {
        const auto next = std::ranges::find_first_of(text_.substr(open + 1), brackets) - text_.begin();
        const auto at = static_cast<std::size_t>(next);
        // A backslash before the bracket may itself be escaped, so the shortcut gives up there and
        // leaves the decision to the full pairing.
        if (byte_at(text_, at) == brackets.back() && text_[at - 1] != '\\')
            return at;
        pair_all();
    }
    const auto pair = std::ranges::lower_bound(pairs_, open, {}, &Pair::open);
    return pair != pairs_.end() && pair->open == open ? pair->close : npos;
}

void BracketPairs::pair_all()
{
    const bool square = kind_ == Kind::Square;
    std::vector<std::size_t> unclosed;
    for (std::size_t at = 0; at < text_.size(); ++at) {
        const char c = text_[at];
        if (square && c == '\\') {
            ++at;
        } else if (c == (square ? '[' : '(')) {
            // Indexes stay valid when pairs_ reallocates. In "[a [b]" the bracket at 5 closes the
            // opener at 3, while the one at 0 keeps npos.
            unclosed.push_back(pairs_.size());
            pairs_.push_back({.open = at});
        } else if (c == (square ? ']' : ')') && !unclosed.empty()) {
            pairs_[unclosed.back()].close = at;
            unclosed.pop_back();
        }
    }
}

AddressScanner::AddressScanner(std::string_view text)
    : text_(text), parentheses_(text, BracketPairs::Kind::Round), closing_parenthesis_(text, ")"),
      closing_angle_(text, ">")
{
}

std::optional<AddressScanner::Address> AddressScanner::read(std::size_t at)
{
    if (at >= text_.size() || !text_.substr(at).starts_with("]("))
        return std::nullopt;
    const std::size_t open = at + 1;

    if (byte_at(text_, open + 1) == '<') {
        // Only the first ">" is tried. Without a ")" right behind it, the "<" counts as part of a
        // plain address.
        const std::size_t angle = closing_angle_.find(open);
        if (angle != npos && byte_at(text_, angle + 1) == ')')
            return Address{{between(text_, open + 2, angle), angle + 2}, true};
    }

    std::size_t close = parentheses_.closer(open);
    // In "](a(b)" the opener at 1 has no partner, so the ")" at 5 ends the address "a(b".
    if (close == npos)
        close = closing_parenthesis_.find(open);
    if (close == npos)
        return std::nullopt;
    return Address{{between(text_, open + 1, close), close + 1}, false};
}

std::size_t CodeScanner::closer(std::size_t open, std::size_t length)
{
    if (runs_.empty()) {
        const Run next = next_run(open + length);
        if (next.length == length)
            return next.start;
        for (Run run = next_run(0); run.length > 0; run = next_run(run.start + run.length))
            runs_.push_back(run);
        std::ranges::sort(runs_);
    }
    // Runs sort by length, then start. For "`a``b`" they are {1,0}, {1,5}, {2,2}, and searching
    // from {1,1} finds the closer at 5.
    const auto run = std::ranges::lower_bound(runs_, Run{length, open + length});
    return run != runs_.end() && run->length == length ? run->start : npos;
}

CodeScanner::Run CodeScanner::next_run(std::size_t from) const
{
    const std::size_t start = text_.find('`', from);
    // Length zero means no run is left, which ends the loop in closer.
    return start == npos ? Run{} : Run{run_length(text_.substr(start), '`'), start};
}

std::size_t StarScanner::find_star_closer(std::size_t from, std::size_t stars)
{
    // Stars at the very start of the content never close it, but may open emphasis of the other strength.
    const std::size_t at = after_leading_stars(from);
    // In "***a* b**" strong emphasis has its content at 2, and the one leading star there opens
    // inner emphasis.
    const bool inner_open = at - from == kBothMarkers - stars && !is_xml_space(byte_at(text_, at));

    const std::size_t closer = scan(at, stars, inner_open);
    if (closer == npos)
        visits_.resize(text_.size());
    return closer;
}

std::size_t StarScanner::scan(std::size_t at, std::size_t stars, bool inner_open)
{
    // The bounds test comes first because first_visit indexes by position, and skipping an escape
    // can step past the end.
    while (at < text_.size() && first_visit(at, stars, inner_open)) {
        const char c = text_[at];
        if (c != '*') {
            at = c == '`' ? after_code(at) : at + (c == '\\' ? 2 : 1);
            continue;
        }
        const std::size_t run = run_length(text_.substr(at), '*');
        const bool closes_inner = inner_open && !is_xml_space(text_[at - 1]);
        // In "**a *b***" the run at 6 first closes the inner star, so the strong closer is at 7.
        if (run >= kBothMarkers)
            return closes_inner ? at + kBothMarkers - stars : at;
        if (run == stars)
            return at;

        // The run has the other strength here, so it can only close or open inner emphasis.
        at += run;
        if (closes_inner)
            inner_open = false;
        else if (at < text_.size() && !is_xml_space(text_[at]))
            inner_open = true;
    }
    return npos;
}

bool StarScanner::first_visit(std::size_t at, std::size_t stars, bool inner_open)
{
    if (visits_.empty())
        return true;
    // Strengths 1 and 2 use bits 1 and 2, or 4 and 8 with inner emphasis open, so one byte holds
    // all four states.
    const auto state = static_cast<std::uint8_t>(inner_open ? stars << 2 : stars);
    const bool first = (visits_[at] & state) == 0;
    visits_[at] |= state;
    return first;
}

std::size_t StarScanner::after_code(std::size_t at)
{
    const std::size_t length = run_length(text_.substr(at), '`');
    const std::size_t closer = code_.closer(at, length);
    // Backticks that nothing closes are stepped over as plain text.
    return (closer == npos ? at : closer) + length;
}

std::size_t StarScanner::after_leading_stars(std::size_t from)
{
    if (byte_at(text_, from) != '*')
        return from;
    // A position inside the run already measured reuses its end, so trying each star of a long run
    // does not recount it.
    if (from >= leading_stars_end_)
        leading_stars_end_ = from + run_length(text_.substr(from), '*');
    return leading_stars_end_;
}

}  // namespace quorvel
