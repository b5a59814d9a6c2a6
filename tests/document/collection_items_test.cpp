/*
 * Checks the keys that tell a document's messages apart, and which articles of one document count
 * as new beside another. The fixture's helpers build messages under the root, and `keys` reads
 * back the key strings in order. A key comes from the label, else from a link, else from the
 * opening text.
 */
#include <initializer_list>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "document/collection_items.h"
#include "support/document_fixture.h"

namespace quorvel {
namespace {

using testing::ElementsAre;

class CollectionItems : public DocumentFixture {
protected:
    NodeId message(const char* label)
    {
        const NodeId id = add(root, NodeKind::Message);
        doc.edit(id).set_label(label);
        return id;
    }

    // Each pass nests one more quote and moves `id` into it, so zero levels puts the link in the
    // given node itself.
    void link_below(NodeId id, int levels, const char* href)
    {
        for (int level = 0; level < levels; ++level)
            id = add(id, NodeKind::Quote);
        doc.append_text(id, "link", InlineKind::Link).set_href(href);
    }

    std::vector<std::string> keys(std::size_t limit = 256) const
    {
        std::vector<std::string> list;
        for (const ItemKey& item : collection_item_keys(doc, limit))
            list.push_back(item.key);
        return list;
    }
};

TEST_F(CollectionItems, AreKeyedByARealLabelEachOnce)
{
    // The second "m1" adds nothing, and "e12", an "e" with only digits after it, counts as no
    // label, while "e" and "e12a" do.
    for (const char* label : {"m1", "m1", "e", "e12", "", "e12a"})
        message(label);
    doc.edit(add(root, NodeKind::Section)).set_label("no item");
    EXPECT_THAT(keys(), ElementsAre("id:m1", "id:e", "id:e12a"));
    EXPECT_THAT(keys(2), ElementsAre("id:m1", "id:e"));
}

TEST_F(CollectionItems, AreElseKeyedByTheFirstLinkWithinEightLevels)
{
    link_below(message(""), 9, "too deep");
    const NodeId item = message("e1");
    link_below(item, 0, "");
    // Eight levels down is still reached, and coming earlier it wins over the shallower link after
    // it.
    link_below(item, 8, "first");
    link_below(item, 1, "second");
    EXPECT_THAT(keys(), ElementsAre("link:first"));
}

TEST_F(CollectionItems, WithOnlyASerialAreKeyedByTheirOpeningText)
{
    const NodeId item = message("e7");
    add(item, NodeKind::Rule);
    doc.append_text(add(item, NodeKind::Paragraph, "Hello"), " world");
    add(item, NodeKind::Paragraph, "more");
    // The key stops after 1024 characters, so the "y" never shows.
    doc.append_text(add(message("e8"), NodeKind::Paragraph, std::string(3000, 'x')), "y");
    EXPECT_THAT(keys(), ElementsAre("text:Hello world", "text:" + std::string(1024, 'x')));
}

Document articles(std::initializer_list<const char*> labels)
{
    Document doc;
    for (const char* label : labels)
        doc.edit(doc.create(NodeKind::Article)).set_label(label);
    return doc;
}

TEST(FreshItems, AreThoseNewToARelatedCollection)
{
    EXPECT_THAT(fresh_items(articles({"A", "B"}), articles({"C", "A", "D"})), ElementsAre(1, 3));
    // With no label in common, nothing is told as fresh.
    EXPECT_THAT(fresh_items(articles({"A", "B"}), articles({"C", "D"})), ElementsAre());
}

}  // namespace
}  // namespace quorvel
