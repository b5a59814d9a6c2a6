/*
 * Turns what follows `\begin` or `\substack` into a matrix node, or into a plain list for the
 * environments without cells. The name picks column letters, cell style and fences from a table;
 * the column argument is then read, after it the rows, and the matrix is built last, since its
 * width is known only from the longest row. Cells are read by `Parser::parse_seq`, which can lead
 * back here for an environment within a cell. Faults go on the parser's record and a node is
 * returned regardless.
 */
#include <cstdint>

#include "foundation/text.h"
#include "typeset/math/tex_grammar.h"

namespace quorvel::tex {
namespace {

using CellStyle = MathNode::CellStyle;
using Row = std::vector<MathNode>;

enum class Columns {
    Centred,
    Left,
    Given,         ///< By an argument such as `{l|cr}`.
    Pairs,         ///< Right and left in turn.
    CountedPairs,  ///< The same, after an argument that counts them.
};

struct Environment {
    std::string_view name;
    Columns columns = Columns::Centred;
    CellStyle cell_style = CellStyle::Text;
    Fences fences;
};

constexpr Environment kPlainMatrix{"matrix"};

constexpr Environment kEnvironments[] = {
    kPlainMatrix,
    {.name = "pmatrix", .fences = kParentheses},
    {.name = "bmatrix", .fences = {U'[', U']'}},
    {.name = "Bmatrix", .fences = {U'{', U'}'}},
    {.name = "vmatrix", .fences = {U'|', U'|'}},
    {.name = "Vmatrix", .fences = {U'‖', U'‖'}},
    {"smallmatrix", Columns::Centred, CellStyle::Script},
    {"cases", Columns::Left, CellStyle::Text, {.left = U'{'}},
    {"array", Columns::Given},
    {"subarray", Columns::Given, CellStyle::Script},
    {"aligned", Columns::Pairs, CellStyle::Display},
    {"align", Columns::Pairs, CellStyle::Display},
    {"align*", Columns::Pairs, CellStyle::Display},
    {"split", Columns::Pairs, CellStyle::Display},
    {"alignat", Columns::CountedPairs, CellStyle::Display},
    {"alignat*", Columns::CountedPairs, CellStyle::Display},
    {"eqnarray", Columns::Pairs, CellStyle::Display},
    {"eqnarray*", Columns::Pairs, CellStyle::Display},
    {"flalign", Columns::Pairs, CellStyle::Display},
    {"flalign*", Columns::Pairs, CellStyle::Display},
    {"gathered", Columns::Centred, CellStyle::Display},
    {"gather", Columns::Centred, CellStyle::Display},
    {"gather*", Columns::Centred, CellStyle::Display},
    {"multline", Columns::Centred, CellStyle::Display},
    {"multline*", Columns::Centred, CellStyle::Display},
};

// Their body is read in group scope, where a `&` is a fault rather than the end of a cell.
constexpr std::string_view kCellLessEnvironments[] = {"equation", "equation*", "math", "displaymath"};

/// The letters of the first columns, and those that are repeated for any further ones.
struct Alignment {
    std::string letters;
    std::string repeated;

