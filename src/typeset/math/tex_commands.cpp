/*
 * Turns a TeX command into a `MathNode`. `parse_command` first tries the names that stand for a
 * node by themselves, then those that read arguments from the `Parser`, and reports an error if
 * neither knows the name. The parser is shared and moves forward with each read, so the functions
 * here must read in the order of the source, even where the children of the node are stored in
 * another order. An empty `std::optional` means that the name was not recognised, whereas a
 * command with nothing to show gives an empty list.
 */
#include "foundation/text.h"
#include "foundation/utf8.h"
#include "typeset/math/tex_grammar.h"
#include "typeset/math/tex_vocabulary.h"

namespace quorvel::tex {
namespace {

using Kind = MathNode::Kind;

constexpr float kSpaceBeforeMod = 0.667f;

MathNode make_space(float width)
{
    return {.kind = Kind::Space, .space = width};
}

MathNode make_text(std::string text, MathVariant variant = MathVariant::None)
{
    return {.kind = Kind::Text, .variant = variant, .text = std::move(text)};
}

// With `limits`, scripts go above and below the word in display style, as long as the node's
// limits mode is `ByStyle`.
MathNode make_operator(std::string_view word, bool limits)
{
    return {.cls = MathClass::Op, .text = std::string(word), .limits = limits};
}

MathNode with_class(MathNode node, MathClass cls)
{
    // The class is set on a list around the content, so that the whole of it is spaced as one
    // item.
    MathNode list = as_list(std::move(node));
    list.cls = cls;
    return list;
}

void restyle(MathNode& node, MathVariant variant)
{
    // Any earlier variant is overwritten. An inner alphabet command has already been applied when
    // the outer one restyles its argument, so the outer one wins for symbols.
    if (node.is_symbol())
        node.variant = variant;
    for (MathNode& child : node.children)
        restyle(child, variant);
}

std::string flat_text(const MathNode& node)
{
    if (node.is_symbol())
        return utf8_encode(node.cp);
    // A space becomes one blank whatever its width, so the letters of arg, a thin space and the
    // letters of max give "arg max".
    std::string text = node.kind == Kind::Space ? " " : node.text.str();
    for (const MathNode& child : node.children)
        text += flat_text(child);
    return text;
}

MathNode parse_accent(Parser& parser, const AccentCommand& accent)
{
    // Only `WideBelow` puts the mark under its argument, and only `Narrow` keeps it from
    // stretching. The layout looks at `stretchy` too when it decides whether a brace takes its
    // scripts as limits.
    return with_children({.kind = Kind::Accent,
                          .cp = accent.mark,
                          .over = accent.shape != AccentShape::WideBelow,
                          .stretchy = accent.shape != AccentShape::Narrow},
                         parser.parse_arg());
}

MathNode parse_in_alphabet(Parser& parser, MathVariant variant)
{
    MathNode argument = parser.parse_arg();
    restyle(argument, variant);
    return argument;
}

MathNode parse_fraction(Parser& parser, const FractionShape& shape)
{
    // The numerator is read in a statement of its own because C++ does not fix the order in which
    // the arguments of a call are evaluated; two reads in one call could swap the parts.
    MathNode numerator = parser.parse_arg();
    return make_fraction(std::move(numerator), parser.parse_arg(), shape);
}

MathNode parse_arrow(Parser& parser, char32_t arrow)
{
    // The optional text comes first in the source but is the last child: the layout expects the
    // arrow, the text above and then the text below.
    std::optional<MathNode> below = parser.parse_optional();
    MathNode node =
        with_children({.kind = Kind::OverUnder, .cls = MathClass::Rel, .stretchy = true},
                      MathNode{.cls = MathClass::Rel, .cp = arrow, .stretchy = true}, parser.parse_arg());
    // No empty child is added in its place, since the layout tells from the number of children
    // whether there is a lower text.
    if (below)
        node.children.push_back(std::move(*below));
    return node;
}

std::optional<MathNode> parse_big_delimiter(Parser& parser, std::string_view name)
{
    // A stem counts only if the rest of the name is a known ending. For biggl, the stem big leaves
    // gl; if that is no ending, the search goes on and bigg can match with l. The delimiter is
    // read only after a match, so an unknown name consumes nothing.
    for (const auto& [stem, size] : kBigStems)
        if (const std::optional<std::string_view> rest = strip_prefix(name, stem))
            if (const auto* ending = find_named(kBigEndings, *rest))
                return MathNode{.cls = ending->value, .cp = parser.parse_delim(), .big = size};
    return std::nullopt;
}

MathNode parse_operatorname(Parser& parser)
{
    // The star stands before the argument and must be taken first, or it would be read as the
    // argument itself.
    const bool starred = parser.accept(Tok::character('*'));
    return make_operator(flat_text(parser.parse_arg()), starred);
}

MathNode parse_genfrac(Parser& parser)
{
    FractionShape shape;
    // The six arguments are read in order: two delimiters, the rule's thickness, the style, and
    // then the numerator and denominator in `parse_fraction`.
    shape.fences.left = parser.parse_delim_group();
    shape.fences.right = parser.parse_delim_group();
    // Only the presence of a rule is kept: a thickness of 0 removes it, and any other text leaves
    // it, without its thickness being used.
    shape.rule = !is_one_of(parser.parse_text_arg(), {"0pt", "0"});
    // The digit is cast directly, so "1" gives the enumerator with the value 1, and `MathStyle`
    // must keep its values 0 to 3 in TeX's order. An empty argument leaves the style unset by this
    // command.
    if (const std::string style = parser.parse_text_arg(); starts_with_any(style, {"0", "1", "2", "3"}))
        shape.style = static_cast<MathStyle>(style.front() - '0');
    return parse_fraction(parser, shape);
}

MathNode parse_sqrt(Parser& parser)
{
    // The index is written before the radicand but stored after it, and only if it was given.
    std::optional<MathNode> index = parser.parse_optional();
    MathNode radical = with_children({.kind = Kind::Radical}, parser.parse_arg());
    if (index)
        radical.children.push_back(std::move(*index));
    return radical;
}

MathNode parse_left_right(Parser& parser)
{
    Fences fences{.left = parser.parse_delim()};
    // The body runs up to the matching \right, which is left for this function to take. If it is
    // missing, the error is reported and the body is still fenced, with the right fence at its
    // default.
    MathNode body = parser.parse_seq(Scope::Group);
    if (parser.accept(Tok::command("right")))
        fences.right = parser.parse_delim();
    else
        parser.fail("missing \\right");
    return make_fenced(std::move(body), fences);
}

/// Completes a node with the argument as its only child.
MathNode around_arg(Parser& parser, MathNode node)
{
    return with_children(std::move(node), parser.parse_arg());
}

/// Completes a node with a base and a script, which are written in the opposite order.
MathNode around_script_and_base(Parser& parser, MathNode node)
{
    // The script is read first but stored second, as `Layout::over_under` takes the base from
    // child 0 and the script from child 1.
    MathNode script = parser.parse_arg();
    return with_children(std::move(node), parser.parse_arg(), std::move(script));
}

/// The argument in parentheses that stand off from the formula, after the nodes of a prefix.
template <typename... Nodes>
MathNode parse_modulus(Parser& parser, Nodes... prefix)
{
    // The prefix goes between the opening parenthesis and the argument: \pmod passes the word and
    // a space, \pod nothing. Only one argument of this call reads from the parser, so their order
    // of evaluation does not matter.
    return with_children(make_list(), make_space(kSpaceBeforeMod), make_atom({U'(', MathClass::Open}),
                         std::move(prefix)..., parser.parse_arg(), make_atom({U')', MathClass::Close}));
}

// No argument is read: what follows the command stays in the surrounding row. The unnamed
// parameter is there to fit the type of the entries in `kConstructions`.
MathNode make_mod(Parser&)
{
    return with_children(make_list(), make_space(kSpaceBeforeMod), make_text("mod"), make_space(kWordSpace));
}

MathNode parse_not(Parser& parser)
{
    MathNode argument = parser.parse_arg();
    // A symbol with a negated character of its own is replaced by it and spaced as a relation.
    // Anything else is wrapped in a negation node that keeps the argument's class.
    if (const std::optional<char32_t> negated = negated_form(argument.cp); negated && argument.is_symbol()) {
        argument.cp = *negated;
        argument.cls = MathClass::Rel;
        return argument;
    }
    // The class is copied before the call below moves the argument away.
    const MathClass cls = argument.cls;
    return with_children({.kind = Kind::Negation, .cls = cls}, std::move(argument));
}

MathNode parse_kern(Parser& parser)
{
    return make_space(parser.parse_length());
}

MathNode bare_arg(Parser& parser)
{
    return parser.parse_arg();
}

MathNode drop_text_arg(Parser& parser)
{
    // The argument is read although nothing uses it; left in the input, its text would be set as
    // part of the formula.
    parser.parse_text_arg();
    return make_list();
}

MathNode arg_without_color(Parser& parser)
{
    parser.parse_text_arg();
    return parser.parse_arg();
}

/// The commands that each have a syntax or a shape of their own.
constexpr Named<MathNode (*)(Parser&)> kConstructions[] = {
    {"operatorname", parse_operatorname},
    {"genfrac", parse_genfrac},
    {"sqrt", parse_sqrt},
    {"left", parse_left_right},
    {"begin", parse_environment},
    {"substack", parse_substack},
    {"not", parse_not},
    {"overline", [](Parser& p) { return around_arg(p, {.kind = Kind::Line}); }},
    {"underline", [](Parser& p) { return around_arg(p, {.kind = Kind::Line, .over = false}); }},
    {"overset", [](Parser& p) { return around_script_and_base(p, {.kind = Kind::OverUnder}); }},
    {"overarc", [](Parser& p) { return around_script_and_base(p, {.kind = Kind::OverUnder}); }},
    {"underset",
     [](Parser& p) { return around_script_and_base(p, {.kind = Kind::OverUnder, .over = false}); }},
    {"stackrel",
     [](Parser& p) {
         // These values are given by position, so `kind` and `cls` must stay the first two members
         // of `MathNode`.
         return around_script_and_base(p, {Kind::OverUnder, MathClass::Rel});
     }},
    {"phantom", [](Parser& p) { return around_arg(p, {.kind = Kind::Phantom}); }},
    {"hphantom", [](Parser& p) { return around_arg(p, {.kind = Kind::Phantom, .keeps_height = false}); }},
    {"vphantom", [](Parser& p) { return around_arg(p, {.kind = Kind::Phantom, .keeps_width = false}); }},
    {"pmod", [](Parser& p) { return parse_modulus(p, make_text("mod"), make_space(kWordSpace)); }},
    {"pod", parse_modulus<>},
    {"bmod", [](Parser&) { return with_class(make_text("mod"), MathClass::Bin); }},
    {"mod", make_mod},
    {"hspace", [](Parser& p) { return make_space(p.parse_braced_length()); }},
    {"hskip", parse_kern},
    {"kern", parse_kern},
    {"mkern", parse_kern},
    {"mskip", parse_kern},
    {"color", drop_text_arg},
    {"tag", drop_text_arg},
    {"label", drop_text_arg},
    {"textcolor", arg_without_color},
    {"colorbox", arg_without_color},
    {"boxed", bare_arg},
    {"vcenter", bare_arg},
    {"ensuremath", bare_arg},
};

std::optional<MathNode> command_without_arguments(std::string_view name)
{
    // The tables are tried in turn and the first match wins, so a name found in two of them
    // follows the earlier one.
    if (const std::optional<Symbol> symbol = find_symbol(name))
        return make_atom(*symbol);
    if (const auto* escaped = find_named(kEscapedCharacters, name))
        return make_atom(escaped->value);
    if (const auto* space = find_named(kSpaces, name))
        return make_space(space->value);
    // The table gives the word to be shown, which may differ from the command, and such operators
    // take limits. The function names below are shown as they are written and do not.
    if (const auto* op = find_named(kNamedOps, name))
        return make_operator(op->value, true);
    if (is_one_of(name, kFunctionNames))
        return make_operator(name, false);
    if (is_one_of(name, kIgnoredCommands))
        return make_list();
    return std::nullopt;
}

std::optional<MathNode> command_with_arguments(Parser& parser, std::string_view name, Scope scope)
{
    // Each table is searched by name before anything is read, so the parser has not moved when a
    // later one is tried.
    if (const auto* fraction = find_named(kFractions, name))
        return parse_fraction(parser, fraction->value);
    if (const auto* construction = find_named(kConstructions, name))
        return construction->value(parser);
    if (const auto* accent = find_named(kAccents, name))
        return parse_accent(parser, *accent);
    if (const auto* font = find_named(kFonts, name))
        return parse_in_alphabet(parser, font->value);
    if (const auto* text = find_named(kTextCommands, name))
        return make_text(parser.parse_text_arg(), text->value);
    if (const auto* cls = find_named(kClassCommands, name))
        return with_class(parser.parse_arg(), cls->value);
    if (const auto* arrow = find_named(kExtensibleArrows, name))
        return parse_arrow(parser, arrow->value);
    // A style has no argument but applies to everything after it within the same scope, so the
    // rest of that scope is parsed here and becomes its content.
    if (const auto* style = find_named(kStyles, name))
        return with_children({.kind = Kind::Style, .style = style->value}, parser.parse_seq(scope));
    // This comes last because it matches names by their stems; full names in the tables above go
    // first.
    return parse_big_delimiter(parser, name);
}

}  // namespace

MathNode parse_command(Parser& parser, std::string_view name, Scope scope)
{
    // Nothing is read from the parser in this step. The node is moved out of the optional, which
    // spares a copy of its whole tree.
    if (std::optional<MathNode> node = command_without_arguments(name))
        return std::move(*node);
    if (std::optional<MathNode> node = command_with_arguments(parser, name, scope))
        return std::move(*node);

    std::string source = concat({"\\", name});
    // A separator belongs to the construct around it; one that arrives here has none to divide,
    // and leaves an empty list behind.
    if (is_one_of(name, kSeparatingCommands)) {
        parser.fail("misplaced " + source);
        return make_list();
    }
    parser.fail("unknown command " + source);
    // The unknown command is shown as text with its backslash, so that it stays visible in the
    // formula. The message needs `source` too, so the move comes after it.
    return make_text(std::move(source));
}

}  // namespace quorvel::tex
