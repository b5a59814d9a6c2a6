/*
 * Builds small documents and link sets by hand and checks the rows that list them. PageBuilder
 * makes the regions and blocks, append_region_rows() or append_page_link_rows() adds rows to the
 * caller's vector, and shown() turns these into short strings. Such a string holds a letter for
 * the kind, the depth, the label and, if there is one, the address.
 */
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "services/discovery/page_rows.h"
#include "services/service_fixture.h"

namespace quorvel {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

std::vector<std::string> shown(const std::vector<PageRow>& rows)
{
    // The enum's numeric value is the index, so the letters must stay in the order of the row
    // kinds, and a fifth kind would read past the end.
    constexpr const char* kKinds[] = {"H", "L", "A", "T"};
    std::vector<std::string> lines;
    for (const PageRow& row : rows)
        lines.push_back(concat({kKinds[static_cast<int>(row.kind)], std::to_string(row.depth), " ", row.label,
                                row.href.empty() ? "" : " > ", row.href}));
    return lines;
}

struct PageBuilder {
    Document doc;
    // Must stay below doc: members are initialised in the order of declaration, and this one
    // already calls doc.create().
    NodeId root = doc.create(NodeKind::Doc);

    // Makes a region under the given parent, or under the root when none is given. The role is
    // stored as the node's summary, from which headings such as "H0 Navigation" come.
    NodeId region(std::string_view role, NodeId parent = kNoNode)
    {
        const NodeId id = doc.create(NodeKind::Chrome, parent == kNoNode ? root : parent);
        doc.edit(id).set_summary(role);
        return id;
    }

    NodeId block(NodeKind kind, NodeId parent) { return doc.create(kind, parent); }

    void link(NodeId node, std::string_view text, std::string_view href)
    {
        doc.append_text(node, text, InlineKind::Link).set_href(href);
    }
};

TEST(PageRows, ListsTheLinksOfNavigationRegions)
{
    PageBuilder page;
    const NodeId nav = page.region("navigation");
    // List nesting sets the depth: "Home" in the outer list gets 1, the link in the inner list 2,
    // and blocks outside a list 0.
    const NodeId list = page.block(NodeKind::List, nav);
    const NodeId item = page.block(NodeKind::ListItem, list);
    page.link(page.block(NodeKind::Paragraph, item), " Home ", "/");
    const NodeId inner = page.block(NodeKind::List, item);
    // The link's text is just U+FFFC, the object replacement character, which says nothing to a
    // reader, so the address serves as label.
    page.link(page.block(NodeKind::Paragraph, page.block(NodeKind::ListItem, inner)), "\xEF\xBF\xBC", "/pic");
    const NodeId mixed = page.block(NodeKind::Paragraph, nav);
    // Strong text that opens the paragraph and ends in a colon becomes the row "L0 Topics",
    // without the blank and the colon.
    page.doc.append_text(mixed, "Topics :", InlineKind::Strong);
    page.link(mixed, "", "/t");
    page.doc.append_text(mixed, "bold", InlineKind::Strong);
    page.doc.append_text(mixed, ":", InlineKind::Strong);
    page.doc.append_text(mixed, "plain");
    page.doc.append_text(page.block(NodeKind::Heading, nav), "Section");
    page.doc.append_text(page.block(NodeKind::Paragraph, nav), "Words");
    // A region inside a region is part of it; an empty one has no section.
    page.link(page.block(NodeKind::Paragraph, page.region("sidebar", nav)), "Inner", "#in");
    // Holds nothing but blanks, so not even a heading row appears for it.
    const NodeId related = page.region("related");
    page.doc.append_text(page.block(NodeKind::Paragraph, related), "  ");
    // This sidebar is handed over as a region itself, so it gets its own heading, unlike the one
    // nested in the navigation.
    const NodeId side = page.region("sidebar", page.region("footer"));
    page.link(page.block(NodeKind::Paragraph, side), "Side", "/side");

    std::vector<PageRow> rows;
    append_region_rows(page.doc, {nav, related, side}, rows);
    EXPECT_THAT(shown(rows), ElementsAre("H0 Navigation", "A1 Home > /", "A2 /pic > /pic", "L0 Topics",
                                         "A0 /t > /t", "T0 bold", "L0 Section", "T0 Words", "A0 Inner > #in",
                                         "H0 Sidebar", "A0 Side > /side"));
}

TEST(PageRows, StopsARegionNearItsRowLimit)
{
    PageBuilder page;
    const NodeId nav = page.region("navigation");
    const NodeId list = page.block(NodeKind::List, nav);
    // Two links in each of 5000 items offer 10000 link rows, far more than the expected
    // kMaxRegionRows + 1.
    for (int i = 0; i < 5000; ++i) {
        const NodeId paragraph = page.block(NodeKind::Paragraph, page.block(NodeKind::ListItem, list));
        page.link(paragraph, "a", "/a");
        page.link(paragraph, "b", "/b");
    }
    std::vector<PageRow> rows;
    append_region_rows(page.doc, {nav}, rows);
    EXPECT_EQ(rows.size(), kMaxRegionRows + 1);
}

TEST(PageRows, ListsRelationsAndACanonicalAddressThatDiffers)
{
    PageLinks links;
    std::vector<PageRow> rows;
    // With no relations and a canonical address equal to the page's own there is nothing to list,
    // so the heading is left out too.
    links.canonical = "https://x.org/a";
    append_page_link_rows(links, "https://x.org/a", rows);
    EXPECT_THAT(rows, IsEmpty());
    links.relations = {{"next", "/2", "Chapter 2"}, {"prev", "/0", ""}, {"bookmark", "/b", ""}};
    // The closing slash alone makes the address differ and earns it a row.
    links.canonical = "https://x.org/a/";
    append_page_link_rows(links, "https://x.org/a", rows);
    EXPECT_THAT(shown(rows),
                ElementsAre("H0 Page links", "A0 Next page: Chapter 2 > /2", "A0 Previous page > /0",
                            "A0 bookmark > /b", "A0 Canonical address > https://x.org/a/"));
}

}  // namespace
}  // namespace quorvel
