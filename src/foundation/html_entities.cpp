/*
 * Decodes HTML character references to UTF-8 and escapes text for HTML. Decoding goes from one "&"
 * to the next: `take_reference` finds the closing ";" and passes the part between to the numeric
 * or the named lookup. What it doesn't recognize stays in the text as it was. Escaping is a
 * separate path, in which the two public functions differ only in the characters they replace.
 */
#include "foundation/html_entities.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>

#include "foundation/charset.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "foundation/utf8.h"

namespace quorvel {
namespace {

/// The most bytes between the "&" and the ";" of a reference.
constexpr std::size_t kLongestReference = 15;

struct Entity {
    std::string_view name;
    char32_t code_point;
};

// Names are compared with case, as "dagger" and "Dagger" are different characters.
constexpr Entity kOtherEntities[] = {
    {"amp", 0x0026},    {"lt", 0x003C},      {"gt", 0x003E},
    {"quot", 0x0022},   {"apos", 0x0027},    {"ndash", 0x2013},
    {"mdash", 0x2014},  {"lsquo", 0x2018},   {"rsquo", 0x2019},
    {"sbquo", 0x201A},  {"ldquo", 0x201C},   {"rdquo", 0x201D},
    {"bdquo", 0x201E},  {"dagger", 0x2020},  {"Dagger", 0x2021},
    {"bull", 0x2022},   {"hellip", 0x2026},  {"permil", 0x2030},
    {"prime", 0x2032},  {"Prime", 0x2033},   {"lsaquo", 0x2039},
    {"rsaquo", 0x203A}, {"euro", 0x20AC},    {"trade", 0x2122},
    {"larr", 0x2190},   {"uarr", 0x2191},    {"rarr", 0x2192},
    {"darr", 0x2193},   {"harr", 0x2194},    {"lArr", 0x21D0},
    {"rArr", 0x21D2},   {"hArr", 0x21D4},    {"minus", 0x2212},
    {"infin", 0x221E},  {"asymp", 0x2248},   {"ne", 0x2260},
    {"le", 0x2264},     {"ge", 0x2265},      {"ensp", 0x2002},
    {"emsp", 0x2003},   {"thinsp", 0x2009},  {"zwnj", 0x200C},
    {"zwj", 0x200D},    {"lrm", 0x200E},     {"rlm", 0x200F},
    {"OElig", 0x0152},  {"oelig", 0x0153},   {"Scaron", 0x0160},
    {"scaron", 0x0161}, {"Yuml", 0x0178},    {"fnof", 0x0192},
    {"circ", 0x02C6},   {"tilde", 0x02DC},   {"hearts", 0x2665},
    {"check", 0x2713},  {"NoBreak", 0x2060}, {"ZeroWidthSpace", 0x200B},
};

constexpr char32_t kFirstLatin1Entity = 0xA0;
// A name's position gives its code point, so entries can't be reordered or left out: "copy" at
// index 9 is 0xA0 + 9 = 0xA9, and "yuml" at index 95 is 0xFF.
constexpr std::string_view kLatin1Entities[] = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",
    "ordf",   "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",
    "acute",  "micro",  "para",   "middot", "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12",
    "frac34", "iquest", "Agrave", "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil",
    "Egrave", "Eacute", "Ecirc",  "Euml",   "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde",
    "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",   "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",
    "Uuml",   "Yacute", "THORN",  "szlig",  "agrave", "aacute", "acirc",  "atilde", "auml",   "aring",
    "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave", "iacute", "icirc",  "iuml",
    "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide", "oslash", "ugrave",
    "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml",
};

constexpr char32_t kFirstGreekEntity = 0x3B1;
// Position counts here too: "sigmaf" at index 17 is 0x3B1 + 17 = 0x3C2, and has to stand before
// "sigma" to keep the later letters in step.
constexpr std::string_view kGreekEntities[] = {
    "alpha", "beta",   "gamma",   "delta", "epsilon", "zeta",    "eta",   "theta", "iota",
    "kappa", "lambda", "mu",      "nu",    "xi",      "omicron", "pi",    "rho",   "sigmaf",
    "sigma", "tau",    "upsilon", "phi",   "chi",     "psi",     "omega",
};

/// Looks a name up among those of consecutive code points.
std::optional<char32_t> find_in_block(std::string_view name, WordList block, char32_t first)
{
    const auto found = std::ranges::find(block, name);
    if (found == block.end())
        return std::nullopt;
    return first + static_cast<char32_t>(found - block.begin());
}

std::optional<char32_t> named_reference(std::string_view name)
{
    if (const auto* entity = std::ranges::find(kOtherEntities, name, &Entity::name);
        entity != std::end(kOtherEntities))
        return entity->code_point;
    if (const auto latin = find_in_block(name, kLatin1Entities, kFirstLatin1Entity))
        return latin;
    return find_in_block(name, kGreekEntities, kFirstGreekEntity);
}

// Reads the number after "#" leniently: spaces, a plus sign and, after the "x", a second "0x" are
// skipped, and whatever follows the digits is ignored. "x41" gives 65, and so does "65".
std::uint32_t reference_number(std::string_view text)
{
    const bool hexadecimal = consume_prefix_ci(text, "x");
    text = trimmed_left(text, kAsciiSpaces);
    consume_prefix(text, "+");
    if (hexadecimal)
        consume_prefix_ci(text, "0x");
    // The run may hold hexadecimal letters even for a decimal number; the base then decides where
    // reading stops.
    return leading_int<std::uint32_t>(leading_run(text, is_hex_digit), hexadecimal ? 16 : 10);
}

char32_t numeric_reference(std::string_view text)
{
    const char32_t number = reference_number(text);
    // Zero, surrogates and numbers above 0x10FFFF are no usable characters, but the reference
    // still counts as recognized and is replaced.
    if (number == 0 || !is_scalar_value(number))
        return kReplacementCharacter;
    // Pages that refer to a C1 control mean the windows-1252 character of that number.
    if (number <= std::numeric_limits<unsigned char>::max())
        return windows_1252_code_point(static_cast<unsigned char>(number));
    return number;
}

/// Removes the rest of a reference from the text after its "&", if it is a known one.
std::optional<char32_t> take_reference(std::string_view& text)
{
    // One byte more than the longest reference, to include its ";". The bounded search also keeps
    // text with many a bare "&" from being scanned to its end for each of them.
    const std::size_t size = text.substr(0, kLongestReference + 1).find(';');
    if (size == std::string_view::npos)
        return std::nullopt;
    const std::string_view body = text.substr(0, size);
    // A lone "#" is no number; it goes to the named lookup, which doesn't know it, so "&#;" stays
    // as written.
    const bool numeric = body.size() > 1 && body.starts_with('#');
    const std::optional<char32_t> code_point =
        numeric ? numeric_reference(body.substr(1)) : named_reference(body);
    // The text is left untouched on failure, so that the caller can go on right after the "&".
    if (code_point)
        text.remove_prefix(size + 1);
    return code_point;
}

std::string_view escape_of(char c)
{
    switch (c) {
    case '&': return "&amp;";
    case '<': return "&lt;";
    case '>': return "&gt;";
    case '"': return "&quot;";
    case '\'': return "&#39;";
    // Gives nothing for other characters, so `escape` would drop one that is listed in `specials`
    // without a case here.
    default: return {};
    }
}

std::string escape(std::string_view text, std::string_view specials)
{
    std::string escaped;
    // Only a lower bound, since each replacement is longer than its character.
    escaped.reserve(text.size());
    for (const char c : text) {
        if (is_one_of(c, specials))
            escaped += escape_of(c);
        else
            escaped += c;
    }
    return escaped;
}

}  // namespace

std::string html_decode_entities(std::string_view text)
{
    std::string decoded;
    decoded.reserve(text.size());
    while (const auto ampersand = split_once(text, '&')) {
        decoded += ampersand->before;
        text = ampersand->after;
        // An unknown reference gives back its "&" alone, and the search goes on behind it: in "a &
        // b &lt; c" the first "&" stays and the second becomes "<". Decoded output isn't read
        // again, so "&amp;lt;" gives "&lt;" and not "<".
        utf8_append(decoded, take_reference(text).value_or(U'&'));
    }
    decoded += text;
    return decoded;
}

std::string escape_html_text(std::string_view text)
{
    // Quotes have no special meaning between tags and stay readable.
    return escape(text, "&<>");
}

std::string escape_html_attribute(std::string_view text)
{
    // Both kinds of quotes are replaced, so the result fits an attribute delimited by either.
    return escape(text, "&<>\"'");
}

}  // namespace quorvel
