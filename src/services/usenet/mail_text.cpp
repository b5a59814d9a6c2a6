/*
 * Decodes the text of mail and news: bodies by transfer encoding and charset, headers by their
 * encoded words, and the names, subjects and ids found in them. Decoding runs in two steps, first
 * from the transfer form to raw bytes, then from the charset to UTF-8. qp_decode serves both
 * bodies and header words, with a mode that settles what "_" and a stray "=" mean.
 */
#include "services/usenet/mail_text.h"

#include <array>

#include "foundation/ascii.h"
#include "foundation/byte_coding.h"
#include "foundation/charset.h"
#include "foundation/text.h"
#include "foundation/utf8.h"

namespace quorvel {
namespace {

// Compared without regard to case, so they must stay in lower case. The colon belongs to the
// prefix and keeps a word such as "Regarding" whole.
constexpr std::array kReplyPrefixes = {"re:", "aw:", "sv:", "antw:", "fwd:", "fw:"};
// "Re[123]:" has its colon at 7 and is still removed; a longer count is left in the subject.
constexpr std::size_t kNumberedReplyColonLimit = 8;

/// An "=" that begins no escape in a body: a soft line break, trailing blanks, or the character itself.
std::size_t body_equals_sign(std::string_view text, std::size_t at, std::string& out)
{
    std::size_t next = at + 1;
    while (next < text.size() && is_one_of(text[next], kBlanks))
        ++next;
    if (next == text.size())
        return next;
    if (text.substr(next).starts_with("\r\n"))
        return next + 2;
    if (text[next] == '\n')
        return next + 1;
    // The skipped blanks are not lost: the caller goes on right after the "=" and copies them.
    out += '=';
    return at + 1;
}

/// A stretch between encoded words, made valid UTF-8.
void append_plain(std::string& out, std::string_view text)
{
    out += to_utf8(std::string(text), "");
}

struct EncodedWord {
    std::string_view charset;
    char encoding = 0;
    std::string_view text;
    std::size_t end = 0;  ///< Just after its "?=".
};

/// The word whose "=?" stands at `at`, if it is whole.
std::optional<EncodedWord> encoded_word_at(std::string_view value, std::size_t at)
{
    const std::size_t charset_end = value.find('?', at + 2);
    if (charset_end == value.npos)
        return std::nullopt;
    const std::size_t encoding_end = value.find('?', charset_end + 1);
    // The encoding must be exactly one character, so the next "?" has to stand two places after
    // the one that ends the charset. A missing "?" fails the same test.
    if (encoding_end != charset_end + 2)
        return std::nullopt;
    // The search starts after the "?" that ends the encoding. In "=?utf-8?Q?=41?=" that "?" and
    // the "=" of "=41" would otherwise pass for the end of the word.
    const std::size_t text_end = value.find("?=", encoding_end + 1);
    if (text_end == value.npos)
        return std::nullopt;
    return EncodedWord{.charset = value.substr(at + 2, charset_end - at - 2),
                       .encoding = value[charset_end + 1],
                       .text = value.substr(encoding_end + 1, text_end - encoding_end - 1),
                       .end = text_end + 2};
}

std::string decoded_word(const EncodedWord& word)
{
    // A charset may carry a language after "*", as in "utf-8*en", which is cut off. Any encoding
    // letter other than B is read as Q.
    const std::string_view charset = before_any(word.charset, "*");
    const std::string bytes = ascii_upper(word.encoding) == 'B'
                                  ? base64_decode(word.text)
                                  : qp_decode(word.text, QuotedPrintable::Header);
    return charset_to_utf8(bytes, charset);
}

/// One pass over the prefixes; true when it removed any.
bool strip_prefixes_once(std::string_view& subject)
{
    bool removed = false;
    for (const std::string_view prefix : kReplyPrefixes) {
        if (starts_with_ci(subject, prefix)) {
            subject = trimmed(subject.substr(prefix.size()));
            removed = true;
        }
    }
    // "Re[2]:" and "Re^2:" count their replies.
    const std::size_t colon = subject.find(':');
    // Without a colon the position is npos, which fails the limit, so the substr below does not
    // run past the end.
    if (subject.size() > 2 && starts_with_ci(subject, "re") && is_one_of(subject[2], "[^") &&
        colon < kNumberedReplyColonLimit) {
        subject = trimmed(subject.substr(colon + 1));
        removed = true;
    }
    return removed;
}

}  // namespace

// The result is still in the charset of the part; charset_to_utf8 is the step that follows.
std::string decode_transfer(std::string_view body, std::string_view encoding)
{
    const std::string name = ascii_lower(encoding);
    if (name == "base64")
        return base64_decode(body);
    if (name == "quoted-printable")
        return qp_decode(body, QuotedPrintable::Body);
    return std::string(body);
}

std::string qp_decode(std::string_view text, QuotedPrintable mode)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const char c = text[at];
        if (c == '=') {
            // Escapes are tried first in both modes, so "=5F" in a header gives a real underscore,
            // while a bare "_" becomes a blank.
            if (const auto byte = leading_hex_byte(text.substr(at + 1))) {
                out += *byte;
                at += 3;
            } else if (mode == QuotedPrintable::Header) {
                out += '=';
                ++at;
            } else {
                at = body_equals_sign(text, at, out);
            }
            continue;
        }
        out += mode == QuotedPrintable::Header && c == '_' ? ' ' : c;
        ++at;
    }
    return out;
}

