/*
 * Builds the tree of a formula by recursive descent. `parse_seq` peeks at tokens from the scanner
 * until its scope ends and passes each item through `parse_token` to `build_node`, which goes back
 * to `parse_seq` for a group. One `Allowance` is shared by reference with any parser started
 * inside another, so its bounds hold for the formula as a whole. The functions at the end set up
 * an allowance and a parser for each call, then gather the tree, the first fault and the notice.
 */
#include "typeset/math/tex_parser.h"

#include <algorithm>
#include <cassert>
#include <iterator>
#include <utility>
#include <vector>

#include "foundation/text.h"
#include "typeset/code_point_range.h"
#include "typeset/math/tex_grammar.h"

namespace quorvel::tex {
namespace {

using Kind = MathNode::Kind;

/// Integrals keep their scripts at their side even in display style.
constexpr CodePointRange kIntegrals[] = {{0x222B, 0x2233}, {0x2A0C}};

// The first four end any scope, so that an unclosed cell or bracket cannot swallow the end of what
// surrounds it. The rest count only in their own scope: in `[{]}]` the inner `]` is read in group
// scope and is an ordinary character.
bool ends_scope(Tok token, Scope scope)
{
    if (token == kEnd || token == kEndGroup || token == Tok::command("right") || token == Tok::command("end"))
        return true;
    if (scope == Scope::Cell)
        return token == kAmp || token == kRowBreak || token == Tok::command("cr");
    return scope == Scope::Brackets && token == Tok::character(']');
}

bool is_infix_fraction(std::string_view name)
{
    return is_one_of(name, {"over", "atop", "above", "choose"});
}

bool is_infix_fraction(Tok token)
{
    return token.kind == Tok::Kind::Command && is_infix_fraction(token.name);
}

/// The first half of a fraction written as `a \over b`.
struct InfixFraction {
    // Being set is what tells `parse_seq` that there is a fraction; in `\over b` it is set, but to
    // an empty list.
    std::optional<MathNode> numerator;
    FractionShape shape;
};

// A second such command in one sequence replaces the numerator: `a \over b \over c` records a
// fault and goes on as b over c.
void read_infix(Parser& parser, InfixFraction& infix, MathNode numerator)
{
    const std::string_view name = parser.next().name;
    if (infix.numerator)
        parser.fail(concat({"ambiguous \\", name}));
    // The thickness is read only to get it out of the way; left in place it would become part of
    // the denominator.
    if (name == "above")
        parser.parse_length();
    if (name == "choose")
        infix.shape.fences = kParentheses;
    infix.shape.rule = is_one_of(name, {"over", "above"});
    infix.numerator = std::move(numerator);
}

/// The items of a sequence as they are read. A long one, as a formula of megabytes has, is gathered in
/// pieces and joined once at its end, each piece let go as it is joined: a vector that grows by doubling
/// would at its last growth hold the items twice over.
class SequenceItems {
public:
    /// Given a row, each item goes there as it is pushed, and none is kept.
    explicit SequenceItems(const MathRowSink* row) : row_(row) {}

    void push(MathNode item)
    {
        if (row_) {
            (*row_)(std::move(item));
            return;
        }
        last_.push_back(std::move(item));
        if (last_.size() == kPiece)
            full_.push_back(std::exchange(last_, {}));
    }

    // Leaves nothing behind, so `parse_seq` can call it once for the numerator and again for the
    // denominator.
    std::vector<MathNode> take()
    {
        if (full_.empty())
            return std::exchange(last_, {});
        std::vector<MathNode> items;
        // Has to come before `last_` is emptied into `full_`. For 150,000 items it is two pieces
        // of 65,536 and 18,928 more.
        items.reserve(full_.size() * kPiece + last_.size());
        full_.push_back(std::exchange(last_, {}));
        for (std::vector<MathNode>& piece : full_) {
            std::ranges::move(piece, std::back_inserter(items));
            // Swapping with a fresh vector gives the storage back, which `clear` would not do.
            std::vector<MathNode>().swap(piece);
        }
        full_.clear();
        return items;
    }

private:
    /// Of some megabytes, so that each piece is mapped apart from the heap and goes back when let go.
    static constexpr std::size_t kPiece = 1 << 16;

