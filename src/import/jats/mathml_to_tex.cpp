/*
 * Converts presentation MathML into TeX source. `convert` starts at the root of the tree and picks
 * a function by element name; that function calls `convert` again for the children it needs and
 * puts TeX around the results, so a formula is built from the inside out as plain strings. An
 * element whose name has no function is written as a row of its children. Rows and text are joined
 * through `append_tex`, which keeps a command from merging with a letter, and characters, fonts
 * and accents are respelled through the `Spelling` tables.
 */
#include "import/jats/mathml_to_tex.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "foundation/numbers.h"
#include "foundation/text.h"
#include "foundation/utf8.h"
#include "import/html/tag_helpers.h"
#include "import/jats/mathml_tree.h"

// Symbols stay the Unicode characters that they are, since the TeX reader classifies those itself.

namespace quorvel {
namespace {

using Element = MathmlElement;

struct Spelling {
    std::string_view mathml;
    std::string_view tex;
};

// `escaped` looks up one character at a time, so each key must be a single one. An empty spelling
// removes the character: U+2062, the invisible times, leaves nothing.
constexpr Spelling kMathCharacters[] = {
    {"{", "\\{"},   {"}", "\\}"},      {"%", "\\%"},          {"#", "\\#"},     {"&", "\\&"},
    {"$", "\\$"},   {"_", "\\_"},      {"\\", "\\backslash"}, {"^", "\\wedge"}, {"~", "\\sim"},
    {" ", "\\ "},   {"\u00A0", "\\ "}, {"\u2009", "\\,"},     {"\u200B", ""},   {"\u2061", ""},
    {"\u2062", ""}, {"\u2063", ""},    {"\u2064", ""},
};

// The set for the inside of `\text`, where a math command such as `\backslash` does not belong;
// hence a plain character for the backslash.
constexpr Spelling kTextCharacters[] = {
    {"{", "\\{"}, {"}", "\\}"}, {"%", "\\%"}, {"#", "\\#"},    {"&", "\\&"},
    {"$", "\\$"}, {"_", "\\_"}, {"\\", "∖"},  {"\u00A0", " "},
};

/// The named references that formulas use and pages do not.
constexpr Spelling kMathEntities[] = {
    {"&ApplyFunction;", ""},  {"&af;", ""},          {"&InvisibleTimes;", ""}, {"&it;", ""},
    {"&InvisibleComma;", ""}, {"&ic;", ""},          {"&PlusMinus;", "±"},     {"&sum;", "∑"},
    {"&prod;", "∏"},          {"&int;", "∫"},        {"&part;", "∂"},          {"&nabla;", "∇"},
    {"&isin;", "∈"},          {"&forall;", "∀"},     {"&exist;", "∃"},         {"&sdot;", "⋅"},
    {"&equiv;", "≡"},         {"&dd;", "d"},         {"&DifferentialD;", "d"}, {"&ee;", "e"},
    {"&ExponentialE;", "e"},  {"&ImaginaryI;", "i"},
};

constexpr Spelling kVariants[] = {
    {"normal", "\\mathrm"},          {"bold", "\\mathbf"},          {"italic", "\\mathit"},
    {"bold-italic", "\\boldsymbol"}, {"double-struck", "\\mathbb"}, {"script", "\\mathcal"},
    {"bold-script", "\\mathcal"},    {"fraktur", "\\mathfrak"},     {"bold-fraktur", "\\mathfrak"},
    {"sans-serif", "\\mathsf"},      {"monospace", "\\mathtt"},
};

constexpr Spelling kOverAccents[] = {
    {"^", "\\hat"},       {"ˆ", "\\hat"},        {"\u0302", "\\hat"},      {"~", "\\tilde"},
    {"˜", "\\tilde"},     {"\u0303", "\\tilde"}, {"¯", "\\overline"},      {"‾", "\\overline"},
    {"―", "\\overline"},  {"_", "\\overline"},   {"\u0304", "\\bar"},      {"\u0305", "\\overline"},
    {"→", "\\vec"},       {"\u20D7", "\\vec"},   {"←", "\\overleftarrow"}, {"↔", "\\overleftrightarrow"},
    {".", "\\dot"},       {"˙", "\\dot"},        {"\u0307", "\\dot"},      {"¨", "\\ddot"},
    {"\u0308", "\\ddot"}, {"ˇ", "\\check"},      {"˘", "\\breve"},         {"´", "\\acute"},
    {"`", "\\grave"},     {"⏞", "\\overbrace"},  {"︷", "\\overbrace"},
};

constexpr Spelling kUnderAccents[] = {
    {"_", "\\underline"},      {"¯", "\\underline"},  {"‾", "\\underline"},   {"―", "\\underline"},
    {"\u0332", "\\underline"}, {"⏟", "\\underbrace"}, {"︸", "\\underbrace"},
};

// `notation` may hold several words, but the whole value is compared, so `top bottom` matches no
// entry and gives the bare content.
constexpr Spelling kEnclosures[] = {
    {"radical", "\\sqrt"}, {"top", "\\overline"},     {"bottom", "\\underline"},
    {"box", "\\boxed"},    {"roundedbox", "\\boxed"},
};

constexpr std::string_view kFunctions[] = {
    "sin",  "cos",  "tan", "cot", "sec", "csc", "arcsin", "arccos", "arctan", "sinh", "cosh",
    "tanh", "coth", "exp", "log", "ln",  "lg",  "arg",    "deg",    "dim",    "ker",  "hom",
};
constexpr std::string_view kFunctionsWithLimits[] = {"lim", "liminf", "limsup", "max", "min",
                                                     "sup", "inf",    "det",    "gcd", "Pr"};
constexpr std::string_view kLargeOperators[] = {"∑", "∏", "∐", "⋃", "⋂", "⋁", "⋀",
                                                "⨁", "⨂", "⨀", "∫", "∬", "∭", "∮"};

// `|` and `‖` are in both lists, as they open and close alike; the place in the row decides.
constexpr std::string_view kOpeningFences[] = {"(", "[", "{", "|", "‖", "⟨", "⌈", "⌊"};
constexpr std::string_view kClosingFences[] = {")", "]", "}", "|", "‖", "⟩", "⌉", "⌋"};

std::string convert(const Element& element);

// Tells a listed character with an empty spelling, which is to vanish, from an unlisted one, for
// which callers supply their own fallback.
std::optional<std::string_view> spelling_of(std::span<const Spelling> table, std::string_view mathml)
{
    const auto found = std::ranges::find(table, mathml, &Spelling::mathml);
    return found == table.end() ? std::nullopt : std::optional(found->tex);
}

// True for `\sin` or `x\alpha`; false for `\{`, which has no letter at the end, and for `sin`,
// which has no backslash before its letters.
bool ends_in_command_word(std::string_view tex)
{
    const auto before_word = std::find_if_not(tex.rbegin(), tex.rend(), is_ascii_alpha);
    return before_word != tex.rbegin() && before_word != tex.rend() && *before_word == '\\';
}

/// Appends, with a blank where a command would otherwise run into a letter.
void append_tex(std::string& tex, std::string_view more)
{
    // Only the end is examined, so the cost of this test does not grow with the formula. The tail
    // must hold the backslash and the whole name: `\overleftrightarrow` takes 19 of the 24.
    constexpr std::size_t kLongestCommand = 24;
    const std::string_view tail =
        std::string_view(tex).substr(tex.size() - std::min(tex.size(), kLongestCommand));
    // `\sin` then `x` gives `\sin x`, since `\sinx` would be another command. A digit, brace or
    // backslash ends the name by itself and needs no blank.
    if (!more.empty() && is_ascii_alpha(more.front()) && ends_in_command_word(tail))
        tex += ' ';
    tex += more;
}

std::string escaped(std::string_view text, std::span<const Spelling> table)
{
    std::string tex;
    while (!text.empty()) {
        const std::string_view character = text.substr(0, utf8_decode(text).size);
        append_tex(tex, spelling_of(table, character).value_or(character));
        text.remove_prefix(character.size());
    }
    return tex;
}

std::string braced(std::string_view tex)
{
    return concat({"{", tex, "}"});
}

std::string command(std::string_view name, std::string_view argument)
{
    return concat({name, braced(argument)});
}

std::string token_text(const Element& token)
{
    std::string text = collapse_whitespace(token.text);
    if (contains(text, '&'))
        for (const auto& [entity, character] : kMathEntities)
            text = replace_all(text, entity, character);
    return text;
}

/// An element that is missing reads as an empty one.
const Element& child(const Element& element, std::size_t index)
{
    // Never destroyed: work apart from the window's thread may still read it as the process exits.
    static const Element& none = *new Element;
    return index < element.children.size() ? element.children[index] : none;
}

// A missing child converts to nothing, so an `mfrac` holding only an a gives `\frac{a}{}`, which
// still has both arguments.
std::string child_tex(const Element& element, std::size_t index)
{
    return convert(child(element, index));
}

std::string sequence(std::span<const Element> elements)
{
    std::string tex;
    for (const Element& element : elements)
        append_tex(tex, convert(element));
    return tex;
}

std::string in_variant(const Element& element, std::string_view tex, std::string_view usual = {})
{
    const std::string_view font =
        spelling_of(kVariants, html_attr(element.attrs, "mathvariant")).value_or(usual);
    return font.empty() || tex.empty() ? std::string(tex) : command(font, tex);
}

std::string token(const Element& element)
{
    const std::string text = token_text(element);
    // Comes first, so a known function name is written as its command whatever `mathvariant` the
    // element has.
    if (is_one_of(text, kFunctions) || is_one_of(text, kFunctionsWithLimits))
        return '\\' + text;

    const std::string tex = escaped(text, kMathCharacters);
    // An operator spelled in several letters, such as `rank`, is set upright with the spacing of a
    // function name; with any other character in it, it is treated as a symbol.
    if (element.name == "mo" && text.size() > 1 && consists_of(text, is_ascii_alpha))
        return command("\\operatorname", tex);
    // Only an identifier of one letter is set in italics.
    return in_variant(element, tex, element.name == "mi" && utf8_length(text) > 1 ? "\\mathrm" : "");
}

std::string text(const Element& element)
{
    const std::string words = escaped(token_text(element), kTextCharacters);
    if (element.name == "ms")
        return command("\\text", '"' + words + '"');
    return words.empty() ? words : command("\\text", words);
}

std::string space(const Element& element)
{
    const std::string width = html_attr(element.attrs, "width");
    const double amount = leading_double(width);
    // 1.5em gives `\quad` and 2em `\qquad`; other widths above 0, such as 0.5em or 20px, give a
    // thin space. Named widths like `thinmathspace` carry no number and are known by their ending.
    if (width.ends_with("em") && amount >= 1)
        return amount >= 2 ? "\\qquad" : "\\quad";
    return amount > 0 || width.ends_with("mathspace") ? "\\," : "";
}

std::string delimiter(std::string_view fence)
{
    // A fence that can stretch is one character; anything else, the empty fence included, becomes
    // `.`, the invisible delimiter of TeX.
    return utf8_length(fence) == 1 ? escaped(fence, kMathCharacters) : ".";
}

// `\left` and `\right` must come in pairs, so both are written even where a fence is missing: a
// lone opening brace around x gives `\left\{x\right.`.
std::string between_fences(std::string_view open, std::string_view tex, std::string_view close)
{
    std::string fenced = "\\left" + delimiter(open);
    append_tex(fenced, tex);
    return fenced + "\\right" + delimiter(close);
}

/// Whether an item rises well above a line of text: a fraction, a table, or a large operator with limits.
bool is_tall(const Element& element)
{
    // A script alone does not make an item tall; on a base such as ∑ it does, as limits may stand
    // above and below it.
    if (is_one_of(element.name, {"msub", "msup", "msubsup", "munder", "mover"}))
        return is_one_of(token_text(child(element, 0)), kLargeOperators);
    return is_one_of(element.name, {"mfrac", "mtable", "munderover"}) ||
           (element.name == "mrow" && std::ranges::any_of(element.children, is_tall));
}

/// Whether a fence asks in so many words to grow with what it encloses, as one written with `\left` does.
bool asks_to_stretch(const Element& fence)
{
    return html_keyword_attr(fence.attrs, "stretchy") == "true";
}

bool is_operator_among(const Element& element, WordList operators)
{
    return element.name == "mo" && is_one_of(token_text(element), operators);
}

/// Fences at the ends of a row stretch to its height, and a lone opening one does so before a table of cases.
std::string row(const Element& element)
{
    const std::span<const Element> items = element.children;
    // The size test comes first because the code below reads the second and the last item. A row
    // such as (x) leaves here with plain parentheses, unless its first fence asks to stretch.
    if (items.size() < 2 || !is_operator_among(items.front(), kOpeningFences) ||
        (!asks_to_stretch(items.front()) && std::ranges::none_of(items, is_tall)))
        return sequence(items);
    // Around a fraction of a and b this gives `\left(\frac{a}{b}\right)`. With two fences and
    // nothing else, the middle span has length 0 and the pair is empty.
    if (is_operator_among(items.back(), kClosingFences))
        return between_fences(token_text(items.front()), sequence(items.subspan(1, items.size() - 2)),
                              token_text(items.back()));
    if (items[1].name == "mtable")
        return between_fences(token_text(items.front()), sequence(items.subspan(1)), "");
    return sequence(items);
}

// An attribute that is present but empty counts as given: empty `separators` means none, while
// leaving the attribute out means a comma.
std::string attribute_or(const Element& element, std::string_view name, std::string_view usual)
{
    return html_has_attr(element.attrs, name) ? html_attr(element.attrs, name) : std::string(usual);
}

std::string fenced(const Element& element)
{
    std::u32string separators = utf8_code_points(attribute_or(element, "separators", ","));
    std::erase(separators, U' ');

    std::string tex;
    // Separators are used in turn and the last one repeats: with `;,` and the children a, b, c, d
    // the indexes are 0, 1, 1, giving a;b,c,d between the fences.
    for (std::size_t i = 0; i < element.children.size(); ++i) {
        if (i > 0 && !separators.empty())
            append_tex(tex,
                       escaped(utf8_encode(separators[std::min(i, separators.size()) - 1]), kMathCharacters));
        append_tex(tex, child_tex(element, i));
    }
    return between_fences(attribute_or(element, "open", "("), tex, attribute_or(element, "close", ")"));
}

std::string fraction(const Element& element)
{
    const std::string thickness = html_attr(element.attrs, "linethickness");
    // Only a thickness of zero removes the line, as a binomial needs: `0` and `0pt` do, `0.5pt`,
    // `thin` and a missing attribute do not.
    const bool has_rule = !thickness.starts_with('0') || leading_double(thickness) > 0;
    return (has_rule ? "\\frac" : "\\genfrac{}{}{0pt}{}") + braced(child_tex(element, 0)) +
           braced(child_tex(element, 1));
}

std::string square_root(const Element& element)
{
    // `msqrt` may have any number of children under the one root sign, so they are read as a row.
    return command("\\sqrt", row(element));
}

std::string root(const Element& element)
{
    // MathML gives the base first and the index second; TeX wants the index first.
    return command("\\sqrt[" + child_tex(element, 1) + "]", child_tex(element, 0));
}

/// The first child, in a form that takes scripts as a whole.
std::string script_base(const Element& element)
{
    const std::string tex = child_tex(element, 0);
    // A token can carry a script as it stands. Anything else needs braces: x squared, raised to 3,
    // must be `{x^{2}}^{3}`, as TeX rejects a double superscript. An empty base becomes `{}`, so
    // that the script still has something to hang on.
    return !tex.empty() && is_one_of(child(element, 0).name, {"mi", "mn", "mo"}) ? tex : braced(tex);
}

std::string script(char sign, const Element& element)
{
    const std::string tex = convert(element);
    // No sign without content, so an empty or missing script leaves no `^{}` behind.
    return tex.empty() ? tex : sign + braced(tex);
}

std::string subscript(const Element& element)
{
    return script_base(element) + script('_', child(element, 1));
}

std::string superscript(const Element& element)
{
    return script_base(element) + script('^', child(element, 1));
}

std::string both_scripts(const Element& element)
{
    return subscript(element) + script('^', child(element, 2));
}

bool takes_limits(const Element& base)
{
    const std::string name = token_text(base);
    return is_one_of(name, kLargeOperators) || is_one_of(name, kFunctionsWithLimits);
}

/// Sets a mark under or over a base: as an accent if it is one, else with the `stack` command.
std::string marked(std::string_view base, const Element& mark, std::span<const Spelling> accents,
                   std::string_view stack)
{
    if (const auto accent = spelling_of(accents, token_text(mark)))
        return command(*accent, base);
    return command(stack, convert(mark)) + braced(base);
}

std::string under(const Element& element)
{
    if (takes_limits(child(element, 0)))
        return subscript(element);
    return marked(child_tex(element, 0), child(element, 1), kUnderAccents, "\\underset");
}

std::string over(const Element& element)
{
    if (takes_limits(child(element, 0)))
        return superscript(element);
    return marked(child_tex(element, 0), child(element, 1), kOverAccents, "\\overset");
}

std::string under_and_over(const Element& element)
{
    if (takes_limits(child(element, 0)))
        return both_scripts(element);
    return marked(under(element), child(element, 2), kOverAccents, "\\overset");
}

// Scripts come in pairs, lower then upper: first those behind the base and, after `mprescripts`,
// those in front. F with 1, 2, `mprescripts`, 3, 4 gives `{}_{3}^{4}F_{1}^{2}`. The empty group
// before each further pair keeps it from being a double script.
std::string multiscripts(const Element& element)
{
    std::string before;
    std::string after;
    std::string* side = &after;
    for (std::size_t i = 1; i < element.children.size();) {
        if (child(element, i).name == "mprescripts") {
            side = &before;
            ++i;
            continue;
        }
        *side += "{}" + script('_', child(element, i)) + script('^', child(element, i + 1));
        i += 2;
    }
    // The first pair hangs on the base itself.
    return concat({before, script_base(element), strip_prefix(after, "{}").value_or("")});
}

std::string table_row(const Element& element)
{
    std::vector<std::string> cells;
    // A labelled row begins with its equation number.
    for (std::size_t i = element.name == "mlabeledtr" ? 1 : 0; i < element.children.size(); ++i)
        cells.push_back(child_tex(element, i));
    return join(cells, " & ");
}

std::string table(const Element& element)
{
    std::vector<std::string> rows;
    for (const Element& item : element.children)
        rows.push_back(convert(item));
    // `matrix` draws no fences of its own; any that belong to the table come from the row around
    // it.
    return "\\begin{matrix}" + join(rows, " \\\\ ") + "\\end{matrix}";
}

std::string styled(const Element& element)
{
    const std::string tex = in_variant(element, row(element));
    const bool display = !tex.empty() && html_attr(element.attrs, "displaystyle") == "true";
    // The braces confine the switch to this element; without them it would reach to the end of the
    // group around it.
    return display ? braced("\\displaystyle " + tex) : tex;
}

std::string enclosed(const Element& element)
{
    const auto enclosure = spelling_of(kEnclosures, html_attr(element.attrs, "notation"));
    return enclosure ? command(*enclosure, row(element)) : row(element);
}

std::string phantom(const Element& element)
{
    return command("\\phantom", row(element));
}

std::string first_child(const Element& element)
{
    return child_tex(element, 0);
}

// An annotation gives the same formula in another form, so writing it out would repeat the
// content.
std::string nothing(const Element&)
{
    return {};
}

std::string convert(const Element& element)
{
    // Never destroyed: work apart from the window's thread may still read it as the process exits.
    static const auto& converters =
        *new std::unordered_map<std::string_view, std::string (*)(const Element&)>{
            {"mi", token},
            {"mn", token},
            {"mo", token},
            {"mtext", text},
            {"ms", text},
            {"mspace", space},
            {"mfenced", fenced},
            {"mfrac", fraction},
            {"msqrt", square_root},
            {"mroot", root},
            {"msub", subscript},
            {"msup", superscript},
            {"msubsup", both_scripts},
            {"munder", under},
            {"mover", over},
            {"munderover", under_and_over},
            {"mmultiscripts", multiscripts},
            {"mtable", table},
            {"mtr", table_row},
            {"mlabeledtr", table_row},
            {"mstyle", styled},
            {"menclose", enclosed},
            {"mphantom", phantom},
            {"maction", first_child},
            {"annotation", nothing},
            {"annotation-xml", nothing},
        };
    // Names without a converter, `mrow` and `mtd` among them, are read as rows, so an unknown
    // wrapper loses only itself and not its children.
    const auto found = converters.find(element.name);
    return found == converters.end() ? row(element) : found->second(element);
}

}  // namespace

std::string mathml_to_tex(std::string_view mathml)
{
    return convert(read_mathml(mathml));
}

}  // namespace quorvel
