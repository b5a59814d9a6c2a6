/*
 * Chooses fonts by adding one form to a sheet's text. `preferred_fonts` reads the current choice
 * from a loaded style, and `with_font_overrides` inserts a `fonts` form at the place that parsing
 * finds, leaving the existing text as it was.
 */
#include "style/font_overrides.h"

#include <vector>

#include "foundation/sexpr.h"
#include "foundation/text.h"
#include "style/style_sheet_reader.h"

namespace quorvel {
namespace {

// Escapes quotes and backslashes and drops line breaks, so the name stays one string: `A"B`
// becomes `"A\"B"`.
std::string quoted_family(std::string_view family)
{
    std::string quoted = "\"";
    for (char c : family) {
        if (is_one_of(c, "\"\\"))
            quoted += '\\';
        if (!is_one_of(c, "\r\n"))
            quoted += c;
    }
    return quoted + '"';
}

std::string fonts_form(const FontOverrides& fonts)
{
    return concat({"\n(fonts (body ", quoted_family(fonts.body), ") (heading ", quoted_family(fonts.heading),
                   ") (code ", quoted_family(fonts.code), "))\n"});
}

/// Where a last form goes: before the parenthesis that closes a lone `(stylesheet ...)`, else at the end.
std::size_t end_of_forms(std::string_view source)
{
    SExprParser parser{source};
    if (!parser.skip_to_next_form() || parser.parse_one().head() != kStyleSheetWord)
        return source.size();
    // The parser now stands just past the form, so this is its last byte. It must be taken before
    // the next skip moves `pos`.
    const std::size_t last_byte = parser.pos - 1;
    if (parser.skip_to_next_form())
        return source.size();

    // A wrapper that was never closed swallows whatever is appended, although it too may end in ")".
    const bool closed = sexpr_parse_all(concat({source, "\n()"})).size() > 1;
    // In `(stylesheet (a))` the probe `()` counts as a second form, and the insertion goes to
    // index 15; in `(stylesheet (a)` it is swallowed and the count stays 1.
    return closed ? last_byte : source.size();
}

}  // namespace

FontOverrides preferred_fonts(const DocStyle& style)
{
    const auto first_or = [](const std::vector<std::string>& families, const std::string& generic) {
        return families.empty() ? generic : families.front();
    };
    const FontOverrides generic;
    return {first_or(style.fonts.body, generic.body), first_or(style.fonts.heading, generic.heading),
            first_or(style.fonts.code, generic.code)};
}

std::optional<std::string> with_font_overrides(std::string_view source, const FontOverrides& fonts)
{
    std::string text(source);
    text.insert(end_of_forms(source), fonts_form(fonts));
    // The limit applies to the text with the form added; exactly 65535 bytes still fit.
    if (text.size() > kMaxEditedStyleBytes)
        return std::nullopt;
    return text;
}

}  // namespace quorvel
