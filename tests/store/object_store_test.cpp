/*
 * Checks the store in cache/objects, where content lies in files named after its hash. Equal bytes
 * therefore share one file, and storing them again succeeds without needing the source. Writes
 * that fail leave no file behind, and pruning goes by the file's modification time.
 */
#include <chrono>
#include <future>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "store/object_store.h"
#include "store/store_fixture.h"

namespace quorvel {
namespace {

class ObjectStore : public StoreFixture {
protected:
    // Sets the file's time back after storing, so that tests of pruning need not wait for objects
    // to age.
    static std::string put_aged(std::string_view bytes, int hours)
    {
        const std::string name = object_put(bytes);
        std::filesystem::last_write_time(object_path(name), std::filesystem::file_time_type::clock::now() -
                                                                std::chrono::hours(hours));
        return name;
    }
};

TEST_F(ObjectStore, KeepsBytesUnderTheirHashEvenWithSavingOff)
{
    // Turning saving off does not stop writes to the object store.
    set_no_save(true);
    const std::string name = object_put("");
    EXPECT_EQ(dirs.names("cache/objects"),
              Texts{"e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"});
    EXPECT_EQ(object_read(name), "");
    EXPECT_FALSE(object_read(object_hash("never stored")));
}

TEST_F(ObjectStore, RefusesNamesThatAreNoHash)
{
    // The file lies where "../secret" would lead from the objects folder, so following that name
    // would find it. Uppercase digits and a length other than 64 are refused as well.
    const std::string file = dirs.write("cache/secret", "x");
    for (const std::string& name : Texts{"../secret", std::string(64, 'A'), std::string(63, 'a')})
        EXPECT_FALSE(object_put_file(file, name) || object_read(name) ||
                     object_link_to(name, dirs.path("out")));
}

TEST_F(ObjectStore, LinksInAndOutWithoutLeavingTemporaryFiles)
{
    const std::string name = object_hash("body");
    EXPECT_FALSE(object_put_file(dirs.path("missing"), name));
    ASSERT_TRUE(object_put_file(dirs.write("in", "body"), name));
    // The object is already stored, so the missing source does not matter, unlike in the first
    // call.
    EXPECT_TRUE(object_put_file(dirs.path("missing"), name));

    dirs.write("out/old", "old");
    // The first round replaces a file with other content, the second meets a destination that is
    // already in place, and the third needs a new folder.
    for (const char* destination : {"out/old", "out/old", "out/sub/new"}) {
        EXPECT_TRUE(object_link_to(name, dirs.path(destination)));
        EXPECT_EQ(dirs.read(destination), "body");
    }
    EXPECT_EQ(dirs.names("out"), (Texts{"old", "sub"}));
}

TEST_F(ObjectStore, KeepsNoPartOfAFailedWrite)
{
    // An empty name is how object_put reports failure.
    EXPECT_EQ(test::on_full_disk([] { return object_put(too_much()); }), "");
    EXPECT_EQ(dirs.names("cache/objects"), Texts{});
}

TEST_F(ObjectStore, WritersOfTheSameBytesAllSucceed)
{
    // The writers hold only a view of these bytes. Declared before the futures, the string
    // outlives them, and futures from std::async wait for their threads when destroyed.
    const std::string bytes(100'000, 'x');
    std::future<std::string> writers[4];
    for (auto& writer : writers)
        writer = std::async(std::launch::async, object_put, std::string_view(bytes));
    for (auto& writer : writers)
        EXPECT_EQ(object_read(writer.get()), bytes);
    EXPECT_EQ(dirs.names("cache/objects").size(), 1u);
}

TEST_F(ObjectStore, PrunesTheOldestThatIsNeitherKeptNorTouched)
{
    const std::string kept = put_aged("a", 4);
    const std::string touched = put_aged("b", 3);
    put_aged("c", 2);
    const std::string young = put_aged("d", 1);
    object_touch(touched);
    // Storing the same bytes again does not make the object younger: c stays two hours old, or d
    // would be pruned in its place.
    object_put("c");
    // The kept object does not count towards the limit of 2, so a stays besides the two newest, b
    // and d.
    object_prune(2, {kept});
    EXPECT_THAT(dirs.names("cache/objects"), testing::UnorderedElementsAre(kept, touched, young));
}

}  // namespace
}  // namespace quorvel
