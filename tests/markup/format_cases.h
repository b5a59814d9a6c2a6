#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "document/document.h"
#include "document/tree_walk.h"
#include "support/document_outline.h"

namespace quorvel {

using Reader = Document (*)(std::string_view);

/// A text and the outline of the document that it reads as.
struct ReadCase {
    std::string_view text;
    std::string_view outline;
};

inline void expect_reads(Reader read, std::initializer_list<ReadCase> cases)
{
    for (const auto& [text, outline] : cases)
        EXPECT_EQ(document_outline(read(text)), outline) << text;
}

inline std::string repeated(std::string_view text, std::size_t count)
{
    std::string result;
    for (std::size_t i = 0; i < count; ++i)
        result += text;
    return result;
}

inline std::size_t tree_depth(const Document& doc)
{
    std::size_t depth = 0;
    TreeWalk walk(doc, doc.root);
    for (auto node = walk.begin(); node != walk.end(); ++node)
        depth = std::max(depth, walk.depth());
    return depth;
}

/// Builds a small document for a writer: `add` makes a block with a text, under the root or a parent.
struct Draft {
    Draft() { doc.create(NodeKind::Doc); }

    Node& add(NodeKind kind, std::string_view text = {}, NodeId parent = kNoNode)
    {
        const NodeId id = doc.create(kind, parent == kNoNode ? doc.root : parent);
        if (!text.empty())
            doc.append_text(id, text);
        return doc.edit(id);
    }

    Document doc;
};

}  // namespace quorvel
