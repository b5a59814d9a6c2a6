/*
 * Builds small documents, runs anchor_relative_sources over them with a folder name and reads the
 * addresses back. The first test mixes names of files with addresses that must stay as they are.
 * The second anchors a copy of a long paragraph and compares its runs with those of the document
 * copied, which must keep its own names and share the storage that was not written.
 */
#include <cstddef>
#include <string>

#include <gtest/gtest.h>

#include "document/document.h"
#include "document/moved_sources.h"
#include "support/long_paragraph.h"

namespace quorvel {
namespace {

TEST(MovedSources, AnchorsRelativeFilesAndLeavesEveryOtherAddress)
{
    Document doc;
    doc.create(NodeKind::Doc);
    const NodeId image = doc.create(NodeKind::Image, doc.root);
    doc.edit(image).set_src("pictures/a.png");
    const NodeId include = doc.create(NodeKind::Include, doc.root);
    // The part after # stays on the end of the anchored name, while a bare "#Intro", as in the
    // link below, names no file and is left alone.
    doc.edit(include).set_src("part.md#Intro");
    const NodeId paragraph = doc.create(NodeKind::Paragraph, doc.root);
    // One run may carry two file names, and each is anchored by itself.
    doc.append_span(paragraph, {.kind = InlineKind::Image,
                                .attributes = SpanAttributes{.href = "big.png", .src = "small.png"}});
    doc.append_span(paragraph, {.kind = InlineKind::Link, .attributes = SpanAttributes{.href = "#Intro"}});
    doc.append_span(
        paragraph, {.kind = InlineKind::Link, .attributes = SpanAttributes{.href = "https://example.org/a"}});
    doc.append_span(paragraph, {.kind = InlineKind::Link, .attributes = SpanAttributes{.href = "notes.md"}});
    // Only pictures and links name files.
    doc.append_span(paragraph, {.kind = InlineKind::Cite, .attributes = SpanAttributes{.href = "key"}});

    anchor_relative_sources(doc, "/home/reader/book");
    EXPECT_EQ(doc.get(image).src(), "/home/reader/book/pictures/a.png");
    EXPECT_EQ(doc.get(include).src(), "/home/reader/book/part.md#Intro");
    const InlineSpansView spans = doc.get(paragraph).spans;
    EXPECT_EQ(spans[0].src(), "/home/reader/book/small.png");
    EXPECT_EQ(spans[0].href(), "/home/reader/book/big.png");
    EXPECT_EQ(spans[1].href(), "#Intro");
    EXPECT_EQ(spans[2].href(), "https://example.org/a");
    EXPECT_EQ(spans[3].href(), "/home/reader/book/notes.md");
    EXPECT_EQ(spans[4].href(), "key");
}

TEST(MovedSources, WritesOnlyTheChunkOfRunsThatNamesAFile)
{
    // A long paragraph of a copy being saved elsewhere, with one link to a file in its middle: the copy
    // shares every chunk of runs but that one with the document it was made from.
    Document doc;
    doc.create(NodeKind::Doc);
    const NodeId paragraph = test::add_long_paragraph(
        doc, {.kind = InlineKind::Link, .attributes = SpanAttributes{.href = "a.md"}});
    Document saved = doc;
    anchor_relative_sources(saved, "/elsewhere");

    // The runs as each document keeps them are needed here, since the last check is on shared
    // storage and not on equal contents.
    const InlineSpans& before = doc.get(paragraph).runs_kept();
    const InlineSpans& after = saved.get(paragraph).runs_kept();
    EXPECT_EQ(after[test::kLongParagraphRuns / 2].href(), "/elsewhere/a.md");
    EXPECT_EQ(before[test::kLongParagraphRuns / 2].href(), "a.md");
    EXPECT_TRUE(test::share_all_chunks_but_one(after, before));
}

}  // namespace
}  // namespace quorvel
