/*
 * Checks that Markdown from elsewhere is appended with its addresses resolved against a base, and
 * that none of them can lead to a local file. The helper appended builds a small document around
 * the text, and addresses walks the tree to gather what links, images and includes point at, in
 * reading order.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/tree_walk.h"
#include "import/foreign_markdown.h"

namespace quorvel {
namespace {

Document appended(std::string_view markdown, std::string_view base = "https://lemmy.example/post/1")
{
    Document doc;
    const NodeId root = doc.create(NodeKind::Doc);
    // This paragraph stands before the foreign text, so each count of the root's children below
    // includes one for it.
    doc.create(NodeKind::Paragraph, root);
    append_foreign_markdown(doc, root, markdown, base);
    return doc;
}

std::vector<std::string> addresses(const Document& doc)
{
    std::vector<std::string> found;
    for (const NodeView node : TreeWalk(doc, doc.root)) {
        if (node.kind == NodeKind::Include)
            found.push_back("include " + std::string(node.src()));
        if (node.kind == NodeKind::Image && !node.src().empty())
            found.push_back(std::string(node.src()));
        // Links are listed even with an empty address, images only with one, so an image whose
        // address was dropped leaves no entry.
        for (const InlineSpan& span : node.spans)
            if (span.kind == InlineKind::Link || (span.kind == InlineKind::Image && !span.src().empty()))
                found.push_back(std::string(span.kind == InlineKind::Link ? span.href() : span.src()));
    }
    return found;
}

TEST(ForeignMarkdown, ResolvesAddressesAndKeepsThemOffThisMachine)
{
    // The opening "---" must come out as a rule, which the count of four blocks below confirms.
    constexpr std::string_view kText =
        "---\nA [near](../2) and [far](https://x.org/) [here](#c), [f](file:///etc/passwd) "
        "[r](/etc/passwd) [h](~/.ssh/id) [w](\\\\srv\\x) ![i](/etc/x.png)\n\n"
        ":::include /etc/passwd\n:::\n\n![pic](p.png)\n";
    // Against a web address, a path names a page of that site, which is no file here.
    EXPECT_EQ(addresses(appended(kText)),
              (std::vector<std::string>{
                  "https://lemmy.example/2", "https://x.org/", "#c", "https://lemmy.example/etc/passwd",
                  "https://lemmy.example/post/~/.ssh/id", "https://lemmy.example/post/\\\\srv\\x",
                  "https://lemmy.example/etc/x.png", "https://lemmy.example/post/p.png"}));
    const Document unresolved = appended(kText, "");
    // Without a base, relative and local addresses cannot be resolved and are dropped, leaving the
    // full web address and the link within the page.
    EXPECT_EQ(addresses(unresolved), (std::vector<std::string>{"https://x.org/", "#c"}));
    EXPECT_EQ(unresolved.get(unresolved.root).children.size(), 4u)
        << "the first paragraph, a rule and two paragraphs";
}

TEST(ForeignMarkdown, AppendsNothingForNoText)
{
    // The id of one build's root is used in another build, which works because both create their
    // nodes in the same order.
    for (std::string_view text : {"", "\n\n"})
        EXPECT_EQ(appended(text).get(appended(text).root).children.size(), 1u);
}

}  // namespace
}  // namespace quorvel
