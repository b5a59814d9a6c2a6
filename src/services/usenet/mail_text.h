#pragma once

#include <string>
#include <string_view>
#include <vector>

// The text rules of mail and news: transfer encodings, charsets, encoded words in headers, and the names,
// subjects and message ids that headers carry. Any bytes are accepted; what is not valid UTF-8 is read as
// Windows-1252, whatever charset it claims.

namespace quorvel {

/// Undoes a Content-Transfer-Encoding of "base64" or "quoted-printable"; any other leaves the bytes.
std::string decode_transfer(std::string_view body, std::string_view encoding);

/// Where quoted-printable text stands: in a header "_" is a blank, in a body "=" ends a soft line break.
enum class QuotedPrintable { Body, Header };

std::string qp_decode(std::string_view text, QuotedPrintable mode);

/// The bytes of a part in UTF-8.
std::string charset_to_utf8(std::string bytes, std::string_view charset);

/// A header value with its encoded words ("=?charset?B?...?=") decoded.
std::string decode_mime_header(std::string_view value);

/// The name of whoever a From value names, or the address when it gives no name.
std::string mail_display_name(std::string_view from);

/// A subject without "Re:", "Fwd:" and their kin in other languages, however many.
std::string strip_reply_prefix(std::string_view subject);

/// A message id without the blanks and the one pair of angle brackets around it.
std::string_view strip_brackets(std::string_view message_id);

/// The ids in angle brackets, in order; empty ones and those with a blank are skipped.
std::vector<std::string> parse_message_ids(std::string_view value);

}  // namespace quorvel
