#include "import/archive/office_math.h"

#include <optional>
#include <utility>
#include <vector>

#include "foundation/html_entities.h"
#include "foundation/text.h"
#include "foundation/utf8.h"
#include "import/html/tag_helpers.h"
#include "import/xml_scan.h"

namespace quorvel {
namespace {

/// Formulas nest only a few levels; a deeper one is hostile, and its inner part is left out.
constexpr int kDeepestFormula = 32;

/// The characters that a structure shows when its properties name none.
constexpr std::string_view kDefaultAccent = "\xCC\x82";        // U+0302, a hat
constexpr std::string_view kDefaultOperator = "\xE2\x88\xAB";  // U+222B, an integral
constexpr std::string_view kDefaultSeparator = "|";
constexpr std::string_view kOverBar = "\xC2\xAF";         // U+00AF
constexpr std::string_view kUnderBrace = "\xE2\x8F\x9F";  // U+23DF

/// A child element of a structure, with its content.
struct Part {
    std::string name;
    std::string_view attrs;
    std::string_view content;
};

std::vector<Part> parts_of(std::string_view xml)
{
    std::vector<Part> parts;
    std::size_t at = 0;
    for (auto tag = next_tag(xml, 0, Declarations::Skipped); tag;
         tag = next_tag(xml, at, Declarations::Skipped)) {
        at = tag->end;
        if (tag->is_end_tag)
            continue;
        const std::string_view content = tag->self_closed() ? std::string_view() : xml_content(xml, *tag);
        parts.push_back({std::string(tag->name), tag->attrs, content});
        at = xml_element_end(xml, *tag);
    }
    return parts;
}

const Part* part_named(const std::vector<Part>& parts, std::string_view name)
{
    for (const Part& part : parts)
        if (part.name == name)
            return &part;
    return nullptr;
}

/// A setting of a structure's properties, such as the character of an accent; absent when not given.
std::optional<std::string> property(const std::vector<Part>& parts, std::string_view properties,
                                    std::string_view name)
{
    const Part* found = part_named(parts, properties);
    if (!found)
        return std::nullopt;
    for (const Part& setting : parts_of(found->content))
        if (setting.name == name)
            return html_attr(setting.attrs, "m:val");
    return std::nullopt;
}

bool is_greek(char32_t c)
{
    return c >= 0x0370 && c <= 0x03FF;
}

/// The MathML variant of the style that a run names (`m:sty`): plain, bold, italic or bold italic.
std::string_view variant_of_style(std::string_view style)
{
    static constexpr std::pair<std::string_view, std::string_view> kVariants[] = {
        {"p", "normal"}, {"b", "bold"}, {"i", "italic"}, {"bi", "bold-italic"}};
    for (const auto& [name, variant] : kVariants)
        if (style == name)
            return variant;
    return {};
}

/// The tokens of a run of text: numbers, single letters as identifiers, and every other character as an
/// operator. The text stays escaped as the document wrote it; a variant applies to letters and numbers.
std::string tokens(std::string_view text, std::string_view variant)
{
    const std::string styled = variant.empty() ? "" : concat({" mathvariant=\"", variant, "\""});
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t start = at;
        if (text[at] == '&') {
            const std::size_t end = text.find(';', at);
            at = end == std::string_view::npos ? text.size() : end + 1;
            out += concat({"<mo>", text.substr(start, at - start), "</mo>"});
        } else if (is_ascii_digit(text[at])) {
            while (at < text.size() && (is_ascii_digit(text[at]) || text[at] == '.'))
                ++at;
            out += concat({"<mn", styled, ">", text.substr(start, at - start), "</mn>"});
        } else {
            const char32_t c = utf8_next(text, at);
            const bool letter = c < 0x80 ? is_ascii_alpha(static_cast<char>(c)) : is_greek(c);
            if (c != ' ')
                out += concat({letter ? "<mi" : "<mo", letter ? styled : "", ">",
                               text.substr(start, at - start), letter ? "</mi>" : "</mo>"});
        }
    }
    return out;
}

/// A structure whose arguments become the children of one MathML element, in this order.
struct Layout {
    std::string_view structure;
    std::string_view element;
    std::string_view arguments[3];
};

constexpr Layout kLayouts[] = {
    {"m:f", "mfrac", {"m:num", "m:den"}},     {"m:ssup", "msup", {"m:e", "m:sup"}},
    {"m:ssub", "msub", {"m:e", "m:sub"}},     {"m:ssubsup", "msubsup", {"m:e", "m:sub", "m:sup"}},
    {"m:limlow", "munder", {"m:e", "m:lim"}}, {"m:limupp", "mover", {"m:e", "m:lim"}},
};

class Translator {
public:
    std::string formula(std::string_view xml)
    {
        if (depth_ >= kDeepestFormula)
            return {};
        ++depth_;
        std::string out;
        for (const Part& part : parts_of(xml))
            out += structure(part);
        --depth_;
        return out;
    }

private:
    /// The content of a named argument of a structure, as one group.
    std::string argument(const std::vector<Part>& parts, std::string_view name)
    {
        const Part* found = part_named(parts, name);
        return concat({"<mrow>", found ? formula(found->content) : std::string(), "</mrow>"});
    }

