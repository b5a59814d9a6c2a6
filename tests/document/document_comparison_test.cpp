#include <algorithm>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/document_comparison.h"

namespace quorvel {
namespace {

/// A document of many paragraphs, so that its nodes fill several pieces of the node table.
Document long_document()
{
    Document doc;
    const NodeId root = doc.create(NodeKind::Doc);
    for (int i = 0; i < 5000; ++i)
        doc.append_text(doc.create(NodeKind::Paragraph, root), "words " + std::to_string(i));
    return doc;
}

struct Case {
    const char* name;
    std::function<void(Document&)> change;
    bool same;
};

TEST(SameTree, TellsAChangedTreeFromOneWhoseChangesCameToNothing)
{
    constexpr NodeId kLast = 5001;
    const Case cases[] = {
        {"nothing", [](Document&) {}, true},
        {"text changed and changed back",
         [](Document& doc) {
             doc.edit(kLast).spans[0].text = "other";
             doc.edit(kLast).spans[0].text = "words 4999";
         },
         true},
        {"text changed", [](Document& doc) { doc.edit(3000).spans[0].text += "x"; }, false},
        {"a fold", [](Document& doc) { doc.edit(2).expanded = false; }, false},
        {"the title", [](Document& doc) { doc.meta.title = "new"; }, false},
        {"a new paragraph", [](Document& doc) { doc.create(NodeKind::Paragraph, doc.root); }, false},
        {"a new paragraph taken out again",
         [](Document& doc) { doc.detach(doc.create(NodeKind::Paragraph, doc.root)); }, true},
        {"a paragraph taken out", [](Document& doc) { doc.detach(40); }, false},
        {"a paragraph taken out and put back",
         [](Document& doc) {
             doc.detach(40);
             doc.insert_child(doc.root, 38, 40);
         },
         true},
        {"a paragraph moved",
         [](Document& doc) {
             doc.detach(40);
             doc.add_child(doc.root, 40);
         },
         false},
        {"a changed node outside the tree",
         [](Document& doc) {
             const NodeId loose = doc.create(NodeKind::Paragraph, doc.root);
             doc.detach(loose);
             doc.append_text(loose, "loose");
         },
         true},
        {"a child its parent lost track of",
         [](Document& doc) {
             const NodeId item = doc.create(NodeKind::Paragraph, doc.root);
             doc.edit(item).parent = kNoNode;
         },
         false},
    };
    const Document read = long_document();
    for (const Case& c : cases) {
        Document changed = read;
        c.change(changed);
        EXPECT_EQ(same_tree(changed, read), c.same) << c.name;
        EXPECT_EQ(same_tree(read, changed), c.same) << c.name;
    }
}

/// A run of a seeded kind: short and long texts, emphasis, code, links, pictures and formulas.
InlineSpan random_run(std::mt19937& random)
{
    const std::string n = std::to_string(random() % 1000);
    switch (random() % 6) {
    case 0: return {.text = "word " + n};
    case 1: return {.text = std::string(100 + random() % 200, 'a') + n};
    case 2: return {.kind = InlineKind::Em, .marks = 1, .text = "em " + n};
    case 3: return {.kind = InlineKind::Code, .text = "code" + n};
    case 4: return {.kind = InlineKind::Link, .text = "link", .attributes = SpanAttributes{.href = "u" + n}};
    default: return {.kind = InlineKind::Math, .text = "x_{" + n + "}"};
    }
}

/// The node with the text of every run left out.
Node without_text(NodeView node)
{
    Node bare(node);
    for (std::size_t span = 0; span < bare.spans.size(); ++span)
        bare.spans[span].text = {};
    return bare;
}

// A block of thousands of runs of every kind, changed by one to three seeded edits anywhere in it, or by
// edits that come to nothing: a run put in, taken out, given other text, another kind, mark, size or
// address, or made afresh with the same contents. The tree is told the same exactly when the block compares
// equal run by run, the block told changed in its text alone exactly when it compares equal with its text
// left out, and the runs told alike by their bytes from either end are alike.
TEST(SameTree, TellsABlockOfManyRunsFromItsCopyAfterEditsAnywhere)
{
    std::mt19937 random(7);
    Document read;
    read.create(NodeKind::Doc);
    const NodeId block = read.create(NodeKind::Paragraph, read.root);
    for (int run = 0; run < 5000; ++run)
        read.append_span(block, random_run(random));
    for (int step = 0; step < 300; ++step) {
        Document changed = read;
        InlineSpans& spans = changed.edit(block).spans;
        for (std::size_t edits = 1 + random() % 3; edits > 0; --edits) {
            const std::size_t at = random() % spans.size();
            switch (random() % 8) {
            case 0: spans.insert(spans.begin() + static_cast<std::ptrdiff_t>(at), random_run(random)); break;
            case 1: spans.erase(spans.begin() + static_cast<std::ptrdiff_t>(at)); break;
            case 2:
            case 3: spans[at].text = spans[at].text.str() + (random() % 2 == 0 ? "x" : ""); break;
            case 4: spans[at].marks = static_cast<Marks>(random() % 3); break;
            case 5: spans[at].set_href(random() % 2 == 0 ? SharedString("u") : spans[at].href()); break;
            case 6: spans[at].width = static_cast<std::uint16_t>(random() % 2); break;
            default: spans[at] = InlineSpan{spans[at]}; break;
            }
        }
        const NodeView now = changed.get(block);
        const NodeView then = read.get(block);
        EXPECT_EQ(same_tree(changed, read), now == then) << "step " << step;
        EXPECT_EQ(same_tree(read, changed), now == then) << "step " << step;
        const std::optional<std::vector<NodeId>> text_changed = text_changes(changed, read, 16);
        EXPECT_EQ(text_changed.has_value(), without_text(now) == without_text(then)) << "step " << step;
        if (text_changed) {
            EXPECT_EQ(*text_changed, std::vector<NodeId>{block}) << "step " << step;
        }
        const InlineSpansView a = now.spans;
        const InlineSpansView b = then.spans;
        const std::size_t start = identical_runs_at_start(a, b);
        const std::size_t end = identical_runs_at_end(a, b);
        ASSERT_LE(std::max(start, end), std::min(a.size(), b.size()));
        EXPECT_TRUE(std::equal(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(start), b.begin()));
        EXPECT_TRUE(std::equal(a.end() - static_cast<std::ptrdiff_t>(end), a.end(),
                               b.end() - static_cast<std::ptrdiff_t>(end)));
        // A copied block is told alike whole by its bytes.
        if (step % 50 == 0) {
            EXPECT_EQ(identical_runs_at_start(b, b), b.size());
        }
    }
}

TEST(SameTree, ComparesDocumentsThatShareNothing)
{
    Document other = long_document();
    EXPECT_TRUE(same_tree(other, long_document()));
    other.edit(4000).level = 2;
    EXPECT_FALSE(same_tree(other, long_document()));
}

}  // namespace
}  // namespace quorvel
