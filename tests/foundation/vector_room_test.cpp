#include <cstddef>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/vector_room.h"

namespace quorvel {
namespace {

TEST(TrimRoom, KeepsRoomForWhatIsAddedAfter)
{
    // Filled as a reader fills an index, a vector holds up to twice its elements; trimmed, it keeps a spare
    // eighth, so that the edits after it add elements without moving the others.
    for (const std::size_t count :
         {std::size_t{0}, std::size_t{3}, std::size_t{1000}, std::size_t{100'000}}) {
        std::vector<int> values;
        for (std::size_t index = 0; index < count; ++index)
            values.push_back(static_cast<int>(index));
        trim_room(values);
        const std::size_t spare = spare_room_for(count);
        EXPECT_GE(values.capacity(), count + spare) << count;
        EXPECT_LE(values.capacity(), count + 2 * spare) << count;
        // Trimmed again with its room about right, it is left as it is.
        const int* const elements = values.data();
        trim_room(values);
        EXPECT_EQ(values.data(), elements) << count;
        for (std::size_t added = 0; added < spare; ++added)
            values.push_back(-1);
        EXPECT_EQ(values.data(), elements) << count;
        for (std::size_t index = 0; index < count; ++index)
            ASSERT_EQ(values[index], static_cast<int>(index)) << count;
    }
}

}  // namespace
}  // namespace quorvel
