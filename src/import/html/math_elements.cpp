/*
 * Recognises formulas by their start tags and extracts their TeX. `math_placement` looks at the
 * name and attributes alone; `formula_of` then takes a script's text as it stands or hands other
 * elements to `math_tex_source`. That one tries the sources in turn, from TeX written by the page
 * to a conversion of the MathML, and stops at the first that answers.
 */
#include "import/html/math_elements.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "foundation/html_entities.h"
#include "foundation/json.h"
#include "foundation/text.h"
#include "import/html/element_classes.h"
#include "import/html/tag_helpers.h"
#include "import/jats/mathml_to_tex.h"

namespace quorvel {
namespace {

constexpr std::size_t npos = std::string_view::npos;

MathPlacement placement(bool display)
{
    return display ? MathPlacement::Display : MathPlacement::Inline;
}

bool displays_as_block(std::string_view attrs)
{
    return html_keyword_attr(attrs, "display") == "block";
}

std::optional<MathPlacement> script_placement(std::string_view attrs)
{
    const std::string type = html_keyword_attr(attrs, "type");
    // `math/tex; mode=display` gives Display and plain `math/tex` gives Inline; other scripts are
    // no formulas.
    if (!type.starts_with("math/tex"))
        return std::nullopt;
    return placement(contains(type, "mode=display"));
}

std::optional<MathPlacement> wrapper_placement(std::string_view attrs)
{
    const std::vector<std::string> words = class_words(attrs);
    const auto has_class = [&](WordList wanted) {
        return std::ranges::any_of(words, [&](std::string_view word) { return is_one_of(word, wanted); });
    };
    if (!has_class({"katex", "katex-display", "mwe-math-element"}) &&
        !contains(html_attr(attrs, "typeof"), "mw:Extension/math"))
        return std::nullopt;
    // `mwe-math-element-block` only decides the placement: without one of the marks tested above,
    // it does not make an element a formula.
    return placement(has_class({"katex-display", "mwe-math-element-block"}) || displays_as_block(attrs));
}

std::string annotated_tex(std::string_view content)
{
    for (std::size_t at = 0; (at = find_ci(content, "<annotation")) != npos;) {
        const auto tag = split_once(content.substr(at), '>');
        if (!tag)
            break;
        // Cutting the content just past this tag lets the next search begin at its front and keeps
        // the loop moving forward.
        content = tag->after;
        if (!contains(html_keyword_attr(tag->before, "encoding"), "tex"))
            continue;
        // Without an end tag the search gives `npos`, and the rest of the content is taken.
        const std::string tex = html_decode_entities(content.substr(0, find_ci(content, "</annotation")));
        if (!is_blank(tex))
            return std::string(trimmed(tex));
    }
    return {};
}

/// The source that a wiki page keeps as JSON beside its rendering of a formula.
std::optional<std::string> wiki_source(std::string_view attrs)
{
    const std::string json = html_attr(attrs, "data-mw");
    const auto key = split_once(json, R"("extsrc":")");
    if (!key)
        return std::nullopt;

    const std::string_view rest = key->after;
    std::size_t end = 0;
    // A backslash is skipped together with the character after it, so an escaped quote does not
    // end the string: for `a\"b"` the end is 4. A backslash at the very end can carry `end` one
    // past the size, which `substr` clamps.
    while (end < rest.size() && rest[end] != '"')
        end += rest[end] == '\\' ? 2 : 1;
    return std::string(trimmed(json_unescape(rest.substr(0, end))));
}

}  // namespace

std::optional<MathPlacement> math_placement(const TagRef& tag)
{
    // Asked of every start tag: views compare their lengths before their bytes.
    const std::string_view name = tag.name;
    if (name == "math")
        return placement(displays_as_block(tag.attrs));
    if (name == "script")
        return script_placement(tag.attrs);
    if (name == "span" || name == "div")
        return wrapper_placement(tag.attrs);
    return std::nullopt;
}

std::string formula_of(const TagRef& tag, std::string_view content)
{
    // The content still has its end tag, which must not become part of the script's formula.
    const std::string tex = tag.name == "script" ? html_decode_entities(without_end_tag(content))
                                                 : math_tex_source(tag.attrs, content);
    return std::string(trimmed(tex, kAsciiSpaces));
}

std::string math_tex_source(std::string_view attrs, std::string_view content)
{
    if (std::string tex = annotated_tex(content); !tex.empty())
        return tex;
    if (const std::string tex = html_attr(attrs, "alttext"); !is_blank(tex))
        return std::string(trimmed(tex));
    // A key that is present settles the matter, even if its value is empty; only a missing key
    // leads on to the MathML.
    if (std::optional<std::string> tex = wiki_source(attrs))
        return *tex;
    // Content without any tag that begins with "m" is not worth converting, and yields an empty
    // formula.
    return contains_ci(content, "<m") ? mathml_to_tex(content) : std::string();
}

}  // namespace quorvel
