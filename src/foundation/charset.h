#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvel {

/// The charset that a Content-Type value, or else the start of the body, declares: in lower case, or empty.
std::string detect_charset(std::string_view content_type, std::string_view body);

/// The text in UTF-8, given its lower-case charset name. Valid UTF-8 is trusted over any name; Latin text
/// is read as windows-1252; text in any other charset comes back unchanged. Text that names no charset or
/// UTF-8, and that is UTF-8 but for a few stray bytes (`stray_utf8_bytes`), keeps its characters, and only
/// those bytes are read as windows-1252.
std::string to_utf8(std::string text, std::string_view charset);

/// How many bytes of the text `to_utf8` reads as windows-1252 among its UTF-8 characters: those outside
/// its well-formed characters, when it holds at least as many of those of more than one byte and the
/// charset names UTF-8 or nothing. 0 for text that is wholly UTF-8, or that reads as a legacy charset,
/// whose few well-formed sequences are by chance.
std::size_t stray_utf8_bytes(std::string_view text, std::string_view charset);

/// The charset in which another program hands text over, by the name of the form it gives it in.
enum class HandedCharset {
    /// UTF-8, or unsaid: read as a file is, with the bytes that are not UTF-8 as windows-1252.
    Utf8,
    /// ISO Latin-1, as the X selection conventions say of STRING.
    Latin1,
};

/// Text that another program handed over, pasted or dropped, in UTF-8. A NUL is no character of a text,
/// so the NUL bytes are left out, and what follows one is kept.
std::string handed_text_to_utf8(std::string_view bytes, HandedCharset charset);

/// The text in ISO Latin-1, for a program that asks for it so: each character beyond Latin-1 becomes "?".
std::string latin1_from_utf8(std::string_view text);

/// The character that a byte stands for in windows-1252.
char32_t windows_1252_code_point(unsigned char byte);

}  // namespace quorvel
