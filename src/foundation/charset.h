#pragma once

#include <string>
#include <string_view>

namespace quorvel {

/// The charset that a Content-Type value, or else the start of the body, declares: in lower case, or empty.
std::string detect_charset(std::string_view content_type, std::string_view body);

/// The text in UTF-8, given its lower-case charset name. Valid UTF-8 is trusted over any name; Latin text
/// is read as windows-1252; text in any other charset comes back unchanged.
std::string to_utf8(std::string text, std::string_view charset);

/// The character that a byte stands for in windows-1252.
char32_t windows_1252_code_point(unsigned char byte);

}  // namespace quorvel
