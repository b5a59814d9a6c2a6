#include <string>

#include <gtest/gtest.h>

#include "foundation/charset.h"

namespace quorvel {
namespace {

TEST(Charset, TakesTheFirstDeclaration)
{
    const struct {
        std::string_view content_type, body, charset;
    } cases[] = {
        {"text/html; Charset=\"ISO-8859-1\"", "<meta charset=utf-8>", "iso-8859-1"},
        {"text/html; charset=", "<meta charset=utf-8>", ""},
        {"text/html", "<meta CHARSET= 'Windows-1252'>", "windows-1252"},
        {"", "<?xml version='1.0' encoding='UTF-8'?>", "utf-8"},
        {"", "<?xml version='1.0'?><a encoding=x>", ""},
        {"", "\uFEFF<?xml encoding='UTF-8'?>", ""},
    };
    for (const auto& [content_type, body, charset] : cases)
        EXPECT_EQ(detect_charset(content_type, body), charset) << content_type << body;
}

TEST(Charset, LooksOnlyAtTheStartOfABody)
{
    EXPECT_EQ(detect_charset("", std::string(4087, ' ') + "charset=x"), "x");
    EXPECT_EQ(detect_charset("", std::string(4096, ' ') + "charset=x"), "");
}

TEST(Charset, ConvertsOnlyLatinTextThatIsNotUtf8)
{
    const struct {
        std::string_view bytes, charset, text;
    } cases[] = {
        {"H\xE9", "latin1", "Hé"},    {"\x80\x81\x9F", "cp1252", "€\xC2\x81Ÿ"},
        {"\xE9", "utf-8", "é"},       {"\xE9", "", "é"},
        {"\xA4", "iso-8859-15", "¤"}, {"é", "windows-1252", "é"},
        {"H\xE9", "koi8-r", "H\xE9"},
    };
    for (const auto& [bytes, charset, text] : cases)
        EXPECT_EQ(to_utf8(std::string(bytes), charset), text) << charset;
}

TEST(Charset, ReadsOnlyTheStrayBytesOfUtf8AsLatinText)
{
    const struct {
        std::string_view bytes, charset, text;
        std::size_t stray;
    } cases[] = {
        // One bad byte leaves the other characters as they are, whatever the text claims of itself.
        {"Caf\xC3\xA9 \x96 na\xC3\xAFve", "", "Café – naïve", 1},
        {"Caf\xC3\xA9 \x96", "utf-8", "Café –", 1},
        // A sequence cut short, and an overlong form, are stray bytes too.
        {"\xE2\x82 \xC0\xAF \xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", "", "â‚ À¯ éééé", 4},
        // Text that mostly is not UTF-8 is a legacy charset, in which a pair may look like UTF-8 by chance.
        {"\xC3\xA9t\xE9 \xE0 \xE9", "", "Ã©té à é", 0},
        // Text declared Latin is read as Latin, as is all text declared so.
        {"Caf\xC3\xA9 \x96", "windows-1252", "CafÃ© –", 0},
    };
    for (const auto& [bytes, charset, text, stray] : cases) {
        EXPECT_EQ(to_utf8(std::string(bytes), charset), text) << bytes;
        EXPECT_EQ(stray_utf8_bytes(bytes, charset), stray) << bytes;
    }
    EXPECT_EQ(stray_utf8_bytes("Caf\xC3\xA9", ""), 0U);
}

TEST(Charset, ReadsTextThatAnotherProgramHandsOverByTheFormItIsIn)
{
    using enum HandedCharset;
    using namespace std::string_view_literals;
    const struct {
        std::string_view bytes;
        HandedCharset charset;
        std::string_view text;
    } cases[] = {
        {"caf\xE9 na\xEFve", Latin1, "café naïve"},
        // Latin-1 has no characters at 0x80 to 0x9F but the controls, and its bytes are never UTF-8.
        {"\x80\xC3\xA9", Latin1, "\xC2\x80Ã©"},
        {"caf\xE9 na\xEFve", Utf8, "café naïve"},
        {"\x80 caf\xC3\xA9 \x96 na\xC3\xAFve", Utf8, "€ café – naïve"},
        {"café", Utf8, "café"},
        // What follows a NUL is as much the text as what comes before it.
        {"one\0two\0"sv, Utf8, "onetwo"},
        {"\0caf\xE9"sv, Latin1, "café"},
        {"", Latin1, ""},
    };
    for (const auto& [bytes, charset, text] : cases)
        EXPECT_EQ(handed_text_to_utf8(bytes, charset), text) << bytes;
}

TEST(Charset, GivesLatin1WithAQuestionMarkForEachCharacterBeyondIt)
{
    const struct {
        std::string_view text, latin1;
    } cases[] = {
        {"café naïve", "caf\xE9 na\xEFve"},
        {"ÿ€ – 𝄞", "\xFF? ? ?"},
        {"plain\ttext\n", "plain\ttext\n"},
        {"", ""},
    };
    for (const auto& [text, latin1] : cases)
        EXPECT_EQ(latin1_from_utf8(text), latin1) << text;
    EXPECT_EQ(handed_text_to_utf8(latin1_from_utf8("à l'été, ½ ©"), HandedCharset::Latin1), "à l'été, ½ ©");
}

}  // namespace
}  // namespace quorvel