    std::string structure(const Part& part)
    {
        const std::string_view name = part.name;
        if (name == "m:r")
            return run(part.content);
        if (name.ends_with("pr") || !name.starts_with("m:"))
            return {};
        const std::vector<Part> parts = parts_of(part.content);
        for (const Layout& layout : kLayouts)
            if (name == layout.structure) {
                std::string out = concat({"<", layout.element, ">"});
                for (const std::string_view argument_name : layout.arguments)
                    if (!argument_name.empty())
                        out += argument(parts, argument_name);
                return out + concat({"</", layout.element, ">"});
            }
        if (name == "m:rad")
            return root(parts);
        if (name == "m:d")
            return delimited(parts);
        if (name == "m:nary")
            return operator_with_limits(parts);
        if (name == "m:acc")
            return concat({"<mover accent=\"true\">", argument(parts, "m:e"), "<mo>",
                           property(parts, "m:accpr", "m:chr").value_or(std::string(kDefaultAccent)),
                           "</mo></mover>"});
        if (name == "m:bar")
            return bar(parts);
        if (name == "m:groupchr")
            return concat({"<munder>", argument(parts, "m:e"), "<mo>",
                           property(parts, "m:groupchrpr", "m:chr").value_or(std::string(kUnderBrace)),
                           "</mo></munder>"});
        if (name == "m:func")
            return concat({argument(parts, "m:fname"), argument(parts, "m:e")});
        if (name == "m:m")
            return table(parts, "m:mr");
        if (name == "m:eqarr")
            return concat({"<mtable>", rows_of_arguments(parts), "</mtable>"});
        // Boxes, phantoms and the arguments themselves only hold what they show.
        return formula(part.content);
    }

    std::string run(std::string_view content)
    {
        const std::vector<Part> parts = parts_of(content);
        const std::string_view variant = variant_of_style(property(parts, "m:rpr", "m:sty").value_or(""));
        std::string out;
        for (const Part& text : parts)
            if (text.name == "m:t")
                out += tokens(text.content, variant);
        return out;
    }

    std::string root(const std::vector<Part>& parts)
    {
        const Part* degree = part_named(parts, "m:deg");
        if (!degree || is_blank(formula(degree->content)))
            return concat({"<msqrt>", argument(parts, "m:e"), "</msqrt>"});
        return concat({"<mroot>", argument(parts, "m:e"), argument(parts, "m:deg"), "</mroot>"});
    }

    /// A pair of delimiters grows with what it holds, as fences do.
    std::string delimited(const std::vector<Part>& parts)
    {
        const std::string open = property(parts, "m:dpr", "m:begchr").value_or("(");
        const std::string close = property(parts, "m:dpr", "m:endchr").value_or(")");
        const std::string separator =
            property(parts, "m:dpr", "m:sepchr").value_or(std::string(kDefaultSeparator));
        std::string out = concat({"<mfenced open=\"", escape_html_attribute(open), "\" close=\"",
                                  escape_html_attribute(close), "\" separators=\"",
                                  escape_html_attribute(separator), "\">"});
        for (const Part& part : parts)
            if (part.name == "m:e")
                out += concat({"<mrow>", formula(part.content), "</mrow>"});
        return out + "</mfenced>";
    }

    std::string operator_with_limits(const std::vector<Part>& parts)
    {
        const std::string symbol =
            property(parts, "m:narypr", "m:chr").value_or(std::string(kDefaultOperator));
        return concat({"<msubsup><mo>", symbol, "</mo>", argument(parts, "m:sub"), argument(parts, "m:sup"),
                       "</msubsup>", argument(parts, "m:e")});
    }

    std::string bar(const std::vector<Part>& parts)
    {
        const bool below = property(parts, "m:barpr", "m:pos").value_or("top") == "bot";
        const std::string_view element = below ? "munder" : "mover";
        return concat({"<", element, ">", argument(parts, "m:e"), "<mo>", below ? "_" : kOverBar, "</mo></",
                       element, ">"});
    }

    std::string table(const std::vector<Part>& parts, std::string_view row_name)
    {
        std::string out = "<mtable>";
        for (const Part& row : parts)
            if (row.name == row_name)
                out += rows_of_arguments(parts_of(row.content), true);
        return out + "</mtable>";
    }

    /// Each argument as a row of one cell, or as the cells of one row.
    std::string rows_of_arguments(const std::vector<Part>& parts, bool one_row = false)
    {
        std::string out = one_row ? "<mtr>" : "";
        for (const Part& part : parts)
            if (part.name == "m:e") {
                const std::string cell = concat({"<mtd>", formula(part.content), "</mtd>"});
                out += one_row ? cell : concat({"<mtr>", cell, "</mtr>"});
            }
        return one_row ? out + "</mtr>" : out;
    }

    int depth_ = 0;
};

}  // namespace

std::string office_math_to_mathml(std::string_view formula)
{
    return concat({"<math>", Translator().formula(formula), "</math>"});
}

std::string tex_script(std::string_view tex, bool display)
{
    if (is_blank(tex))
        return {};
    // The TeX is the text of a script element, which only its end tag could close early.
    return concat({"<script type=\"math/tex", display ? "; mode=display" : "", "\">",
                   replace_all(tex, "</", "< /"), "</script>"});
}

}  // namespace quorvel
