/*
 * Checks stored addresses, the revision graph and the labels for what a revision changed.
 * Revisions are listed newest first, and the graph refers to them by index in that list, not by
 * id. The labels come from comparing a revision with its parent in the database, so those cases
 * save two revisions each.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "import/format_choice.h"
#include "store/revision_change_kind.h"
#include "store/revision_graph.h"
#include "store/store_keys.h"
#include "store/stored_addresses.h"
#include "support/memory_database.h"

namespace quorvel {
namespace {

TEST(StoredAddresses, AreKnownByTheirExactForm)
{
    const std::string key = new_doc_key();
    const std::string revision = content_id("text");
    const std::string address = stored_revision_address({.key = key, .revision = revision});
    const auto ref = parse_revision_address(address);
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref->key, key);
    EXPECT_EQ(ref->revision, revision);
    EXPECT_TRUE(is_stored_document_address("db:" + key));
    EXPECT_TRUE(is_stored_original_address("db-original:" + key));

    // Near misses of each form: no key, a key one character too long or cut short, a revision
    // address without its revision or with "#" as separator, and one character too many at the
    // end. None may pass as any of the three kinds.
    for (const std::string& text :
         {std::string("db-revision:"), "db:" + key + "0", "db:" + key.substr(0, 67), "db-revision:" + key,
          "db-revision:" + key + "#" + revision, address + "0"})
        EXPECT_FALSE(is_stored_document_address(text) || is_stored_original_address(text) ||
                     is_stored_revision_address(text))
            << text;
}

// d and c share the parent a, while b names a parent that is not listed. a is 200,000 seconds
// older, more than two days, so it falls on another date in any time zone.
RevisionGraph branched_history()
{
    constexpr std::int64_t kToday = 1'700'000'000;
    constexpr std::int64_t kEarlier = kToday - 200'000;
    return build_revision_graph({
        {.id = "d", .parent = "a", .created_at = kToday},
        {.id = "c", .parent = "a", .created_at = kToday},
        {.id = "b", .parent = "unlisted", .created_at = kToday},
        {.id = "a", .parent = "", .created_at = kEarlier},
    });
}

TEST(RevisionGraph, DatesItsRowsAndReusesFreedLanes)
{
    const RevisionGraph graph = branched_history();
    std::vector<int> rows;
    for (const RevisionRow& row : graph.rows)
        rows.push_back(row.revision);
    std::vector<int> lanes;
    for (const RevisionNode& node : graph.nodes)
        lanes.push_back(node.lane);
    // kNoRevision marks a row with a date, one above the three newer revisions and one above a.
    EXPECT_EQ(rows, (std::vector{kNoRevision, 0, 1, 2, kNoRevision, 3}));
    // Lane 0 already leads from d to a, so c, with the same parent, needs lane 1 only for its own
    // row and b can take it again.
    EXPECT_EQ(lanes, (std::vector{0, 1, 1, 0}));
    EXPECT_EQ(graph.lane_count, 2);
}

TEST(RevisionGraph, StepsAlongTheListAndTheParents)
{
    const RevisionGraph graph = branched_history();
    EXPECT_EQ(step_revision(graph, 1, RevisionStep::Parent), 3);
    // Of the two children, the step goes to the one listed first, d.
    EXPECT_EQ(step_revision(graph, 3, RevisionStep::FirstChild), 0);
    // A parent that is not in the list gives no step, and the ends of the list do not wrap around.
    EXPECT_FALSE(step_revision(graph, 2, RevisionStep::Parent));
    EXPECT_FALSE(step_revision(graph, 1, RevisionStep::FirstChild));
    EXPECT_FALSE(step_revision(graph, 0, RevisionStep::Previous));
    EXPECT_FALSE(step_revision(graph, 3, RevisionStep::Next));
}

TEST(RevisionChange, IsNamedAfterWhatHappenedToTheText)
{
    // Brings markup into the stored form, so that the cases differ in content and not in how they
    // were written.
    const auto stored = [](std::string_view markup) {
        return serialize_stored_document(parse_document(markup, ""));
    };
    // Each text is compared with "one two". "on two" only loses a letter, "one twx" swaps one, and
    // "*one* two" reads the same but is marked up differently. Text that cannot be read as a
    // document gets the general label.
    const std::pair<std::string, std::string_view> cases[] = {
        {stored("one and two"), "Text inserted"},
        {stored("on two"), "Text deleted"},
        {stored("one twx"), "Text edited"},
        {stored("*one* two"), "Non-text change"},
        {"<broken", "Changed"},
    };
    for (const auto& [text, label] : cases) {
        // A new database for each case keeps the history at exactly two revisions.
        const test::ScopedDatabase<> db;
        const std::string key = new_doc_key();
        // An empty expected revision goes with a key that has nothing stored yet; the second save
        // must name the first one's revision.
        const auto first =
            db->save_stored_document({.key = key, .expected_revision = "", .title = ""}, stored("one two"));
        ASSERT_TRUE(first);
        db->save_stored_document({.key = key, .expected_revision = first->revision, .title = ""}, text);
        const std::vector<StoredRevision> history = db->stored_document_history(key);
        EXPECT_EQ(revision_change_label(revision_change(key, history.front())), label);
        // The oldest revision has no parent to be compared with.
        EXPECT_EQ(revision_change(key, history.back()), RevisionChange::Created);
    }
}

}  // namespace
}  // namespace quorvel
