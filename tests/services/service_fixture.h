#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "document/document.h"
#include "document/tree_walk.h"
#include "foundation/json.h"
#include "foundation/text.h"
#include "services/common/service_bar.h"
#include "services/forums/forum_ref.h"
#include "support/document_outline.h"

namespace quorvel::test {

/// A row of a table of addresses.
struct Mapping {
    std::string_view from;
    std::string_view to;
};

/// A hand-written response. One that does not parse fails the test.
inline Json json(std::string_view text)
{
    const auto value = json_parse(text);
    EXPECT_TRUE(value) << text;
    return value.value_or(Json{});
}

/// A ref that a test writes. One that does not parse fails the test.
inline ForumRef forum_ref(std::string_view text)
{
    const auto ref = parse_forum_ref(text);
    EXPECT_TRUE(ref) << text;
    return ref.value_or(ForumRef{});
}

/// Answers of the wrong shape, which no adapter may stumble over.
inline std::vector<Json> misshapen_answers()
{
    return {json("null"),
            json("7"),
            json("[]"),
            json("{}"),
            json(R"([null, 1e300, "x", [[]]])"),
            json(R"({"data": [1, {}], "items": [[], null], "comments": "x", "posts": {"a": 1}})")};
}

/// The kinds and texts of a page, with the targets of its links and the labels of its blocks.
inline std::string page_outline(const Document& doc)
{
    return document_outline(doc, Attributes::only("href label alt"));
}

/// The targets of the links of a page, in order.
inline std::vector<std::string> link_targets(const Document& doc)
{
    std::vector<std::string> targets;
    for (const NodeView node : TreeWalk(doc, doc.root)) {
        for (const InlineSpan& span : node.spans) {
            if (span.kind == InlineKind::Link)
                targets.push_back(span.href().str());
        }
    }
    return targets;
}

/// "label<parent author" for each message.
inline std::vector<std::string> messages(const Document& doc)
{
    std::vector<std::string> found;
    for (const NodeView node : TreeWalk(doc, doc.root)) {
        if (node.kind == NodeKind::Message)
            found.push_back(concat({node.label(), "<", node.alt(), " ", node.src()}));
    }
    return found;
}

/// "Row label: Link *Current | …".
inline std::string rows_outline(const std::vector<ServiceRow>& rows)
{
    std::string outline;
    for (const ServiceRow& row : rows) {
        std::string line = row.label.empty() ? "" : row.label + ":";
        for (const ServiceLink& link : row.links)
            append_separated(line, " ", (link.current ? "*" : "") + link.label);
        append_separated(outline, " | ", line);
    }
    return outline;
}

}  // namespace quorvel::test