    const MathRowSink* row_;
    std::vector<std::vector<MathNode>> full_;
    std::vector<MathNode> last_;
};

// An empty optional means that the token is no delimiter; 0 means that a `.` asked for none.
std::optional<char32_t> delimiter_of(Tok token)
{
    if (token.kind == Tok::Kind::Char)
        return token.cp == U'.' ? 0 : token.cp;
    if (token == kBeginGroup || token.name == "{")
        return U'{';
    if (token == kEndGroup || token.name == "}")
        return U'}';
    if (token.name == "|")
        return U'‖';
    if (token.name == "/")
        return U'/';
    const std::optional<Symbol> symbol = find_symbol(token.name);
    return symbol ? std::optional(symbol->cp) : std::nullopt;
}

}  // namespace

MathNode Parser::parse_formula(const MathRowSink* row)
{
    MathNode root = parse_seq(Scope::Group, row);
    // A group sequence stops at a stray `}`, `\right` or `\end`. That token is dropped with a
    // fault and reading resumes, so `a } b` still gives both letters.
    for (Tok stray = next(); stray != kEnd; stray = next()) {
        fail(concat({"unexpected ", stray == kEndGroup ? "}" : "\\", stray.name}));
        MathNode more = parse_seq(Scope::Group, row);
        std::ranges::move(more.children, std::back_inserter(root.children));
    }
    return root;
}

MathNode Parser::parse_seq(Scope scope, const MathRowSink* row)
{
    SequenceItems items(row);
    InfixFraction infix;
    for (Tok token = peek(); !ends_scope(token, scope); token = peek()) {
        // A row handed on as it is read holds no infix fraction, as `reads_as_row` found.
        assert(!row || !is_infix_fraction(token));
        if (is_infix_fraction(token))
            read_infix(*this, infix, make_list(items.take()));
        else if (token == kSup || token == kSub)
            items.push(attach_scripts(*this, make_list()));
        else
            items.push(attach_scripts(*this, parse_token(next(), scope)));
    }
    MathNode list = make_list(items.take());
    if (!infix.numerator)
        return list;
    return as_list(make_fraction(std::move(*infix.numerator), std::move(list), infix.shape));
}

MathNode Parser::parse_arg()
{
    if (!ends_scope(peek(), Scope::Group))
        return parse_token(next(), Scope::Group);
    // The ending token stays unread, so that the group around a missing argument can still close.
    fail("missing argument");
    return make_list();
}

std::optional<MathNode> Parser::parse_optional()
{
    if (!accept(Tok::character('[')))
        return std::nullopt;
    MathNode argument = parse_seq(Scope::Brackets);
    if (!accept(Tok::character(']')))
        fail("missing ]");
    return argument;
}

char32_t Parser::parse_delim()
{
    const std::optional<char32_t> delimiter = delimiter_of(next());
    if (!delimiter)
        fail("bad delimiter");
    return delimiter.value_or(0);
}

char32_t Parser::parse_delim_group()
{
    const std::string text = parse_text_arg();
    // The inner scanner only views `text`, which must therefore outlive it. Its own faults are
    // lost with it, except an overdrawn allowance, which the next line passes on; when there is
    // none, the message is empty and changes nothing.
    const MathNode root = Parser(text, allowance_).parse_formula();
    fail(allowance_.overdrawn);
    return !root.children.empty() && root.children.front().is_symbol() ? root.children.front().cp : 0;
}

bool Parser::claim_cells(std::size_t count)
{
    // Compared before subtracting, as the unsigned count would wrap. A claim for exactly what is
    // left succeeds, and a refused one takes nothing, so a smaller matrix may still fit later.
    if (count > allowance_.cells) {
        overdraw("too many matrix cells", Bound::Cells);
        return false;
    }
    allowance_.cells -= count;
    return true;
}

// Every recursion of the parser passes through here.
MathNode Parser::parse_token(Tok token, Scope scope)
{
    // Depth is given back on return, so it measures nesting and not length. With 200 to spend, a
    // letter in 199 pairs of braces is read; one pair more and the letter finds nothing left.
    if (allowance_.depth == 0) {
        overdraw("formula nested too deeply", Bound::Depth);
        // Every sequence still open in this parser now sees the end of the source, so the
        // recursion unwinds without reading on.
        skip_rest();
        return make_list();
    }
    allowance_.work.count();
    --allowance_.depth;
    MathNode node = build_node(token, scope);
    ++allowance_.depth;
    return node;
}

MathNode Parser::build_node(Tok token, Scope scope)
{
    if (token.kind == Tok::Kind::Char)
        return make_atom(symbol_of_character(token.cp));
    if (token.kind == Tok::Kind::Command)
        return parse_command(*this, token.name, scope);
    if (token == kBeginGroup) {
        MathNode group = parse_seq(Scope::Group);
        if (!accept(kEndGroup))
            fail("missing }");
        return group;
    }
    // `parse_seq` handles `^` and `_` itself, so they arrive here only through `parse_arg`; a `&`
    // also comes from a sequence outside cell scope.
    fail(token == kAmp ? "misplaced &" : "misplaced ^ or _");
    return make_list();
}

// Kept in the allowance as well as in `error_`, because an earlier fault may already fill that,
// and an inner parser's is discarded. The message is held as a view, so it must outlive the
// allowance, as a literal does.
void Parser::overdraw(std::string_view message, Bound bound)
{
    allowance_.overdrawn = message;
    if (allowance_.bound == Bound::None)
        allowance_.bound = bound;
    fail(message);
}

MathNode make_list(std::vector<MathNode> items)
{
    return {.kind = Kind::List, .children = std::move(items)};
}

MathNode make_atom(Symbol symbol)
{
    return {.cls = symbol.cls,
            .cp = symbol.cp,
            .limits = symbol.cls == MathClass::Op && !in_ranges(symbol.cp, kIntegrals)};
}

MathNode make_fenced(MathNode body, Fences fences)
{
    return with_children(
        {.kind = Kind::Fenced, .cls = MathClass::Inner, .cp = fences.left, .cp_right = fences.right},
        std::move(body));
}

MathNode make_fraction(MathNode numerator, MathNode denominator, const FractionShape& shape)
{
    MathNode fraction = with_children(
        {.kind = Kind::Fraction, .cls = MathClass::Inner, .style = shape.style, .rule = shape.rule},
        std::move(numerator), std::move(denominator));
    // `n \choose k` comes out as a fraction without a rule, in a list, in parentheses.
    if (shape.fences.any())
        return make_fenced(as_list(std::move(fraction)), shape.fences);
    return fraction;
}

MathNode as_list(MathNode node)
{
    if (node.kind == Kind::List)
        return node;
    return with_children(make_list(), std::move(node));
}

}  // namespace quorvel::tex

