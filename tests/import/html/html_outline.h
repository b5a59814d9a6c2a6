/*
 * Lets a test state an import as a pair of strings, the HTML and the outline it should give. Each
 * case gets a fresh document, so none sees another's nodes.
 */
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "import/html/fragment_import.h"
#include "support/document_outline.h"

namespace quorvel::test {

inline Document imported(std::string_view html, const HtmlOptions& options = {})
{
    Document doc;
    html_append_blocks(doc, doc.create(NodeKind::Doc), html, options);
    return doc;
}

/// A fragment, and the outline of what it becomes.
struct Import {
    std::string_view html;
    std::string_view outline;
};

inline void expect_imports(const HtmlOptions& options, std::initializer_list<Import> cases)
{
    // EXPECT_EQ does not stop at a mismatch, so the later cases still run.
    for (const auto& [html, outline] : cases)
        EXPECT_EQ(document_outline(imported(html, options)), outline) << html;
}

}  // namespace quorvel::test
