/*
 * Checks the database that database() hands out with and without a scoped one in place, and the
 * revision rules of the in-memory database. Document saves name the revision they build on, so a
 * save based on an older one is refused.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "store/database.h"
#include "support/memory_database.h"

namespace quorvel {
namespace {

TEST(Database, DropsEveryWriteUnlessOneIsPutInPlace)
{
    const DraftUpdate draft{.key = "file:/a", .text = "text"};
    {
        const test::ScopedDatabase<> db;
        // What put_draft returns is the name under which load_object finds the text.
        EXPECT_EQ(database()->load_object(database()->put_draft(draft)), "text");
        database()->store_visit({.address = "a"});
        EXPECT_TRUE(database()->page_visited("a"));
        const std::string id = database()->snapshot_store({.address = "a", .document = Document{}});
        EXPECT_EQ(database()->snapshot_find("a").value().id, id);
    }
    // Once the scoped database is gone, database() can still be called: writes are dropped,
    // put_draft returns an empty name and lookups find nothing.
    EXPECT_EQ(database()->put_draft(draft), "");
    EXPECT_FALSE(database()->find_draft(draft.key));
    EXPECT_FALSE(database()->page_visited("a"));
    EXPECT_FALSE(database()->snapshot_find("a"));
}

TEST(MemoryDatabase, KeepsAnImportsOriginalAndRefusesAStaleSave)
{
    const test::ScopedDatabase<> db;
    // One import stores two revisions, "first" as the origin and "second" as the one that
    // imported.revision names.
    const StoredDocument imported =
        db->import_stored_document({.source = "file:/a", .original = "first", .working = "second"}).value();
    const std::string original = db->find_document_origin(imported.key).value().revision;
    EXPECT_EQ(db->load_stored_document_revision(imported.key, original, kAnyRevisionSize), "first");

    // The original has already been succeeded by the working text, so it is no longer a valid base
    // for a save.
    EXPECT_FALSE(db->save_stored_document({imported.key, original}, "third"));
    EXPECT_TRUE(db->save_stored_document({imported.key, imported.revision}, "third"));
    EXPECT_EQ(db->stored_document_history(imported.key).at(0).parent, imported.revision);
}

}  // namespace
}  // namespace quorvel
