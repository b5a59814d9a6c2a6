/*
 * Parses what follows an atom in a formula: subscripts, superscripts, primes and the two limits
 * commands, in whatever order they come. `attach_scripts` loops until the next token is none of
 * these, gathering both scripts in a `Scripts` value while limits settings go straight onto the
 * base. Only if a script was found does `make_scripts` wrap the base in a new node.
 */
#include "typeset/math/tex_grammar.h"

namespace quorvel::tex {
namespace {

constexpr Tok kPrime = Tok::character('\'');

/// One, two and three primes as single characters.
constexpr std::u32string_view kPrimeForms = U"′″‴";

struct Scripts {
    std::optional<MathNode> subscript;
    std::optional<MathNode> superscript;
};

// Parses the argument before looking for an earlier script, so the repeated one in x^2^3 has been
// consumed when `fail` is called.
void read_script(Parser& parser, std::optional<MathNode>& script, std::string_view fault_if_repeated)
{
    MathNode argument = parser.parse_arg();
    if (script)
        parser.fail(fault_if_repeated);
    else
        script = std::move(argument);
}

void read_primes(Parser& parser, std::optional<MathNode>& superscript)
{
    // Noted before the next line fills the optional: x'^2 may continue its superscript, but in
    // x^2'^3 the second ^ goes back to `attach_scripts` and is a double superscript.
    const bool begins_superscript = !superscript;
    superscript = as_list(std::move(superscript).value_or(make_list()));
    while (parser.accept(kPrime)) {
        std::size_t count = 1;
        // Takes the longest form first: five primes become one triple and one double character.
        while (count < kPrimeForms.size() && parser.accept(kPrime))
            ++count;
        superscript->children.push_back(make_atom({kPrimeForms[count - 1]}));
    }
    // As in TeX, the exponent of x'^2 continues the superscript that the prime began.
    if (begins_superscript && parser.accept(kSup))
        superscript->children.push_back(parser.parse_arg());
}

MathNode make_scripts(MathNode base, Scripts scripts)
{
    // The flags tell a missing script from an empty one, since a missing script is passed on as an
    // empty list. The class is copied here, before the base is moved away.
    MathNode node{.kind = MathNode::Kind::Scripts,
                  .cls = base.cls,
                  .has_subscript = scripts.subscript.has_value(),
                  .has_superscript = scripts.superscript.has_value()};
    return with_children(std::move(node), std::move(base), std::move(scripts.subscript).value_or(make_list()),
                         std::move(scripts.superscript).value_or(make_list()));
}

}  // namespace

MathNode attach_scripts(Parser& parser, MathNode base)
{
    Scripts scripts;
    while (true) {
        // May stand before, between or after the scripts; the last one wins.
        if (parser.accept(Tok::command("limits")))
            base.limits_mode = MathNode::LimitsMode::Always;
        else if (parser.accept(Tok::command("nolimits")))
            base.limits_mode = MathNode::LimitsMode::Never;
        else if (parser.accept(kSup))
            read_script(parser, scripts.superscript, "double superscript");
        else if (parser.accept(kSub))
            read_script(parser, scripts.subscript, "double subscript");
        else if (parser.peek() == kPrime)
            read_primes(parser, scripts.superscript);
        else
            break;
    }
    if (scripts.subscript || scripts.superscript)
        return make_scripts(std::move(base), std::move(scripts));
    return base;
}

}  // namespace quorvel::tex
