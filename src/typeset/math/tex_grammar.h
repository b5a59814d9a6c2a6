#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "typeset/math/math_node.h"
#include "typeset/math/tex_parser.h"
#include "typeset/math/tex_scanner.h"
#include "typeset/math/tex_symbols.h"

// What the files of the TeX parser share.

namespace quorvel::tex {

/// What ends a sequence, apart from a closing brace, `\right`, `\end` and the end of the source.
enum class Scope {
    Group,     ///< Nothing else.
    Cell,      ///< `&`, `\\` and `\cr`.
    Brackets,  ///< `]`.
};

inline constexpr int kMaxFormulaDepth = 200;
inline constexpr std::size_t kMaxMatrixCells = 10'000;

/// Which of a formula's bounds held.
enum class Bound : std::uint8_t { None, Depth, Cells };

/// What one formula may still use up, so that a short source cannot exhaust the stack or the memory.
struct Allowance {
    int depth = kMaxFormulaDepth;
    std::size_t cells = kMaxMatrixCells;  ///< Of all its matrices together.
    std::string_view overdrawn;           ///< The fault, once either has run out.
    Bound bound = Bound::None;
    MathWorkCount work;  ///< Of the nodes read, through which the reading may be given up.
};

/// A recursive-descent parser that records a fault and goes on with an empty list in place of what was wrong.
class Parser : public Scanner {
public:
    Parser(std::string_view input, Allowance& allowance) : Scanner(input), allowance_(allowance) {}

    /// The whole source, as a list; or, given a row, the items of its top row handed to that row as they are
    /// read, and a list of none.
    MathNode parse_formula(const MathRowSink* row = nullptr);

    /// The items up to the end of the scope, which stays unread, as a list; or, given a row, handed to it.
    MathNode parse_seq(Scope scope, const MathRowSink* row = nullptr);

    /// A braced group or a single token.
    MathNode parse_arg();

    /// An argument in square brackets, if one follows.
    std::optional<MathNode> parse_optional();

    /// A delimiter; 0 for none.
    char32_t parse_delim();

    /// A delimiter in braces, as `\genfrac` takes them; 0 for none.
    char32_t parse_delim_group();

    /// Draws the cells of a matrix from the allowance. False, with a fault, when there are too many.
    bool claim_cells(std::size_t count);

private:
    MathNode parse_token(Tok token, Scope scope);
    MathNode build_node(Tok token, Scope scope);
    void overdraw(std::string_view message, Bound bound);

    Allowance& allowance_;
};

/// The node of a control sequence whose name has been read.
MathNode parse_command(Parser& parser, std::string_view name, Scope scope);

/// What follows `\begin`, up to and including its `\end`.
MathNode parse_environment(Parser& parser);

/// What follows `\substack`.
MathNode parse_substack(Parser& parser);

/// Gives a base the scripts, primes, `\limits` and `\nolimits` that follow it.
MathNode attach_scripts(Parser& parser, MathNode base);

/// The delimiters on either side of a body; 0 is none.
struct Fences {
    char32_t left = 0;
    char32_t right = 0;

    bool any() const { return left != 0 || right != 0; }
};

inline constexpr Fences kParentheses{U'(', U')'};

/// What sets one kind of fraction apart from another.
struct FractionShape {
    bool rule = true;
    std::optional<MathStyle> style;
    Fences fences;
};

/// The node with these children, which a braced list would copy.
template <typename... Nodes>
MathNode with_children(MathNode node, Nodes... children)
{
    (node.children.push_back(std::move(children)), ...);
    return node;
}

MathNode make_list(std::vector<MathNode> items = {});
MathNode make_atom(Symbol symbol);
MathNode make_fenced(MathNode body, Fences fences);
MathNode make_fraction(MathNode numerator, MathNode denominator, const FractionShape& shape);

/// The node itself if it is a list, else a list of it alone.
MathNode as_list(MathNode node);

/// The row of a table that has this `name`, or null.
template <typename Row, std::size_t Size>
constexpr const Row* find_named(const Row (&table)[Size], std::string_view name)
{
    const Row* row = std::ranges::find(table, name, &Row::name);
    return row == std::end(table) ? nullptr : row;
}

}  // namespace quorvel::tex