    // Needs a `repeated` that is not empty, for the modulo. Letters "lr" with "r" repeated give
    // "lrrr" for four columns; no letters with "rl" repeated give "rlr" for three. Letters beyond
    // `count` are kept, so the result can be longer than the matrix is wide.
    std::string for_columns(std::size_t count) const
    {
        std::string all = letters;
        while (all.size() < count)
            all += repeated[all.size() % repeated.size()];
        return all;
    }
};

// Takes the column argument, if there is one, off the source, so it has to run before the first
// cell is read. `{l|cr}` leaves "lcr", and its last letter serves any further columns: five get
// "lcrrr". An argument with none of the three letters gives centred columns.
Alignment read_alignment(Parser& parser, Columns columns)
{
    switch (columns) {
    case Columns::Centred: break;
    case Columns::Left: return {"ll", "l"};
    case Columns::CountedPairs: parser.parse_text_arg(); [[fallthrough]];
    case Columns::Pairs: return {"", "rl"};
    case Columns::Given:
        std::string letters = parser.parse_text_arg();
        std::erase_if(letters, [](char c) { return !is_one_of(c, "clr"); });
        if (!letters.empty())
            return {letters, {letters.back()}};
    }
    return {"", "c"};
}

Row read_row(Parser& parser)
{
    Row row;
    // Runs at least once, so even an empty row holds one cell; `a &` gives two, the second empty.
    do
        row.push_back(parser.parse_seq(Scope::Cell));
    while (parser.accept(kAmp));
    return row;
}

std::vector<Row> read_rows(Parser& parser)
{
    std::vector<Row> rows;
    rows.push_back(read_row(parser));
    while (parser.accept(kRowBreak) || parser.accept(Tok::command("cr"))) {
        parser.parse_optional();  // Extra space between rows is not honoured.
        rows.push_back(read_row(parser));
    }
    const bool ends_with_row_break =
        rows.size() > 1 && rows.back().size() == 1 && rows.back()[0].children.empty();
    if (ends_with_row_break)
        rows.pop_back();
    return rows;
}

void finish_env(Parser& parser, std::string_view name)
{
    if (!parser.accept(Tok::command("end")))
        parser.fail(concat({"missing \\end{", name, "}"}));
    else if (const std::string found = parser.parse_text_arg(); found != name)
        parser.fail(concat({"\\end{", found, "} does not match \\begin{", name, "}"}));
}

// Every row holds a cell, so the rows and the columns of a matrix each number no more than its cells.
static_assert(kMaxMatrixCells < 1 << 14);

MathNode make_matrix(Parser& parser, std::vector<Row> rows, const Alignment& alignment, CellStyle cell_style)
{
    const std::size_t columns = std::ranges::max_element(rows, {}, &Row::size)->size();
    // The claim is for the padded grid and comes before any padding. 5,001 rows, one of them with
    // 5,001 cells, would need some 25 million, though `\\` and `&` alone can write them in 15,000
    // characters.
    if (!parser.claim_cells(rows.size() * columns))
        return make_list();

    MathNode matrix{.kind = MathNode::Kind::Matrix,
                    .cell_style = cell_style,
                    .rows = static_cast<std::uint32_t>(rows.size()),
                    .cols = static_cast<std::uint32_t>(columns),
                    .align = alignment.for_columns(columns)};
    for (Row& row : rows) {
        // Short rows are filled up with empty lists, so that cell c of row r stands at r * cols +
        // c among the children.
        row.resize(columns, make_list());
        for (MathNode& cell : row) {
            // The "=" of "a &= b" is spaced as if "a" stood in the same cell.
            if (cell_style == CellStyle::Display)
                cell.children.insert(cell.children.begin(),
                                     {.kind = MathNode::Kind::List, .counts_as_atom = true});
            matrix.children.push_back(std::move(cell));
        }
    }
    return matrix;
}

MathNode parse_cells(Parser& parser, const Environment& environment)
{
    // A statement of its own, since the arguments of one call may be evaluated in any order.
    const Alignment alignment = read_alignment(parser, environment.columns);
    MathNode matrix = make_matrix(parser, read_rows(parser), alignment, environment.cell_style);
    if (environment.fences.any())
        return make_fenced(std::move(matrix), environment.fences);
    return matrix;
}

MathNode parse_body(Parser& parser, std::string_view name)
{
    if (is_one_of(name, kCellLessEnvironments))
        return parser.parse_seq(Scope::Group);
    if (const Environment* environment = find_named(kEnvironments, name))
        return parse_cells(parser, *environment);
    // Recorded before the cells are read, so that it comes ahead of any fault in them.
    parser.fail(concat({"unknown environment ", name}));
    return parse_cells(parser, kPlainMatrix);
}

}  // namespace

MathNode parse_environment(Parser& parser)
{
    const std::string name = parser.parse_text_arg();
    MathNode body = parse_body(parser, name);
    finish_env(parser, name);
    return body;
}

MathNode parse_substack(Parser& parser)
{
    std::vector<Row> rows;
    parser.accept(kBeginGroup);
    do
        rows.emplace_back().push_back(parser.parse_seq(Scope::Cell));
    while (parser.accept(kRowBreak));
    parser.accept(kEndGroup);
    return make_matrix(parser, std::move(rows), {"", "c"}, CellStyle::Script);
}

}  // namespace quorvel::tex
