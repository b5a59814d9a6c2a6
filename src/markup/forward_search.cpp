/*
 * Keeps the stretch from `searched_from_` to `found_` as known, and scans again only when asked
 * about a place outside it.
 */
#include "markup/forward_search.h"

#include <algorithm>

namespace quorvel {
namespace {

constexpr std::size_t npos = std::string_view::npos;

}  // namespace

std::size_t ForwardSearch::find(std::size_t from)
{
    if (from > found_) {
        found_ = scan(text_, from);
        searched_from_ = from;
    } else if (from < searched_from_) {
        // Scans just what lies before the known stretch, plus a needle's length for a match across
        // its edge. Clamping to the text's size first keeps the initial `npos` from overflowing.
        const std::size_t unseen_end = std::min(searched_from_, text_.size()) + needle_.size();
        found_ = std::min(found_, scan(text_.substr(0, unseen_end), from));
        searched_from_ = from;
    }
    return found_;
}

std::size_t ForwardSearch::scan(std::string_view text, std::size_t from) const
{
    std::size_t at = text.find(needle_, from);
    while (at != npos && counts_ && !counts_(text_, at))
        at = text.find(needle_, at + 1);
    return at;
}

}  // namespace quorvel
