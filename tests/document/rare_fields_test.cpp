#include <cstddef>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "document/document.h"
#include "document/node.h"

namespace quorvel {
namespace {

/// What a node's and its run's attributes hold, as plain records of every field.
struct Held {
    NodeAttributes node;
    SpanAttributes span;

    bool operator==(const Held&) const = default;
};

/// Every field of the node and its first run through its own accessor, beside the whole records.
void expect_reads(NodeView node, const Held& held, std::size_t step)
{
    const NodeAttributes& a = held.node;
    EXPECT_EQ(node.attributes.get(), a) << "step " << step;
    EXPECT_EQ(node.colspan(), a.colspan);
    EXPECT_EQ(node.rowspan(), a.rowspan);
    EXPECT_EQ(node.scale(), a.scale);
    EXPECT_EQ(node.width(), a.width);
    EXPECT_EQ(node.height(), a.height);
    const std::pair<const SharedString&, const SharedString&> texts[] = {
        {node.alt(), a.alt},         {node.src(), a.src},
        {node.summary(), a.summary}, {node.float_side(), a.float_side},
        {node.align(), a.align},     {node.valign(), a.valign},
        {node.cols(), a.cols},       {node.frame(), a.frame},
        {node.rules(), a.rules},     {node.label(), a.label},
        {node.tags(), a.tags},       {node.style(), a.style},
    };
    for (const auto& [read, expected] : texts)
        ASSERT_EQ(read.view(), expected.view()) << "step " << step;

    const InlineSpan& span = node.spans.front();
    const SpanAttributes& s = held.span;
    EXPECT_EQ(span.attributes.get(), s) << "step " << step;
    EXPECT_EQ(span.href(), s.href.view());
    EXPECT_EQ(span.rel(), s.rel.view());
    EXPECT_EQ(span.datetime(), s.datetime.view());
    EXPECT_EQ(span.src(), s.src.view());
    EXPECT_EQ(span.alt(), s.alt.view());
    EXPECT_EQ(span.target(), s.target);

    // What is kept is what a record made afresh from the same fields keeps.
    EXPECT_EQ(node.attributes, RareFields<NodeAttributes>(a));
    EXPECT_EQ(node.attributes.allocated_bytes(), RareFields<NodeAttributes>(a).allocated_bytes());
    EXPECT_EQ(span.attributes, RareFields<SpanAttributes>(s));
}

/// A value for one field, often the default, so that fields come and go.
std::string text_value(std::mt19937& random)
{
    const std::size_t n = random() % 6;
    return n < 2 ? std::string() : std::string(n * (random() % 9), static_cast<char>('a' + random() % 26));
}

void write_random_field(Node& node, Held& held, std::mt19937& random)
{
    const int number = static_cast<int>(random() % 5) - 1;
    InlineSpan& span = node.spans.front();
    switch (random() % 22) {
    case 0: node.set_colspan(number), held.node.colspan = number; break;
    case 1: node.set_rowspan(number), held.node.rowspan = number; break;
    case 2: node.set_scale(number * 0.5f), held.node.scale = number * 0.5f; break;
    case 3: node.set_width(number), held.node.width = number; break;
    case 4: node.set_height(number), held.node.height = number; break;
    case 5:
        span.set_target(static_cast<NodeId>(number + 1)), held.span.target = static_cast<NodeId>(number + 1);
        break;
    case 6: {
        NodeAttributes whole = held.node;
        whole.label = text_value(random);
        node.attributes.set(whole);
        held.node = whole;
        break;
    }
    default: {
        const std::string value = text_value(random);
        SharedString NodeAttributes::*const node_texts[] = {
            &NodeAttributes::alt,        &NodeAttributes::src,   &NodeAttributes::summary,
            &NodeAttributes::float_side, &NodeAttributes::align, &NodeAttributes::valign,
            &NodeAttributes::cols,       &NodeAttributes::frame, &NodeAttributes::rules,
            &NodeAttributes::label,      &NodeAttributes::tags,  &NodeAttributes::style,
        };
        SharedString SpanAttributes::*const span_texts[] = {&SpanAttributes::href, &SpanAttributes::rel,
                                                            &SpanAttributes::datetime, &SpanAttributes::src,
                                                            &SpanAttributes::alt};
        const std::size_t field = random() % (std::size(node_texts) + std::size(span_texts));
        if (field < std::size(node_texts)) {
            node.attributes.set(node_texts[field], value);
            held.node.*node_texts[field] = value;
        } else {
            span.attributes.set(span_texts[field - std::size(node_texts)], value);
            held.span.*span_texts[field - std::size(node_texts)] = value;
        }
    }
    }
}

TEST(RareFields, ReadBackEveryFieldThroughWritesCopiesUndoAndRedo)
{
    // Nodes of a document are written, snapshotted as undo does, taken back and forward again: each state
    // reads what a plain record of every field written the same way holds.
    for (std::uint32_t seed = 0; seed < 20; ++seed) {
        std::mt19937 random(seed);
        Document doc;
        const NodeId root = doc.create(NodeKind::Doc);
        std::vector<NodeId> ids;
        for (int i = 0; i < 40; ++i) {
            ids.push_back(doc.create(static_cast<NodeKind>(1 + i % (kNodeKindCount - 1)), root));
            doc.append_text(ids.back(), "run " + std::to_string(i));
        }
        std::vector<Held> held(ids.size());
        std::vector<std::pair<Document, std::vector<Held>>> undo;
        std::vector<std::pair<Document, std::vector<Held>>> redo;
        for (std::size_t step = 0; step < 600; ++step) {
            const std::size_t pick = random() % ids.size();
            switch (random() % 8) {
            case 0:
                if (!undo.empty()) {
                    redo.emplace_back(doc, held);
                    std::tie(doc, held) = std::move(undo.back());
                    undo.pop_back();
                }
                break;
            case 1:
                if (!redo.empty()) {
                    undo.emplace_back(doc, held);
                    std::tie(doc, held) = std::move(redo.back());
                    redo.pop_back();
                }
                break;
            default:
                undo.emplace_back(doc, held);
                redo.clear();
                write_random_field(doc.edit(ids[pick]), held[pick], random);
            }
            for (std::size_t i = 0; i < ids.size(); ++i)
                expect_reads(doc.get(ids[i]), held[i], step);
            if (::testing::Test::HasFailure())
                FAIL() << "seed " << seed << " step " << step;
        }
        // Every state kept for undo still reads as it was when it was kept.
        for (const auto& [kept_doc, kept_held] : undo)
            for (std::size_t i = 0; i < ids.size(); ++i)
                expect_reads(kept_doc.get(ids[i]), kept_held[i], 0);
    }
}

TEST(RareFields, KeepOnlyTheFieldsNotAtTheirDefaults)
{
    const std::pair<NodeAttributes, std::size_t> cases[] = {
        {{}, 0},
        // A text set alone is the record's own word, be it held in its word or in a block of its own.
        {{.src = "a.png"}, 0},
        {{.src = "an address longer than a word.png"}, 0},
        {{.label = "n1"}, 0},
        {{.style = "wide"}, 0},
        {{.rules = "groups"}, 0},
        // A field too far down the record for a block's spare bits to tell it.
        {{.label = "a long label"}, 8 + sizeof(SharedString)},
        {{.alt = "p", .src = "a.png"}, 8 + 2 * sizeof(SharedString)},
        {{.colspan = 2}, 8 + 8},
        {{.colspan = 2, .rowspan = 3, .src = "x"}, 8 + 8 + sizeof(SharedString)},
        {{.colspan = 2, .rowspan = 3, .scale = 2, .src = "x"}, 8 + 16 + sizeof(SharedString)},
    };
    for (const auto& [fields, bytes] : cases) {
        const RareFields<NodeAttributes> kept(fields);
        EXPECT_EQ(kept.allocated_bytes(), bytes) << fields.src;
        EXPECT_EQ(kept.get(), fields);
    }
}

}  // namespace
}  // namespace quorvel
