/*
 * Checks snapshot references, the rewriting of picture addresses in a document, and where a
 * snapshot's pictures are found. A reference wraps a live address with the id of its snapshot, and
 * rewriting replaces such a wrapper instead of adding another. Stored copies come from the
 * database in place, with the URL cache as the fallback.
 */
#include <cstddef>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "document/document.h"
#include "foundation/sha256.h"
#include "store/snapshot_images.h"
#include "store/snapshot_refs.h"
#include "store/store_fixture.h"
#include "support/long_paragraph.h"
#include "support/memory_database.h"

namespace quorvel {
namespace {

using SnapshotImages = StoreFixture;

const std::string kId(32, 'a');
const std::string kOtherId(32, '0');
const std::string kPicture = "https://example.org/a.png";
const std::string kPictureRef = "snap:" + kId + "/" + kPicture;

TEST(SnapshotRefs, NestedPrefixesGiveTheOuterIdAndTheLiveAddress)
{
    // The outer id wins, but the address is unwrapped down to the live one.
    const SnapshotRef ref = parse_snapshot_ref("snap:" + kOtherId + "/" + kPictureRef).value();
    EXPECT_EQ(ref.id, kOtherId);
    EXPECT_EQ(ref.address, kPicture);
}

TEST(SnapshotRefs, NearMissesAreOrdinaryAddresses)
{
    // These lack an address after the slash, have an id of 33 characters, or use an uppercase
    // digit in it.
    for (const std::string& address :
         Texts{"", "snap:" + kId + "/", "snap:" + kId + "a/x", "snap:A" + kId.substr(1) + "/x"}) {
        EXPECT_FALSE(parse_snapshot_ref(address)) << address;
        EXPECT_EQ(live_address(address), address);
    }
}

TEST(SnapshotRefs, AnIdIsHalfADigestOfBothTexts)
{
    using namespace std::string_view_literals;
    // The literal has zero bytes after the version and after each text; without the sv suffix it
    // would end at the first of them. 32 of the digest's 64 hex digits are kept.
    EXPECT_EQ(snapshot_id_for("a", ""), sha256_hex("quorvel-snapshot 1\0a\0"sv).substr(0, 32));
}

TEST_F(SnapshotImages, OnlyFetchedPicturesAreListedAndRewritten)
{
    Document doc;
    const NodeId image = doc.create(NodeKind::Image);
    doc.edit(image).set_src(kPicture);
    const NodeId include = doc.create(NodeKind::Include);
    doc.edit(include).set_src("https://example.org/page");
    // The first source already refers to a snapshot of the same picture, the second is local, and
    // the third has its scheme in capitals.
    for (const std::string& src : Texts{kPictureRef, "local.png", "GEMINI://b"})
        doc.append_span(include, {.kind = InlineKind::Image, .attributes = SpanAttributes{.src = src}});

    // Image and span lead to one live address, so it is listed once.
    EXPECT_EQ(remote_image_srcs(doc), (Texts{kPicture, "GEMINI://b"}));
    rewrite_snapshot_images(doc, kOtherId);
    EXPECT_EQ(doc.get(image).src(), "snap:" + kOtherId + "/" + kPicture);
    EXPECT_EQ(doc.get(include).spans[0].src(), doc.get(image).src());
    EXPECT_EQ(doc.get(include).spans[1].src(), "local.png");
    // An include's own source is a page, not a picture, and must stay.
    EXPECT_EQ(doc.get(include).src(), "https://example.org/page");
}

TEST_F(SnapshotImages, RewritingAPictureInALongParagraphWritesOnlyItsChunkOfRuns)
{
    Document doc;
    doc.create(NodeKind::Doc);
    const NodeId paragraph = test::add_long_paragraph(
        doc, {.kind = InlineKind::Image, .attributes = SpanAttributes{.src = kPicture}});
    // The copy shares its chunks of runs with doc, so the rewriting has to replace the chunk it
    // changes and leave the copy's text alone.
    const Document kept = doc;
    rewrite_snapshot_images(doc, kOtherId);

    const InlineSpans& before = kept.get(paragraph).runs_kept();
    const InlineSpans& after = doc.get(paragraph).runs_kept();
    EXPECT_EQ(after[test::kLongParagraphRuns / 2].src(), "snap:" + kOtherId + "/" + kPicture);
    EXPECT_EQ(before[test::kLongParagraphRuns / 2].src(), kPicture);
    EXPECT_TRUE(test::share_all_chunks_but_one(after, before));
}

// Counts how often a copy is looked up, which shows whether the answer was remembered.
struct DatabaseWithCopy : test::MemoryDatabase {
    std::string copy;
    int searches = 0;

    std::string snapshot_image_copy(const SnapshotRef&) override
    {
        ++searches;
        return copy;
    }
};

TEST_F(SnapshotImages, AStoredCopyServesUntilItIsGoneAndIsNotSearchedForTwice)
{
    snapshot_close();
    const test::ScopedDatabase<DatabaseWithCopy> db;
    db->copy = dirs.write("copy", "");
    const auto ask_twice = [] {
        return Texts{snapshot_image_path(kPictureRef), snapshot_image_path(kPictureRef)};
    };
    // The remembered path serves the second question without a search.
    EXPECT_THAT(ask_twice(), testing::Each(db->copy));
    std::filesystem::remove(db->copy);
    // The remembered file is gone, so the database is asked again. The path it gives leads
    // nowhere, and the cache path is used and remembered, which makes two searches for four
    // questions.
    EXPECT_THAT(ask_twice(), testing::Each(url_cache_body_path(kPicture)));
    EXPECT_EQ(db->searches, 2);
}

TEST_F(SnapshotImages, ABodyIsRestoredOnlyWhenTheIndexKnowsIt)
{
    const std::string_view body = "pixels";
    ASSERT_TRUE(url_cache_put({kPicture}, &body));
    // The body is in the cache, but no database was in place to index it when it was stored.
    EXPECT_FALSE(snapshot_restore_body(kPictureRef, dirs.path("restored")));

    const test::ScopedDatabase<> db;
    // The same body has to be put again, now that a database can record it.
    ASSERT_TRUE(url_cache_put({kPicture}, &body));
    ASSERT_TRUE(snapshot_restore_body(kPictureRef, dirs.path("restored")));
    EXPECT_EQ(dirs.read("restored"), body);
}

}  // namespace
}  // namespace quorvel
