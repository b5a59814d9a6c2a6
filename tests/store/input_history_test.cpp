/*
 * Checks the ring of recent entries, oldest first, and its copy on disk with one entry per line.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "store/input_history.h"
#include "store/store_fixture.h"

namespace quorvel {
namespace {

using InputHistory = StoreFixture;

TEST_F(InputHistory, KeepsTheNewestEntriesOnceEach)
{
    Texts ring;
    // With room for three, the ring goes from a b c, past the ignored empty entry, to a c b and
    // then c b d.
    for (const char* entry : {"a", "b", "c", "", "b", "d"})
        record_input_history("url", ring, entry, 3);
    // The entry passed is an element of the ring that is being changed. Recording c again moves it
    // to the end.
    record_input_history("url", ring, ring.front(), 3);
    EXPECT_EQ(ring, (Texts{"b", "d", "c"}));
    EXPECT_EQ(dirs.read("state/minibuf-url.history"), "b\nd\nc\n");
    EXPECT_EQ(stored_input_history("url"), ring);
}

TEST_F(InputHistory, ReadsTheLastLinesThatAreNoComments)
{
    dirs.write("state/minibuf-path.history", "a\nb\n\n# note\nc");
    // The limit counts entries after blank lines and comments are skipped.
    EXPECT_EQ(stored_input_history("path", 2), (Texts{"b", "c"}));
    EXPECT_EQ(stored_input_history("path", 0), Texts{});
}

TEST_F(InputHistory, StaysInMemoryWithSavingOff)
{
    set_no_save(true);
    Texts ring;
    record_input_history("url", ring, "a");
    EXPECT_EQ(ring, Texts{"a"});
    EXPECT_EQ(dirs.names(), Texts{});
}

}  // namespace
}  // namespace quorvel
