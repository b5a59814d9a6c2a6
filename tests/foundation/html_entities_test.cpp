/*
 * Checks the decoding of HTML character references and the escaping of text and attributes.
 */
#include <utility>

#include <gtest/gtest.h>

#include "foundation/html_entities.h"

namespace quorvel {
namespace {

TEST(HtmlEntities, DecodesNamesAndNumbers)
{
    // Decoding makes one pass: the & from &amp; does not start a new reference. Number 150 is read
    // as Windows-1252, giving a dash.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"a &amp;lt; b", "a &lt; b"},       {"&&lt;", "&<"},
        {"&nbsp;&copy;&yuml;", "\u00A0©ÿ"}, {"&alpha;&sigmaf;&omega;", "αςω"},
        {"&ZeroWidthSpace;", "\u200B"},     {"&#169;&#xA9;&#XA9;&#x +0xa9;", "©©©©"},
        {"&#150;&#x1F600;&#10;", "–😀\n"},   {"&#65abc;", "A"},
        {"&#00000000000065;", "A"},
    };
    for (const auto& [html, text] : cases)
        EXPECT_EQ(html_decode_entities(html), text) << html;
}

TEST(HtmlEntities, ReplacesNumbersThatAreNoCharacter)
{
    // 0x100000041 would wrap to 0x41, the letter A, in 32 bits; it must count as out of range
    // instead.
    for (std::string_view html :
         {"&#0;", "&#xD800;", "&#x110000;", "&#x100000041;", "&#x;", "&#a;", "&#-65;"})
        EXPECT_EQ(html_decode_entities(html), "\uFFFD") << html;
}

TEST(HtmlEntities, LeavesWhatItDoesNotKnow)
{
    // Names need their exact case and a semicolon. The last number has one zero more than the
    // longest decoded above.
    for (std::string_view html : {"&AMP;", "&Alpha;", "&copy 2024", "&#;", "&;", "a&", "&#000000000000065;"})
        EXPECT_EQ(html_decode_entities(html), html);
}

TEST(HtmlEntities, EscapesQuotesInAttributesOnly)
{
    EXPECT_EQ(escape_html_text("<a&'\">"), "&lt;a&amp;'\"&gt;");
    EXPECT_EQ(escape_html_attribute("<a&'\">"), "&lt;a&amp;&#39;&quot;&gt;");
}

}  // namespace
}  // namespace quorvel
