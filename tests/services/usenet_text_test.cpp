/*
 * Feeds small hand-written header values and articles to the mail text helpers and the article
 * parser, and checks the exact UTF-8 text, ids and lists that come back. The first tests take
 * single strings: encoded words, transfer encodings, names, subjects and message ids. The article
 * tests then pass whole raw texts to parse_nntp_article, where decoding, unfolding and the choice
 * of a part have to work together. Tables of input and expected output drive most checks, and the
 * failing input is printed with the mismatch.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "services/service_fixture.h"
#include "services/usenet/mail_text.h"
#include "services/usenet/nntp_article.h"

namespace quorvel {
namespace {

using namespace test;
using testing::ElementsAre;

// The expected values of the encoded words and quoted-printable texts are those of an independent decoder
// of RFC 2047 and RFC 2045.
TEST(UsenetText, DecodesEncodedWordsAsTheStandardDoes)
{
    // White space between two encoded words vanishes, so the folded pair gives "ab", while the
    // blank between plain text and an encoded word stays, as in "x y".
    const Mapping cases[] = {
        {"=?utf-8?q?a_b?=", "a b"},
        {"=?UTF-8?B?w6lsw6h2ZQ==?=", "\xC3\xA9l\xC3\xA8ve"},
        {"x =?utf-8?q?y?=", "x y"},
        {"=?utf-8?q?a?=\r\n\t=?utf-8?q?b?=", "ab"},
        {"=?iso-8859-1?q?caf=E9?=", "caf\xC3\xA9"},
        {"=?utf-8?Q?=E2=82=AC_100?= ok", "\xE2\x82\xAC 100 ok"},
        {"=?utf-8?b?SGVsbG8gV29ybGQ=?= and =?utf-8?q?more?=", "Hello World and more"},
        {"Plain text", "Plain text"},
    };
    for (const auto& [value, decoded] : cases)
        EXPECT_EQ(decode_mime_header(value), decoded) << value;
}

TEST(UsenetText, KeepsWhatIsNoWholeEncodedWord)
{
    // A malformed word comes back as it was written. In the third case the first "=?" is kept as
    // text and the scan still finds the whole word behind it. A language suffix such as "*en" is
    // dropped from the charset, and a raw E9 byte outside a word still becomes valid UTF-8.
    const Mapping cases[] = {
        {"=?utf-8?qq?x?=", "=?utf-8?qq?x?="},
        {"a =?utf-8?q?unclosed", "a =?utf-8?q?unclosed"},
        {"=?=?utf-8?q?x?=", "=?x"},
        {"=?utf-8*en?q?x?=", "x"},
        {"caf\xE9 =?x?q?y?=", "caf\xC3\xA9 y"},
    };
    for (const auto& [value, decoded] : cases)
        EXPECT_EQ(decode_mime_header(value), decoded) << value;
}

TEST(UsenetText, UndoesTransferEncodings)
{
    // A soft break may carry blanks between "=" and the line end, and a lone "=" at the end of a
    // body disappears. "=%" is no hex pair and stays, and in a body the underscore is an ordinary
    // letter.
    const Mapping quoted[] = {
        {"a=\nb", "ab"}, {"a=  \nb", "ab"}, {"a=\r\nb", "ab"}, {"50=%", "50=%"},
        {"x=", "x"},     {"x= ", "x"},      {"=3d=3D", "=="},  {"a_b", "a_b"},
    };
    for (const auto& [text, decoded] : quoted)
        EXPECT_EQ(qp_decode(text, QuotedPrintable::Body), decoded) << text;
    // Header mode differs twice from body mode: "_" means a blank, so a real underscore has to
    // come as =5F, and a final "=" is kept.
    EXPECT_EQ(qp_decode("a_b=5F=", QuotedPrintable::Header), "a b_=");
    EXPECT_EQ(decode_transfer("QU\nJD\n==", "Base64"), "ABC");
    // The URL alphabet counts as base64 too: "-" and "_" stand for "+" and "/".
    EXPECT_EQ(decode_transfer("-_-_", "base64"), decode_transfer("+/+/", "base64"));
    EXPECT_EQ(decode_transfer("=41", "QUOTED-PRINTABLE"), "A");
    // The name of the encoding is matched without regard to case but not trimmed, so the leading
    // blank makes it unknown and the text passes through undecoded.
    EXPECT_EQ(decode_transfer("=41", " quoted-printable"), "=41");
    EXPECT_EQ(charset_to_utf8("\xE9t\xE9", "ISO-8859-2"), "\xC3\xA9t\xC3\xA9");
    // Bytes that already form valid UTF-8 win over the declared charset.
    EXPECT_EQ(charset_to_utf8("\xC3\xA9", "koi8-r"), "\xC3\xA9");
    // 0x80 is the euro sign in windows-1252 and a control character in ISO-8859-1, so this pins
    // the fallback for an unknown charset.
    EXPECT_EQ(charset_to_utf8("\x80", "unknown-charset"), "\xE2\x82\xAC");
}

TEST(UsenetText, ReadsNamesSubjectsAndIds)
{
    const Mapping names[] = {
        {"\"Doe, Jane\" <jane@x.org>", "Doe, Jane"},
        {"jane@x.org (Jane Doe)", "Jane Doe"},
        {"<jane@x.org>", "jane@x.org"},
        {"\"\" <jane@x.org>", "jane@x.org"},
        {"  jane@x.org ", "jane@x.org"},
        {"x () y", "x () y"},
    };
    for (const auto& [from, name] : names)
        EXPECT_EQ(mail_display_name(from), name) << from;

    // Prefixes are stripped repeatedly, with counters such as [2] or ^3 and in several languages.
    // "Reply" has no colon, and "[too long]" does not pass as a counter, so both subjects stay
    // whole.
    const Mapping subjects[] = {
        {"Re: AW: Re[2]: Hello", "Hello"},
        {"Fwd: Re: x", "x"},
        {"Reply", "Reply"},
        {"RE:", ""},
        {"re^3: SV: Antw: y", "y"},
        {"Re[too long]: z", "Re[too long]: z"},
    };
    for (const auto& [subject, stripped] : subjects)
        EXPECT_EQ(strip_reply_prefix(subject), stripped) << subject;

    EXPECT_EQ(strip_brackets("  <a1>  "), "a1");
    EXPECT_EQ(strip_brackets("<"), "<");
    // Blanks are trimmed but a line break is not, so here the bracket is not the first character
    // and nothing is removed.
    EXPECT_EQ(strip_brackets("\n<a1>"), "\n<a1>");
    EXPECT_THAT(parse_message_ids("<a1> <> <b c> <d"), ElementsAre("a1"));
    // The first id runs from the first "<" to the first ">", giving "x <y". It holds a blank and
    // is dropped whole, so "y" is not picked out of it.
    EXPECT_THAT(parse_message_ids("<x <y> <z>"), ElementsAre("z"));
}

TEST(UsenetArticle, ReadsHeadersAndFoldedValues)
{
    const NntpArticle article = parse_nntp_article(
        "Subject: =?utf-8?q?Caf=C3=A9?=\r\n\tau lait\r\nFrom: \"Ada\" <ada@x.org>\r\nSubject : not this\r\n"
        "Date: Mon, 14 Dec 2026 10:00:00 +0000\r\nMessage-ID:  <m1@x> \r\nReferences: none here\r\n"
        "In-Reply-To: <p1@x> <p2@x>\r\nNewsgroups:  a.b , ,c.d\r\nXref: srv a.b:5\r\nno colon line\r\n"
        "\r\nBody\rline\r\n");
    EXPECT_EQ(article.subject, "Caf\xC3\xA9 au lait");
    EXPECT_EQ(article.from, "\"Ada\" <ada@x.org>");
    EXPECT_EQ(article.header("subject "), "not this");
    EXPECT_EQ(article.header("MESSAGE-id"), "<m1@x>");
    EXPECT_EQ(article.message_id, "m1@x");
    // References holds no id, so In-Reply-To steps in, and just its first id is taken.
    EXPECT_THAT(article.references, ElementsAre("p1@x"));
    EXPECT_THAT(article.newsgroups, ElementsAre("a.b", "c.d"));
    EXPECT_EQ(article.xref, "srv a.b:5");
    EXPECT_EQ(article.body, "Bodyline\n");
    // "Subject : not this" counts as a field of its own because its name keeps the blank, while
    // the line without a colon is no field.
    EXPECT_EQ(article.headers.size(), 9u);

    EXPECT_TRUE(parse_nntp_article("Subject: x").body.empty());
    // The empty first line ends the headers at once, so the indented line is body text and not a
    // folded value.
    EXPECT_EQ(parse_nntp_article("\n caf\xE9\n").body, " caf\xC3\xA9\n");
    EXPECT_EQ(parse_nntp_article("\n caf\xE9\n").headers.size(), 0u);
}

TEST(UsenetArticle, ChoosesOneTextPartAndListsTheRest)
{
    const std::string mixed =
        "MIME-Version: 1.0\nContent-Type: multipart/mixed; boundary=\"outer\"\n\npreamble\n--outer\n"
        "Content-Type: multipart/alternative; boundary=inner\n\n--inner\nContent-Type: text/plain; "
        "charset=utf-8;"
        " format=Flowed\nContent-Transfer-Encoding: quoted-printable\n\nsoft =\nline\n--inner\n"
        "Content-Type: text/html\n\n<p>html</p>\n--inner--\n--outer\nContent-Type: image/png\n"
        "Content-Disposition: attachment; filename=\"=?utf-8?q?B=C3=A9.png?=\"\n\nPNG\n--outer\n"
        "Content-Type: image/png\n\nPNG\n--outer\nContent-Type: text/plain\nContent-Disposition: "
        "attachment\n\n"
        "notes\n--outer\nContent-Type: text/plain\n\nsecond text\n--outer--\nepilogue\n";
    const NntpArticle article = parse_nntp_article(mixed);
    // The first plain text part becomes the body, and the line break before the next delimiter is
    // not part of it. The HTML alternative is neither shown nor listed. The text marked as an
    // attachment and the later "second text" go to the list, by type since they have no file name.
    EXPECT_EQ(article.body, "soft line");
    EXPECT_TRUE(article.flowed);
    EXPECT_FALSE(article.html);
    EXPECT_THAT(article.attachments,
                ElementsAre("B\xC3\xA9.png (image/png)", "image/png", "text/plain", "text/plain"));

    const NntpArticle html =
        parse_nntp_article("Content-Type: multipart/alternative; boundary=b\n\n--b\nContent-Type: "
                           "text/html\n\n<b>x</b>\n--b--\n");
    EXPECT_EQ(html.body, "<b>x</b>");
    EXPECT_TRUE(html.html);
    EXPECT_TRUE(html.attachments.empty());

    // Without a boundary parameter there is nothing to split at, so neither a body nor an
    // attachment comes out.
    const NntpArticle unbounded = parse_nntp_article("Content-Type: multipart/mixed\n\n--x\n\nbody\n");
    EXPECT_TRUE(unbounded.body.empty() && unbounded.attachments.empty());
}

TEST(UsenetArticle, OpensPartsOnlySoDeep)
{
    // Each part announces the boundary of the next, nine multiparts inside the outer one. The
    // single expected entry is the level that is listed by its type instead of being opened.
    std::string text = "Content-Type: multipart/mixed; boundary=b0\n\n";
    for (int level = 0; level < 9; ++level) {
        const std::string boundary = "b" + std::to_string(level);
        text += concat({"--", boundary, "\nContent-Type: multipart/mixed; boundary=b",
                        std::to_string(level + 1), "\n\n"});
    }
    const NntpArticle article = parse_nntp_article(text);
    EXPECT_THAT(article.attachments, ElementsAre("multipart/mixed"));
}

TEST(UsenetArticle, ReadsParametersOfAHeader)
{
    // The name must match whole, so "xcharset" and "filename*" do not answer for "charset" and
    // "filename". A blank before "=" is accepted but a tab is not, and an unclosed quote runs to
    // the end of the value.
    const struct {
        std::string_view value;
        std::string_view name;
        std::string_view found;
    } cases[] = {
        {"text/plain; charset=UTF-8", "charset", "UTF-8"},
        {"text/plain;charset = \"Big 5\"; x=1", "charset", "Big 5"},
        {"text/plain; xcharset=a; charset=b", "charset", "b"},
        {"text/plain; charset\t=a", "charset", ""},
        {"attachment; filename*=utf-8''x", "filename", ""},
        {"a; name=\"unclosed", "name", "unclosed"},
    };
    for (const auto& [value, name, found] : cases)
        EXPECT_EQ(mime_param(value, name), found) << value;
}

}  // namespace
}  // namespace quorvel
