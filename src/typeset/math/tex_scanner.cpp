/*
 * Cuts the source of a formula into tokens, raw text and lengths. Every reader takes from the
 * front of one view, `rest_`, so the order of the calls decides what each gets, and looking ahead
 * is done by putting that view back. Command names are views into the source, which must outlive
 * the tokens.
 */
#include "typeset/math/tex_scanner.h"

#include <algorithm>
#include <cmath>

#include "foundation/numbers.h"
#include "foundation/text.h"
#include "foundation/utf8.h"

namespace quorvel::tex {
namespace {

constexpr double kPointsPerEm = 10;

/// TeX's own largest dimension. It keeps every sum of lengths finite.
constexpr double kMaxLength = 16384 / kPointsPerEm;

struct Unit {
    std::string_view name;
    double em;
};

// A unit not listed, `em` among them, leaves the number as it stands.
constexpr Unit kUnits[] = {
    {"mu", 1.0 / 18},
    {"ex", 0.43},
    {"pt", 1 / kPointsPerEm},
    {"px", 0.0625},
    {"cm", 28.45 / kPointsPerEm},
    {"mm", 2.845 / kPointsPerEm},
    {"in", 72.27 / kPointsPerEm},
};

float length_in_em(std::string_view text)
{
    text = trimmed_left(text, kAsciiSpaces);
    // The number has to come off first, so that what remains can match a unit's name: "3mu" gives
    // 3 / 18, about 0.167 em.
    double length = take_double(text).value_or(0);
    if (const Unit* unit = std::ranges::find(kUnits, text, &Unit::name); unit != std::end(kUnits))
        length *= unit->em;
    // Beyond 1638.4 em either way the length becomes 0; a NaN fails the comparison and does too.
    return std::abs(length) <= kMaxLength ? static_cast<float>(length) : 0;
}

}  // namespace

Tok Scanner::next()
{
    skip_space();
    if (rest_.empty())
        return kEnd;
    const Utf8Char character = utf8_decode(rest_);
    rest_.remove_prefix(character.size);
    switch (character.code_point) {
    case '{': return kBeginGroup;
    case '}': return kEndGroup;
    case '^': return kSup;
    case '_': return kSub;
    case '&': return kAmp;
    case '~': return Tok::command(" ");
    case '\\': return take_command();
    default: return Tok::character(character.code_point);
    }
}

Tok Scanner::peek()
{
    // Done before the view is saved, so the space is passed for good and not scanned again by
    // `next`.
    skip_space();
    const std::string_view unread = rest_;
    const Tok token = next();
    rest_ = unread;
    return token;
}

bool Scanner::accept(Tok token)
{
    if (peek() != token)
        return false;
    next();
    return true;
}

std::string Scanner::parse_text_arg()
{
    const Tok token = next();
    if (token == kBeginGroup)
        return take_until_closing_brace();
    return token.kind == Tok::Kind::Char ? utf8_encode(token.cp) : std::string();
}

float Scanner::parse_length()
{
    if (peek() == kBeginGroup)
        return parse_braced_length();
    return length_in_em(take_while(rest_, [](char c) { return is_ascii_alnum(c) || is_one_of(c, "+-."); }));
}

float Scanner::parse_braced_length()
{
    accept(kBeginGroup);
    return length_in_em(take_until_closing_brace());
}

void Scanner::fail(std::string_view message)
{
    if (error_.empty())
        error_ = message;
}

void Scanner::skip_space()
{
    // Loops because a comment may be followed by more space and another comment.
    for (take_while(rest_, is_xml_space); rest_.starts_with('%'); take_while(rest_, is_xml_space))
        take_until(rest_, '\n');
}

Tok Scanner::take_command()
{
    std::string_view name = leading_run(rest_, is_ascii_alpha);
    if (name.empty())
        name = rest_.substr(0, utf8_decode(rest_).size);
    rest_.remove_prefix(name.size());
    return Tok::command(name);
}

std::string Scanner::take_until_closing_brace()
{
    std::string text;
    for (std::size_t open_braces = 1; !rest_.empty();) {
        char c = rest_.front();
        rest_.remove_prefix(1);
        // An escaped brace becomes text here and is not counted, and `\,` becomes a space. Other
        // backslashes are kept, so that `\langle` can still be parsed as a command from the
        // resulting text.
        if (c == '\\' && !rest_.empty() && is_one_of(rest_.front(), " ,#$%&_{}")) {
            c = rest_.front() == ',' ? ' ' : rest_.front();
            rest_.remove_prefix(1);
        } else if (c == '{') {
            // Inner braces are counted and kept: `a{b}c}` gives "a{b}c".
            ++open_braces;
        } else if (c == '}' && --open_braces == 0) {
            return text;
        }
        text += c;
    }
    fail("missing }");
    return text;
}

}  // namespace quorvel::tex