std::string charset_to_utf8(std::string bytes, std::string_view charset)
{
    std::string text = to_utf8(std::move(bytes), ascii_lower(charset));
    // Checks the result, not the claim: bytes that are still not valid UTF-8 are read once more
    // under a charset that has a character for any byte.
    return is_valid_utf8(text) ? text : to_utf8(std::move(text), "iso-8859-1");
}

// `position` marks the first byte not yet written, and `scan` the next possible word. Blanks
// between two encoded words are dropped, so "=?utf-8?Q?a?= =?utf-8?Q?b?=" gives "ab"; blanks next
// to plain text stay.
std::string decode_mime_header(std::string_view value)
{
    std::string out;
    std::size_t position = 0;
    bool after_word = false;
    for (std::size_t scan = value.find("=?"); scan != value.npos; scan = value.find("=?", scan)) {
        const auto word = encoded_word_at(value, scan);
        if (!word) {
            // A "=?" that begins no whole word is written as it stands, and the search moves past
            // it so that the loop advances.
            append_plain(out, value.substr(position, scan + 2 - position));
            position = scan + 2;
            scan += 2;
            after_word = false;
            continue;
        }
        const std::string_view between = value.substr(position, scan - position);
        if (!(after_word && is_blank(between, kXmlSpaces)))
            append_plain(out, between);
        out += decoded_word(*word);
        position = scan = word->end;
        after_word = true;
    }
    append_plain(out, value.substr(position));
    return out;
}

// Tries the name before "<", then a comment in parentheses as in "a@b (Name)", then the address in
// angle brackets, and last the whole value. An empty quoted name falls through to the later forms.
std::string mail_display_name(std::string_view from)
{
    from = trimmed(from);
    const std::size_t angle = from.find('<');
    if (angle != from.npos && angle > 0) {
        std::string_view name = trimmed(from.substr(0, angle));
        if (name.size() >= 2 && name.starts_with('"') && name.ends_with('"'))
            name = name.substr(1, name.size() - 2);
        if (!name.empty())
            return std::string(name);
    }
    const std::size_t open = from.find('(');
    const std::size_t close = from.rfind(')');
    if (open != from.npos && close != from.npos && close > open + 1)
        return std::string(from.substr(open + 1, close - open - 1));
    if (angle != from.npos)
        return std::string(before_any(from.substr(angle + 1), ">"));
    return std::string(from);
}

std::string strip_reply_prefix(std::string_view subject)
{
    subject = trimmed(subject);
    // One pass tests the prefixes in a fixed order, so "Fwd: Re: x" needs a second one for its
    // "Re:". The loop ends because a pass that returns true has shortened the subject.
    while (strip_prefixes_once(subject)) {
    }
    return std::string(subject);
}

// Returns a view into the argument, which must outlive it.
std::string_view strip_brackets(std::string_view message_id)
{
    message_id = trimmed(message_id);
    if (message_id.size() >= 2 && message_id.starts_with('<') && message_id.ends_with('>'))
        return message_id.substr(1, message_id.size() - 2);
    return message_id;
}

std::vector<std::string> parse_message_ids(std::string_view value)
{
    std::vector<std::string> ids;
    for (std::size_t open = value.find('<'); open != value.npos; open = value.find('<', open)) {
        const std::size_t close = value.find('>', open + 1);
        // No later "<" could be closed either, so the search can stop.
        if (close == value.npos)
            break;
        const std::string_view id = value.substr(open + 1, close - open - 1);
        // "<a@b> <> <c d> <e@f>" gives a@b and e@f. An id with another "<" inside is skipped as a
        // whole.
        if (!id.empty() && id.find_first_of(" \t<") == id.npos)
            ids.emplace_back(id);
        open = close + 1;
    }
    return ids;
}

}  // namespace quorvel
