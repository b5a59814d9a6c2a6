#include <cmath>
#include <cstddef>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "layout/text/line_depths.h"

namespace quorvel {
namespace {

double one_by_one(double depth, double pitch, std::size_t count)
{
    for (; count > 0; --count)
        depth += pitch;
    return depth;
}

// The depth of many lines stands to the last bit where adding their pitch line by line puts it: for the
// pitches of fonts of every size at the line spacings a reader sets, from the top and from depths between,
// across many powers of two; for pitches of few bits, which add up exactly, and of many, which are rounded
// on every line; and where a pitch lies halfway between two bits of the depth, whose sums round to even.
TEST(LineDepths, StandWhereAddingEveryLineWouldPutThem)
{
    std::mt19937 random(5);
    std::vector<double> pitches = {1.0,     26.0,        22.5,        0.75,       0.1,
                                   1.0 / 3, 1 + 0x1p-50, 3 + 0x1p-40, 7 + 0x1p-36};
    for (const double spacing : {1.0, 1.15, 1.3, 1.5, 2.0})
        for (int height = 8; height <= 60; height += 3)
            pitches.push_back(height * spacing);
    for (int more = 0; more < 20; ++more)
        pitches.push_back(std::uniform_real_distribution<double>(0.01, 80)(random));
    for (const double pitch : pitches) {
        for (const double from : {0.0, 0.5, 17.0, 123456.789, std::ldexp(1.0, 20) - pitch / 3}) {
            for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{37},
                                            std::size_t{4'099}, std::size_t{250'000}}) {
                SCOPED_TRACE("pitch " + std::to_string(pitch) + " from " + std::to_string(from) + ", " +
                             std::to_string(count) + " lines");
                EXPECT_EQ(flow::depth_after_lines(from, pitch, count), one_by_one(from, pitch, count));
            }
        }
    }
}

// A pitch below half a bit of the depth leaves it where it is, and one of exactly half a bit rounds each
// sum to even, as adding it would.
TEST(LineDepths, StayWherePitchesAreBelowTheDepthsLastBit)
{
    const double deep = std::ldexp(1.0, 60);
    for (const double pitch : {1.0, 64.0, 128.0, 100.0, 192.0})
        for (const double from : {deep, deep + 256, deep + 512 + 256})
            EXPECT_EQ(flow::depth_after_lines(from, pitch, 1'000), one_by_one(from, pitch, 1'000))
                << pitch << " from " << from;
}

}  // namespace
}  // namespace quorvel
