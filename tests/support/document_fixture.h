#pragma once

#include <string_view>

#include <gtest/gtest.h>

#include "document/document.h"

namespace quorvel {

/// A test that starts from a document with nothing but its root.
class DocumentFixture : public testing::Test {
protected:
    /// Appends a block to `parent`, with one plain span unless the text is empty.
    NodeId add(NodeId parent, NodeKind kind, std::string_view text = {})
    {
        const NodeId id = doc.create(kind, parent);
        if (!text.empty())
            doc.append_text(id, text);
        return id;
    }

    Document doc;
    const NodeId root = doc.create(NodeKind::Doc);
};

}  // namespace quorvel
