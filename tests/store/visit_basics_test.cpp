#include <initializer_list>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "document/document.h"
#include "store/store_keys.h"
#include "store/visit_basics.h"

namespace quorvel {
namespace {

TEST(VisitKinds, AreNamedBothWays)
{
    for (int number = 0; number <= static_cast<int>(VisitKind::Reload); ++number)
        EXPECT_EQ(parse_visit_kind(visit_kind_name(static_cast<VisitKind>(number))),
                  static_cast<VisitKind>(number));
    EXPECT_EQ(visit_kind_name(static_cast<VisitKind>(9)), "nav");
    EXPECT_FALSE(parse_visit_kind("Link"));
}

TEST(VisitInstanceId, IsMadeOnce)
{
    const std::string first = visit_instance_id();
    EXPECT_THAT(first, testing::MatchesRegex("[0-9a-f]{16}"));
    EXPECT_EQ(visit_instance_id(), first);
}

std::string hash_of(std::initializer_list<const char*> spans, const char* alt = "")
{
    Document doc;
    const NodeId paragraph = doc.create(NodeKind::Paragraph, doc.create(NodeKind::Doc));
    for (const char* text : spans)
        doc.append_text(paragraph, text);
    doc.edit(doc.create(NodeKind::Image, doc.root)).set_alt(alt);
    doc.append_text(doc.create(NodeKind::Paragraph), "not in the tree");
    return document_text_hash(doc);
}

TEST(DocumentTextHash, SeesOnlyTheWordsOfTheTree)
{
    EXPECT_EQ(hash_of({" one\t\ntwo", "", ","}, "three "), content_id("quorvel-text 1\none two , three"));
    EXPECT_EQ(hash_of({" \v\f"}), "");
    EXPECT_EQ(document_text_hash({}), "");
}

}  // namespace
}  // namespace quorvel
