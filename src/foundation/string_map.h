#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace quorvel {

/// Hashes strings and views alike, so that a look-up by view allocates nothing.
struct StringHash {
    using is_transparent = void;

    std::size_t operator()(std::string_view text) const noexcept
    {
        return std::hash<std::string_view>{}(text);
    }
};

/// An unordered map whose `find` and `contains` take a view.
template <typename Value>
using StringMap = std::unordered_map<std::string, Value, StringHash, std::equal_to<>>;

/// An unordered set whose `find` and `contains` take a view.
using StringSet = std::unordered_set<std::string, StringHash, std::equal_to<>>;

/// The value kept for `key`, made by `make` the first time it is asked for. A map that has reached
/// `limit` is emptied first, so that what it keeps stays bounded.
template <typename Value, typename Make>
const Value& remembered(StringMap<Value>& kept, std::string_view key, std::size_t limit, Make&& make)
{
    if (kept.size() >= limit)
        kept.clear();
    auto found = kept.find(key);
    if (found == kept.end())
        found = kept.emplace(std::string(key), std::forward<Make>(make)()).first;
    return found->second;
}

}  // namespace quorvel
