#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace quorvel {

/// What a cache keeps for each of a few views, the view of the latest pass last: brings the record of `view`
/// to the back where one is kept, else makes one there, in place of that of the view laid out longest ago
/// once `most` are kept. `Record` names its view in a member `view`.
template <class Record>
Record& latest_view(std::vector<Record>& views, std::uint32_t view, std::size_t most)
{
    if (const auto found = std::ranges::find(views, view, &Record::view); found != views.end()) {
        std::rotate(found, found + 1, views.end());
    } else {
        if (views.size() == most)
            views.erase(views.begin());
        views.push_back({.view = view});
    }
    return views.back();
}

}  // namespace quorvel
