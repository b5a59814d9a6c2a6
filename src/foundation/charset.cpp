/*
 * Finds out which charset a text declares and converts text between UTF-8 and the Latin charsets.
 * Detection yields a lower-case name, which the conversion compares with fixed lists. Text that is
 * not valid UTF-8 is then read in one of two ways: wholly as windows-1252, or as UTF-8 in which
 * only the stray bytes are windows-1252. The count of stray bytes decides between the two, so a
 * caller who asks for that count learns what the conversion does.
 */
#include "foundation/charset.h"

#include <array>
#include <cstddef>

#include "foundation/text.h"
#include "foundation/utf8.h"

namespace quorvel {
namespace {

// Limits the search for a declaration to the start of the body; one that begins later is not
// found.
constexpr std::size_t kSniffedBytes = 4096;

/// Text that claims to be ASCII or UTF-8 and is not, is nearly always windows-1252.
constexpr std::string_view kWindows1252Names[] = {
    "",       "utf8",      "utf-8",      "ascii",       "us-ascii",     "latin1",
    "cp1252", "iso8859-1", "iso-8859-1", "iso-8859-15", "windows-1252",
};

/// The bytes from `kFirstRemapped` on, where windows-1252 differs from Latin-1.
constexpr unsigned char kFirstRemapped = 0x80;
// The five bytes that windows-1252 leaves undefined, 0x81, 0x8D, 0x8F, 0x90 and 0x9D, map to the
// control codes of the same number.
constexpr std::array<char32_t, 32> kRemapped{
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

/// The names under which text claims to be UTF-8, or claims nothing.
constexpr std::string_view kUtf8Names[] = {"", "utf8", "utf-8", "ascii", "us-ascii"};

std::string windows_1252_text(std::string_view text)
{
    std::string converted;
    converted.reserve(text.size() + text.size() / 8);
    for (const char byte : text)
        utf8_append(converted, windows_1252_code_point(static_cast<unsigned char>(byte)));
    return converted;
}

/// UTF-8 text with stray bytes: each of those becomes its windows-1252 character.
std::string with_stray_bytes_read(std::string_view text)
{
    std::string converted;
    converted.reserve(text.size() + text.size() / 8);
    // Start of the ASCII run not yet copied. Runs are appended whole when a byte beyond ASCII or
    // the end of the text is reached.
    std::size_t ascii_from = 0;
    std::size_t at = 0;
    const auto keep_ascii_before = [&](std::size_t end) {
        converted.append(text.substr(ascii_from, end - ascii_from));
    };
    while (at < text.size()) {
        if (is_ascii(text[at])) {
            ++at;
            continue;
        }
        keep_ascii_before(at);
        const Utf8Char decoded = utf8_decode(text, at);
        if (decoded.valid) {
            converted.append(text.substr(at, decoded.size));
            at += decoded.size;
        } else {
            // Only one byte is consumed, so a character that starts right after a stray byte is
            // still recognised. In C3 A9 20 92 the first two bytes stay "é", and 92 becomes
            // U+2019.
            utf8_append(converted, windows_1252_code_point(static_cast<unsigned char>(text[at])));
            ++at;
        }
        ascii_from = at;
    }
    keep_ascii_before(at);
    return converted;
}

bool is_charset_char(char c)
{
    return is_ascii_alnum(c) || is_one_of(c, "_:-.");
}

std::string charset_token(std::string_view text)
{
    return std::string(leading_run(trimmed_left(text, " \"'"), is_charset_char));
}

std::string xml_declaration_encoding(std::string_view head)
{
    const auto encoding = split_once(head, "encoding=");
    // An "encoding=" behind the closing "?>" belongs to the document, not to its declaration.
    if (!head.starts_with("<?xml") || !encoding || contains(encoding->before, "?>"))
        return {};
    return charset_token(encoding->after);
}

}  // namespace

std::string detect_charset(std::string_view content_type, std::string_view body)
{
    const std::string header = ascii_lower(content_type);
    const std::string head = ascii_lower(body.substr(0, kSniffedBytes));
    // The header outranks the body: once it has the parameter, the body is not consulted, even if
    // the token comes out empty.
    if (const auto parameter = split_once(header, "charset="))
        return charset_token(parameter->after);
    if (const auto attribute = split_once(head, "charset="))
        return charset_token(attribute->after);
    return xml_declaration_encoding(head);
}

std::string to_utf8(std::string text, std::string_view charset)
{
    // A charset outside the list is left alone, since reading it as windows-1252 would garble it.
    if (is_valid_utf8(text) || !is_one_of(charset, kWindows1252Names))
        return text;
    // The names of UTF-8 are also in the windows-1252 list, so such text gets this far. For a name
    // such as "latin1" the count is 0, and the whole text is converted.
    if (stray_utf8_bytes(text, charset) > 0)
        return with_stray_bytes_read(text);
    return windows_1252_text(text);
}

std::size_t stray_utf8_bytes(std::string_view text, std::string_view charset)
{
    if (!is_one_of(charset, kUtf8Names))
        return 0;
    std::size_t characters = 0;
    std::size_t stray = 0;
    for (std::size_t at = 0; at < text.size();) {
        if (is_ascii(text[at])) {
            ++at;
            continue;
        }
        const Utf8Char decoded = utf8_decode(text, at);
        ++(decoded.valid ? characters : stray);
        at += decoded.valid ? decoded.size : 1;
    }
    // A tie counts as UTF-8: C3 A9 20 92 has one character and one stray byte, which gives 1. A
    // lone E9 among ASCII has no character beside it, which gives 0 and so a windows-1252 reading.
    return characters >= stray ? stray : 0;
}

std::string handed_text_to_utf8(std::string_view bytes, HandedCharset charset)
{
    std::string text(bytes);
    std::erase(text, '\0');
    if (charset == HandedCharset::Utf8)
        return to_utf8(std::move(text), "");
    std::string converted;
    converted.reserve(text.size() + text.size() / 8);
    // Latin-1 bytes equal their code points, so 0x80 to 0x9F stay control codes here and are not
    // remapped. The cast keeps bytes from 0x80 on from turning negative.
    for (const char byte : text)
        utf8_append(converted, static_cast<unsigned char>(byte));
    return converted;
}

std::string latin1_from_utf8(std::string_view text)
{
    constexpr char32_t kLastLatin1 = 0xFF;
    std::string converted;
    converted.reserve(text.size());
    // `utf8_next` moves `at` forward itself.
    for (std::size_t at = 0; at < text.size();) {
        const char32_t code_point = utf8_next(text, at);
        converted += code_point <= kLastLatin1 ? static_cast<char>(code_point) : '?';
    }
    return converted;
}

char32_t windows_1252_code_point(unsigned char byte)
{
    const bool remapped = byte >= kFirstRemapped && byte < kFirstRemapped + kRemapped.size();
    return remapped ? kRemapped[byte - kFirstRemapped] : byte;
}

}  // namespace quorvel