namespace quorvel {

namespace {

std::string bound_notice(tex::Bound bound)
{
    switch (bound) {
    case tex::Bound::None: break;
    case tex::Bound::Depth:
        return concat(
            {"[formula not drawn: nested more than ", std::to_string(tex::kMaxFormulaDepth), " deep]"});
    case tex::Bound::Cells:
        return concat(
            {"[formula not drawn: more than ", std::to_string(tex::kMaxMatrixCells), " matrix cells]"});
    }
    return {};
}

MathParse read_formula(std::string_view text, const MathRowSink* row, const MathWorkCheck& check)
{
    tex::Allowance allowance{.work = MathWorkCount(check)};
    tex::Parser parser(text, allowance);
    MathNode root = parser.parse_formula(row);
    return {std::move(root), parser.error(), bound_notice(allowance.bound)};
}

}  // namespace

MathParse parse_math(std::string_view text, const MathWorkCheck& check)
{
    return read_formula(text, nullptr, check);
}

bool reads_as_row(std::string_view text)
{
    // Looked for in the bytes, not the tokens: a name in a comment or after a `\\` is taken as one too, which
    // only reads that formula whole.
    for (std::size_t at = text.find('\\'); at != std::string_view::npos; at = text.find('\\', at + 1)) {
        // The whole run of letters is compared, so `\overline` is not taken for `\over`.
        const std::string_view name = leading_run(text.substr(at + 1), is_ascii_alpha);
        if (tex::is_infix_fraction(name))
            return false;
    }
    return true;
}

// The precondition matters: by the time an `\over` was met, its numerator would have gone to `row`
// already, and with assertions off an empty fraction would come back in the root.
MathParse parse_math_row(std::string_view text, const MathRowSink& row, const MathWorkCheck& check)
{
    return read_formula(text, &row, check);
}

}  // namespace quorvel
