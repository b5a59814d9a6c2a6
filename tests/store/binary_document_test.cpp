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
        doc.edit(last) = {last,
                          middle,
                          {},
                          {},
                          NodeKind::Value,
                          false,
                          -1,
                          NodeAttributes{kLeast, kMost, 0.25f, 300, -300, "alt", "src", "summary", "left",
                                         "align", "valign", "cols", "label", "tags", "style"}};
        doc.append_span(last, {InlineKind::Math, InlineRole::Metadata, 0xFF, true, 65535, 2, "\0\xFF"s,
                               SpanAttributes{"href", "rel", "date", "src", "alt", kIdBound - 1}});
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

/// Seven bits a byte, the least significant first, as the form keeps its wider numbers.
std::string leb128(std::uint64_t value)
{
    std::string bytes;
    for (; value > 0x7F; value >>= 7)
        bytes += static_cast<char>((value & 0x7F) | 0x80);
    return bytes + static_cast<char>(value);
}

/// The numbers of a root and the paragraph below it, which holds one run with a target.
struct TwoNodes {
    std::uint64_t root = 1;
    std::uint64_t child_listed = 2;
    std::uint64_t child_id = 2;
    std::uint64_t child_parent = 1;
    std::uint64_t target = 0;

    std::string bytes() const
    {
        const std::string rest_of_node = "\0\2\2\0\0\1\0\0\0\0\0\0\0\x80\x3F\0\0\0\0\0"s;
        const std::string span = "\0\0\0\1t\0\0\0"s + leb128(target) + "\0\0\0\0\0"s;
        return kNoMeta + leb128(root) + "\3\2"s +
               // The root, a Doc of no parent, listing the paragraph and holding no run.
               "\1\0\0\1"s + leb128(child_listed) + "\0"s + rest_of_node +
               // The paragraph, of one run.
               leb128(child_id) + "\5"s + leb128(child_parent) + "\0\1"s + span + rest_of_node;
    }
};

TEST(BinaryDocumentIds, ReadsNoIdPastWhatAnIdHoldsAsAnother)
{
    constexpr std::uint64_t kPast = std::uint64_t{1} << 32;
    ASSERT_TRUE(decode_document(TwoNodes{}.bytes()));
    EXPECT_EQ(decode_document(TwoNodes{.target = 1}.bytes())->get(2).spans.front().target(), 1);

    // Each would name a node of the document if only its low 32 bits were read.
    const std::pair<const char*, TwoNodes> wrapped[] = {
        {"root", {.root = kPast + 1}},
        {"child", {.child_listed = kPast + 2}},
        {"id", {.child_id = kPast + 2}},
        {"parent", {.child_parent = kPast + 1}},
    };
    for (const auto& [name, numbers] : wrapped)
        EXPECT_FALSE(decode_document(numbers.bytes())) << name;

    // A target may name no node of the document, and one past what an id holds names none still.
    for (const std::uint64_t target : {kPast + 1, kPast * 2, ~std::uint64_t{0}}) {
        const std::optional<Document> decoded = decode_document(TwoNodes{.target = target}.bytes());
        ASSERT_TRUE(decoded) << target;
        const NodeId read = decoded->get(2).spans.front().target();
        EXPECT_EQ(read, kIdBound) << target;
        EXPECT_FALSE(decoded->has(read)) << target;
        EXPECT_EQ(decode_document(encode_document(*decoded))->get(2).spans.front().target(), kIdBound);
    }
}

}  // namespace
}  // namespace quorvel
