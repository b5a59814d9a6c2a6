/*
 * Tests how a metadata node made up of fields alone is joined into one line such as "by Ada ·
 * 1843", and when it is treated as ordinary text instead. The spans below are shared by the tests,
 * and `metadata` wraps a list of them in a node.
 */
#include <string_view>
#include <utility>
#include <vector>

#include <gmock/gmock.h>

#include "document/metadata_record.h"

namespace quorvel {
namespace {

using testing::ElementsAre;

// "author" is one of two words in `rel` here, and the span still counts as an author.
const InlineSpan kAda{.kind = InlineKind::Link,
                      .text = "Ada",
                      .attributes = SpanAttributes{.href = "/ada", .rel = "me author"}};
const InlineSpan kMary{.text = "Mary", .attributes = SpanAttributes{.rel = "author"}};
const InlineSpan kDate{.text = "1843", .attributes = SpanAttributes{.rel = "published"}};
const InlineSpan kSource{
    .kind = InlineKind::Link, .text = "Memoirs", .attributes = SpanAttributes{.href = "/memoirs"}};
const InlineSpan kScore{
    .role = InlineRole::Metadata, .text = "7 points", .attributes = SpanAttributes{.rel = "score"}};
const InlineSpan kBlank{.text = " \n"};

Node metadata(std::vector<InlineSpan> spans)
{
    return {.spans = std::move(spans), .kind = NodeKind::Metadata};
}

TEST(MetadataRecord, JoinsItsFieldsAndDropsTheBlanks)
{
    // Neighbouring authors share one "by" and are parted by a comma, even across a blank. After a
    // date, an author follows with " by " and no dot.
    const std::pair<Node, std::string_view> cases[] = {
        {metadata({kAda, kBlank, kMary, kBlank}), "by Ada, Mary"},
        {metadata({kAda, kDate, kMary}), "by Ada · 1843 by Mary"},
        {metadata({kBlank, kSource, kScore}), "Memoirs · 7 points"},
    };
    for (const auto& [node, text] : cases)
        EXPECT_EQ(record_text(node), text);
}

TEST(MetadataRecord, GlueIsIndexedLikeTheSpans)
{
    // The blank keeps its place with empty glue and false, so index 2 is still the date.
    const RecordGlue record = record_glue(metadata({kAda, kBlank, kDate}));

    EXPECT_THAT(record.glue, ElementsAre("by ", "", " · "));
    EXPECT_THAT(record.is_field, ElementsAre(true, false, true));
}

TEST(MetadataRecord, AnyOtherContentMakesAnOrdinaryBlock)
{
    // One span that is neither a field nor a plain blank is enough: the texts are then run
    // together without glue. Emphasis on a space, or a form feed, already makes it content, and
    // blanks without a field make no record.
    const std::pair<Node, std::string_view> cases[] = {
        {metadata({kAda, {.text = " in "}, kDate}), "Ada in 1843"},
        {metadata({kAda, {.marks = kMarkEm, .text = " "}}), "Ada "},
        {metadata({kAda, {.text = "\f"}}), "Ada\f"},
        {metadata({{.kind = InlineKind::Em, .text = "Ada", .attributes = SpanAttributes{.rel = "author"}}}),
         "Ada"},
        {metadata({{.role = InlineRole::Metadata, .text = "no rel"}}), "no rel"},
        {metadata({kBlank}), " \n"},
        {Node{.spans = {kAda}, .kind = NodeKind::Paragraph}, "Ada"},
    };
    for (const auto& [node, text] : cases) {
        EXPECT_FALSE(metadata_is_record(node)) << text;
        EXPECT_TRUE(record_glue(node).glue.empty()) << text;
        EXPECT_EQ(record_text(node), text);
    }
}

}  // namespace
}  // namespace quorvel
