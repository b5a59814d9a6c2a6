#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <utility>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "document/span_text.h"
#include "store/binary_document.h"
#include "support/document_fixture.h"

namespace quorvel {
namespace {

using namespace std::string_literals;

const std::string kNoMeta = "QDOC\1\0\0\0\0"s;

class BinaryDocument : public DocumentFixture {
protected:
    BinaryDocument()
    {
        doc.meta = {"title", "en", "author", "front"};
        constexpr int kLeast = std::numeric_limits<int>::min();
        constexpr int kMost = std::numeric_limits<int>::max();
        doc.edit(last) = {NodeIdField{last},
                          NodeIdField{middle},
                          {},
                          {},
                          NodeKind::Value,
                          false,
                          -1,
                          NodeAttributes{kLeast, kMost, 0.25f, 300, -300, "alt", "src", "summary", "left",
                                         "align", "valign", "cols", "label", "tags", "style"}};
        doc.append_span(last, {InlineKind::Math, InlineRole::Metadata, 0xFF, true, 65535, 2, "\0\xFF"s,
                               SpanAttributes{"href", "rel", "date", "src", "alt", NodeId{1} << 63}});
    }

    bool survives(const std::function<void(Document&)>& damage) const
    {
        Document copy = doc;
        damage(copy);
        return decode_document(encode_document(copy)).has_value();
    }

    const NodeId middle = add(root, NodeKind::Section);
    const NodeId last = add(middle, NodeKind::Paragraph);
};

TEST_F(BinaryDocument, ReadsBackEveryField)
{
    const Document decoded = decode_document(encode_document(doc)).value();
    EXPECT_EQ(decoded.meta, doc.meta);
    EXPECT_EQ(decoded.root, root);
    EXPECT_TRUE(std::ranges::equal(decoded.nodes, doc.nodes));
}

TEST_F(BinaryDocument, HasAFixedByteForm)
{
    EXPECT_EQ(encode_document({}), kNoMeta + "\0\1\0"s);

    Document one;
    one.edit(one.create(NodeKind::Doc)).set_width(-1);
    one.append_span(
        one.root,
        {.kind = InlineKind::Link, .width = 300, .text = "t", .attributes = SpanAttributes{.href = "h"}});
    const std::string span = "\4\0\0\1t\1h\0\0\0\0\0\xAC\2\0\0"s;
    const std::string attributes = "\0\2\2\0\0\1\0\0\0\0\0\0\0\x80\x3F\1\0\0\0\0"s;
    EXPECT_EQ(encode_document(one), kNoMeta + "\1\2\1" + "\1\0\0\0\1"s + span + attributes);
}

TEST_F(BinaryDocument, ReadsBackALongTableAndWritesItAgainByteForByte)
{
    const NodeId table = add(root, NodeKind::Table);
    for (int row = 0; row < 3000; ++row) {
        const NodeId cells = add(table, NodeKind::Row);
        add(cells, NodeKind::Cell, std::to_string(row));
        add(cells, NodeKind::Cell);
        doc.append_text(add(cells, NodeKind::Cell, "a "), "b", InlineKind::Strong);
    }
    const std::string bytes = encode_document(doc);
    const Document decoded = decode_document(bytes).value();
    EXPECT_TRUE(std::ranges::equal(decoded.nodes, doc.nodes));
    EXPECT_EQ(encode_document(decoded), bytes);
}

TEST_F(BinaryDocument, ReadsBackAParagraphHeldInPiecesAndWritesItAgainByteForByte)
{
    std::string text;
    for (int word = 0; text.size() < 3 * SpanText::kInPieces; ++word)
        text += word % 3 == 0 ? "na\u00EFve " : word % 3 == 1 ? "\U0001D11E\u6F22 " : "word ";
    const NodeId paragraph = add(root, NodeKind::Paragraph, text);
    SpanText& held = doc.edit(paragraph).spans.front().text;
    held.insert(held.piece_start(2), "\u00E9");
    text.insert(held.piece_start(2), "\u00E9");
    ASSERT_TRUE(held.in_pieces());

    const std::string bytes = encode_document(doc);
    EXPECT_NE(bytes.find(text), std::string::npos);
    const Document decoded = decode_document(bytes).value();
    EXPECT_TRUE(std::ranges::equal(decoded.nodes, doc.nodes));
    EXPECT_EQ(decoded.get(paragraph).spans.front().text, text);
    EXPECT_EQ(encode_document(decoded), bytes);
}

TEST_F(BinaryDocument, ReadsNumbersOfUpToTenBytes)
{
    EXPECT_TRUE(decode_document(kNoMeta + "\x80\0"s + std::string(9, '\x80') + "\x7F\0"s));
    EXPECT_FALSE(decode_document(kNoMeta + "\0"s + std::string(10, '\x80') + "\0\0"s));
}

TEST_F(BinaryDocument, RefusesTruncatedAndPaddedBytesAndSurvivesDamagedOnes)
{
    const std::string bytes = encode_document(doc);
    EXPECT_FALSE(decode_document(bytes + '\0'));
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        EXPECT_FALSE(decode_document(bytes.substr(0, at))) << at;
        for (const char byte : {'\0', '\2', '\x7F', '\xFF'}) {
            std::string damaged = bytes;
            damaged[at] = byte;
            if (const auto decoded = decode_document(damaged)) {
                EXPECT_TRUE(decode_document(encode_document(*decoded))) << at;
            }
        }
    }
}

TEST_F(BinaryDocument, RefusesCountsThatTheBytesCannotHold)
{
    const std::string huge = "\x80\x80\x80\x08";
    const std::string filler(25, '\0');
    EXPECT_FALSE(decode_document(kNoMeta + "\0\1"s + huge));
    EXPECT_FALSE(decode_document(kNoMeta + "\0\1\1\1\0\0"s + huge + filler));
    EXPECT_FALSE(decode_document(kNoMeta + "\0\1\1\1\0\0\0"s + huge + filler));
}

TEST_F(BinaryDocument, RefusesValuesOutOfRangeAndLinksThatAreNoTree)
{
    const std::pair<const char*, std::function<void(Document&)>> damages[] = {
        {"root", [&](Document& d) { d.root = last + 1; }},
        {"id", [&](Document& d) { d.edit(last).id = last + 1; }},
        {"parent", [&](Document& d) { d.edit(last).parent = last + 1; }},
        {"child", [&](Document& d) { d.edit(last).children = {last + 1}; }},
        {"kind", [&](Document& d) { d.edit(last).kind = static_cast<NodeKind>(kNodeKindCount); }},
        {"span kind",
         [&](Document& d) { d.append_text(last, "", static_cast<InlineKind>(kInlineKindCount)); }},
        {"role", [&](Document& d) { d.append_text(last, "").role = static_cast<InlineRole>(2); }},
        {"child cycle", [&](Document& d) { d.edit(last).children = {middle}; }},
        {"parent cycle", [&](Document& d) { d.edit(root).parent = last; }},
        {"detached cycle", [&](Document& d) { d.edit(d.create(NodeKind::Quote)).children = {last + 1}; }},
        {"shared child",
         [&](Document& d) {
             d.edit(root).children = {middle, last};
         }},
    };
    for (const auto& [name, damage] : damages)
        EXPECT_FALSE(survives(damage)) << name;
    EXPECT_TRUE(survives([&](Document& d) { d.edit(d.create(NodeKind::Quote)).children = {last, kNoNode}; }));
    EXPECT_TRUE(survives([&](Document& d) { d.edit(last).id = root; }));
}

}  // namespace
}  // namespace quorvel
