#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <vector>

namespace quorvel {

/// The room that a vector trimmed after it was filled keeps beyond its elements: an eighth of them, and
/// never less than `least`.
inline std::size_t spare_room_for(std::size_t count, std::size_t least = 64)
{
    return std::max(count / 8, least);
}

/// Gives back the room of a vector beyond its elements but for a spare eighth to grow into. A vector
/// trimmed to its elements alone copies every one of them into room twice as large at the first that is
/// added after, as an edit adds one to an index of a long document; with the spare, the edits that follow
/// a trim fill the room that is there. Leaves a vector whose room is already about that as it is.
template <typename T>
void trim_room(std::vector<T>& values, std::size_t least = 64)
{
    const std::size_t spare = spare_room_for(values.size(), least);
    if (values.capacity() >= values.size() + spare && values.capacity() <= values.size() + 2 * spare)
        return;
    std::vector<T> trimmed;
    trimmed.reserve(values.size() + spare);
    trimmed.insert(trimmed.end(), std::make_move_iterator(values.begin()),
                   std::make_move_iterator(values.end()));
    values = std::move(trimmed);
}

}  // namespace quorvel
