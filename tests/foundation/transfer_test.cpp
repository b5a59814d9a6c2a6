/*
 * Checks the progress label built from bytes, total and elapsed time, and the pointer through
 * which a thread finds its current meter. That pointer is set for the length of a scope and is
 * separate for each thread.
 */
#include <thread>

#include <gtest/gtest.h>

#include "foundation/transfer_labels.h"
#include "foundation/transfer_meter.h"

namespace quorvel {
namespace {

TEST(TransferLabel, SaysHowMuchHasComeAndHowLongTheRestTakes)
{
    struct Case {
        std::uint64_t done;
        std::int64_t total;
        std::int64_t elapsed_ms;
        const char* label;
    };
    // The rest is estimated from the mean rate: 1 MiB in 2 s leaves 3 MiB, so 6 s. A total that is
    // negative, zero or below the bytes done is left out. The unit is chosen before rounding,
    // hence "1024.0 KiB".
    const Case cases[] = {
        {0, 100, 1000, ""},
        {512, -1, 1000, "512 B"},
        {1023, -1, 0, "1023 B"},
        {1'048'575, -1, 0, "1024.0 KiB"},
        {1'048'576, -1, 0, "1.0 MiB"},
        {1536, 3072, 200, "1.5 KiB / 3.0 KiB (50%)"},
        {1 << 20, 4 << 20, 2000, "1.0 MiB / 4.0 MiB (25%) · 6 s left"},
        {2048, 1024, 2000, "2.0 KiB"},
        {2048, 0, 2000, "2.0 KiB"},
        {2048, 2048, 2000, "2.0 KiB / 2.0 KiB (100%)"},
        {1000, 60'500, 1000, "1000 B / 59.1 KiB (1%) · 1 min 00 s left"},
        {1, 7201, 1000, "1 B / 7.0 KiB (0%) · 2 h 00 min left"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(transfer_label(c.done, c.total, c.elapsed_ms), c.label) << c.done << " of " << c.total;
}

TEST(TransferMeter, BelongsToOneThreadAndComesBackAfterAScope)
{
    TransferMeter meter;
    ASSERT_EQ(thread_transfer_meter(), nullptr);
    {
        const ScopedTransferMeter scope(&meter);
        EXPECT_EQ(thread_transfer_meter(), &meter);
        // Joined while the scope is still open, so the thread looks while this one has a meter
        // set.
        std::thread([] { EXPECT_EQ(thread_transfer_meter(), nullptr); }).join();
    }
    EXPECT_EQ(thread_transfer_meter(), nullptr);
}

}  // namespace
}  // namespace quorvel
