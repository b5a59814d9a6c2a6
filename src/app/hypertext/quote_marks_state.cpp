#include "app/hypertext/quote_marks_state.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <utility>

namespace quorvel::app {

BandIndex::BandIndex(std::vector<Stretch> stretches) : stretches_(std::move(stretches))
{
    // Quotes come in the order of their messages, which is mostly that of their places down the page.
    if (!std::ranges::is_sorted(stretches_, {}, &Stretch::top))
        std::ranges::sort(stretches_, {}, &Stretch::top);
    const std::size_t leaves = std::bit_ceil(std::max<std::size_t>(stretches_.size(), 1));
    deepest_.assign(2 * leaves, -std::numeric_limits<double>::infinity());
    for (std::size_t at = 0; at < stretches_.size(); ++at)
        deepest_[leaves + at] = stretches_[at].bottom;
    for (std::size_t node = leaves - 1; node > 0; --node)
        deepest_[node] = std::max(deepest_[2 * node], deepest_[2 * node + 1]);
}

std::vector<std::uint32_t> BandIndex::reaching(double top, double bottom) const
{
    std::vector<std::uint32_t> names;
    // Those that begin below the band are past the end of the first part of the order; of the rest, only
    // the parts whose deepest bottom reaches the band are looked into.
    const auto limit = static_cast<std::size_t>(
        std::ranges::upper_bound(stretches_, bottom, {}, &Stretch::top) - stretches_.begin());
    if (limit > 0)
        collect(1, 0, deepest_.size() / 2, limit, top, names);
    return names;
}

void BandIndex::collect(std::size_t node, std::size_t first, std::size_t end, std::size_t limit, double top,
                        std::vector<std::uint32_t>& names) const
{
    if (first >= limit || deepest_[node] < top)
        return;
    if (end - first == 1) {
        names.push_back(stretches_[first].name);
        return;
    }
    const std::size_t middle = first + (end - first) / 2;
    collect(2 * node, first, middle, limit, top, names);
    collect(2 * node + 1, middle, end, limit, top, names);
}

}  // namespace quorvel::app
