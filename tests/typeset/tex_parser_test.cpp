/*
 * Checks the TeX math parser by comparing whole trees as text. A source string goes through
 * parse_math, outline writes the resulting tree on one line, and expect_parses compares that line
 * and the error with a table of cases. Very long rows are walked node by node instead, and the
 * bounds on nesting and on matrix cells are tried from both sides through the error and the
 * notice. The last tests read single nodes for their class and letter variant and send one row of
 * characters through each alphabet.
 */
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "foundation/text.h"
#include "foundation/utf8.h"
#include "typeset/math/tex_parser.h"

namespace quorvel {
namespace {

using Kind = MathNode::Kind;

// Declared ahead because outline and outline_children call each other.
std::string outline(const MathNode& node);

// Puts one space between children and adds no brackets, so a list without children prints as {}
// and the root's own row prints bare.
std::string outline_children(const MathNode& node)
{
    std::vector<std::string> parts;
    for (const MathNode& child : node.children)
        parts.push_back(outline(child));
    return join(parts, " ");
}

/// The tree on one line: lists in braces, other nodes as a word with their children in angle brackets.
std::string outline(const MathNode& node)
{
    // A code point of 0 prints as a dot, which is how a fence without a delimiter on one side
    // shows: \left.x\right\rfloor gives .<{x}>⌋.
    const auto character = [](char32_t cp) { return cp == 0 ? "." : utf8_encode(cp); };
    const std::string inner = "<" + outline_children(node) + ">";
    const std::string side = node.over ? "over" : "under";
    switch (node.kind) {
    case Kind::Atom: return node.is_symbol() ? character(node.cp) : "op:" + node.text;
    case Kind::Text: return "'" + node.text + "'";
    case Kind::List: return "{" + outline_children(node) + "}";
    case Kind::Fraction: return (node.rule ? "frac" : "stack") + inner;
    case Kind::Radical: return "root" + inner;
    case Kind::Scripts: return "scripts" + inner;
    case Kind::Fenced: return character(node.cp) + inner + character(node.cp_right);
    case Kind::Accent: return side + "mark" + inner;
    case Kind::Line: return side + "line" + inner;
    case Kind::OverUnder: return side + inner;
    // The column letters stand between the size and the cells, so 1x3:lrr is one row whose columns
    // align left, right and right.
    case Kind::Matrix: return fmt::format("{}x{}:{}{}", node.rows, node.cols, node.align, inner);
    // Three significant digits are kept, so -3/18 em prints as -0.167em and 7.227 em as 7.23em.
    case Kind::Space: return fmt::format("{:.3}em", node.space);
    case Kind::Style: return "style" + inner;
    case Kind::Phantom: return "phantom" + inner;
    case Kind::Negation: return "not" + inner;
    }
    // Reached only by a kind outside the cases. Without a default label, a compiler that checks
    // switches can point out a Kind that was added without a case here.
    return "?";
}

// One row of a table. A row that leaves out the error expects an empty one, that is, a parse
// without fault. The members are views, so a string built for a row must live until the check is
// done.
struct Case {
    std::string_view tex;
    std::string_view tree;
    std::string_view error;
};

// Outlines the root's children rather than the root, which keeps an outer pair of braces out of
// each expected tree. The checks don't stop at a failure, so one run reports every wrong row by
// its source.
void expect_parses(std::initializer_list<Case> cases)
{
    for (const auto& [tex, tree, error] : cases) {
        const MathParse parse = parse_math(tex);
        EXPECT_EQ(outline_children(parse.root), tree) << tex;
        EXPECT_EQ(parse.error, error) << tex;
    }
}

// Returns a copy, since the parse it comes from ends with this statement. An empty formula makes
// at(0) throw, which fails the test instead of reading past the row.
MathNode first_node(std::string_view tex)
{
    return parse_math(tex).root.children.at(0);
}

// The vector holds count views of the same text, and the copying happens once, in the join.
std::string repeated(std::string_view text, int count)
{
    return join(std::vector(static_cast<std::size_t>(count), text), "");
}

TEST(TexParser, ReadsSymbolsGroupsAndText)
{
    // A % drops the rest of its line. Inside \text nested braces stay, \, becomes a space, and an
    // unknown command stays as written without a fault. \color and \tag leave an empty list
    // behind, while \textcolor and \boxed leave just their argument.
    expect_parses({
        {" % nothing", ""},
        {"a % b\n -c", "a − c"},
        {R"(\alpha\le\{{é}\|)", "α ≤ { {é} ‖"},
        {R"(\sin\limsup\operatorname*{arg\,max})", "op:sin op:lim sup op:arg max"},
        {R"(\text{a {b}\,\%\x}\mbox c)", R"('a {b} %\x' 'c')"},
        {R"(\color{red}x\textcolor{red}y\tag{1}\boxed z)", "{} x y {} z"},
        {R"(\pmod n)", "{0.667em ( 'mod' 0.333em n )}"},
    });
}

/// A sum of the terms from `first` to before `end`, each a letter with its number as its subscript.
std::string numbered_sum(int first, int end)
{
    // numbered_sum(0, 3) gives x_{0}+x_{1}+x_{2}. No plus stands at either end, so two sums can be
    // set on the two sides of \over.
    std::string tex;
    for (int term = first; term < end; ++term)
        tex += (term > first ? "+x_{" : "x_{") + std::to_string(term) + "}";
    return tex;
}

/// The number in the subscript of a term of such a sum, or -1 where the node is no such term.
int subscript_number(const MathNode& term)
{
    // The children of a Scripts node are the base, the subscript and the superscript, in this
    // order. The braces in the source make the subscript a List even when it has one digit.
    if (term.kind != Kind::Scripts || term.children.size() != 3 || term.children[1].kind != Kind::List)
        return -1;
    // Each digit is an atom of its own, so 1 and 2 are put together as 10 * 1 + 2 = 12.
    int number = 0;
    for (const MathNode& digit : term.children[1].children)
        number = 10 * number + static_cast<int>(digit.cp - U'0');
    return number;
}

/// Whether a row holds the terms of `numbered_sum(first, end)` in order, with a plus between each two.
void expect_sum(const MathNode& row, int first, int end)
{
    // A sum of n terms has n - 1 pluses, so three terms make five nodes. A wrong count ends the
    // check before the loop reads any node.
    ASSERT_EQ(row.children.size(), static_cast<std::size_t>(2 * (end - first) - 1)) << first;
    for (std::size_t at = 0; at < row.children.size(); ++at) {
        // Terms stand at even places: node 4 must carry the number first + 2. The first mismatch
        // leaves the function, so a shifted row doesn't report thousands of failures.
        if (at % 2 == 1)
            ASSERT_EQ(row.children[at].cp, U'+') << at;
        else
            ASSERT_EQ(subscript_number(row.children[at]), first + static_cast<int>(at / 2)) << at;
    }
}

// A long row, as a formula of megabytes has, is read in pieces of tens of thousands of items: each must
// join the others in its place, also where an infix fraction takes what came before it.
TEST(TexParser, ReadsARowOfAnyLengthInOrder)
{
    // Three terms stay within one piece, while 70,000 terms make 139,999 nodes and cross several.
    for (const int terms : {3, 70'000}) {
        const MathParse sum = parse_math(numbered_sum(0, terms));
        EXPECT_EQ(sum.error, "");
        expect_sum(sum.root, 0, terms);
        // For 3 terms this is 5, so the denominator holds terms 3 and 4. It is shorter than the
        // numerator and goes on with its numbers, so a swapped, lost or repeated piece shows.
        const int more = terms + terms / 2 + 1;
        const MathParse fraction =
            parse_math(numbered_sum(0, terms) + R"( \over )" + numbered_sum(terms, more));
        EXPECT_EQ(fraction.error, "");
        // An infix \over takes the whole row on both of its sides, which leaves the root with one
        // node.
        ASSERT_EQ(fraction.root.children.size(), 1u);
        const MathNode& stack = fraction.root.children.front();
        ASSERT_EQ(stack.kind, Kind::Fraction);
        expect_sum(stack.children.at(0), 0, terms);
        expect_sum(stack.children.at(1), terms, more);
    }
}

TEST(TexParser, ReadsConstructions)
{
    // An argument without braces is one token, so \frac12 is 1 over 2 and \sqrt2x leaves the x
    // outside. Braces hide a ] from the end of an optional argument. Under and over nodes list the
    // base first, whatever the source order, and \scriptstyle takes the rest of its group but
    // nothing after it.
    expect_parses({
        {R"(\frac12\sqrt2x)", "frac<1 2> root<2> x"},
        {R"(\sqrt[{]}3]x)", "root<x {{]} 3}>"},
        {R"(n \choose k)", "(<{stack<{n} {k}>}>)"},
        {R"(a \above 2pt b)", "frac<{a} {b}>"},
        {R"(\genfrac{\langle}{}{0pt}{1}ab)", "⟨<{stack<a b>}>."},
        {R"(\left.x\right\rfloor)", ".<{x}>⌋"},
        {R"(\underset ab\xmapsto[c]d)", "under<b a> over<↦ d {c}>"},
        {R"(\underbrace a\overline b\vphantom c)", "undermark<a> overline<b> phantom<c>"},
        {R"({a\scriptstyle bc}d)", "{a style<{b c}>} d"},
        {R"(\not=\not\in\not\perp)", "≠ ∉ not<⊥>"},
    });
}

TEST(TexParser, AttachesScriptsAndEveryPrime)
{
    // Subscript and superscript land in fixed places whichever comes first, with {} for a missing
    // part. Primes are gathered into the largest signs, so five become ‴ and ″, and they share the
    // superscript with a following ^2. A second script of the same kind is reported and dropped.
    expect_parses({
        {"x_1^2 x^2_1", "scripts<x 1 2> scripts<x 1 2>"},
        {"_1", "scripts<{} 1 {}>"},
        {"f''_1", "scripts<f 1 {″}>"},
        {"f'''''", "scripts<f {} {‴ ″}>"},
        {"x'^2", "scripts<x {} {′ 2}>"},
        {"x^2'", "scripts<x {} {2 ′}>"},
        {"x'^2^3", "scripts<x {} {′ 2}>", "double superscript"},
        {"x_1_2", "scripts<x 1 {}>", "double subscript"},
    });
}

TEST(TexParser, ReadsEnvironments)
{
    expect_parses({
        {R"(\begin{pmatrix}a&b\\[2pt]c\\\end{pmatrix})", "(<2x2:cc<{a} {b} {c} {}>>)"},
        {R"(\begin{array}{|l|r|}a&b&c\end{array})", "1x3:lrr<{a} {b} {c}>"},
        {R"(\begin{alignat}{2}a&=&b\end{alignat})", "1x3:rlr<{{} a} {{} =} {{} b}>"},
        {R"(\begin{cases}\textstyle a&b\cr\end{cases})", "{<1x2:ll<{style<{a}>} {b}>>."},
        {R"(\begin{equation}a\end{equation})", "{a}"},
        {R"(\substack{a\\b})", "2x1:c<{a} {b}>"},
    });
}

TEST(TexParser, ReadsLengthsAndZeroesAbsurdOnes)
{
    // Ten points or 18 mu make one em, so 2pt is 0.2em and 1in, which is 72.27pt, is 7.23em. A
    // space before the unit ends the length: 3 counts as em, and p and t stay as atoms. The number
    // -3e38 fits in a float, but not after the factor 7.227 for inches, and such lengths become 0.
    expect_parses({
        {R"(~\!\qquad)", "0.333em -0.167em 2em"},
        {R"(\hspace{ 2pt}\kern-3mu\hskip{1in}\kern1em)", "0.2em -0.167em 7.23em 1em"},
        {R"(\kern 3 pt)", "3em p t"},
        {R"(\hspace{inf}\hspace{nan}\kern1e999\kern-3e38in)", "0em 0em 0em 0em"},
    });
}

TEST(TexParser, KeepsTheFirstFaultAndAllItCouldRead)
{
    // Reading goes on after a fault and later faults don't replace the first message: of three
    // unknown commands only \Alpha is named, yet all three stay as text. An unknown environment is
    // read as a matrix with centred columns.
    expect_parses({
        {"x^", "scripts<x {} {}>", "missing argument"},
        {"{a", "{a}", "missing }"},
        {R"(a}b\right]c)", "a b ] c", "unexpected }"},
        {R"(a\end x)", "a x", R"(unexpected \end)"},
        {R"(a \over b \over c)", "frac<{b} {c}>", R"(ambiguous \over)"},
        {R"(\text{a\{b}c})", "'a{b' c", "unexpected }"},
        {R"(a&b\\)", "a {} b {}", "misplaced &"},
        {R"(a\\b)", "a {} b", R"(misplaced \\)"},
        {R"(\hat^)", "overmark<{}>", "misplaced ^ or _"},
        {R"(\Alpha\é\)", R"('\Alpha' '\é' '\')", R"(unknown command \Alpha)"},
        {R"(\left(x)", "(<{x}>.", R"(missing \right)"},
        {R"(\big\foo)", ".", "bad delimiter"},
        {R"(\sqrt[3)", "root<{} {3}>", "missing ]"},
        {R"(\begin{foo}a\end{foo})", "1x1:c<{a}>", "unknown environment foo"},
        {R"(\begin{matrix}a)", "1x1:c<{a}>", R"(missing \end{matrix})"},
        {R"(\begin{math}a\end{x})", "{a}", R"(\end{x} does not match \begin{math})"},
    });
}

TEST(TexParser, BoundsTheDepthOfEveryKindOfNesting)
{
    // Each opener enters a nested construction by a different way in the grammar. A way that
    // didn't count its depth would recurse 50,000 levels here and could exhaust the stack.
    for (const std::string_view opener : {"{", "^{", "x'^{", R"(\sqrt[)", R"(\not)", R"(\left()",
                                          R"(\textstyle)", R"(\begin{matrix})", R"(\substack)"})
        EXPECT_EQ(parse_math(repeated(opener, 50'000)).error, "formula nested too deeply") << opener;

    // These are nested in the first argument, a delimiter, and every brace is closed, so the depth
    // is the one thing left to complain of.
    const std::string genfracs = repeated(R"(\genfrac{)", 1000) + repeated("}{}{}{}ab", 1000);
    EXPECT_EQ(parse_math(genfracs).error, "formula nested too deeply");
    // Forty levels are still accepted, so the bound can't be lowered below ordinary nesting
    // unnoticed.
    EXPECT_EQ(parse_math(repeated(R"(\frac1{)", 40) + repeated("}", 40)).error, "");
}

TEST(TexParser, BoundsTheCellsOfAllMatricesTogether)
{
    // The first row alone has all the ampersands, but the other rows count at the same width. Size
    // 60 gives 61 columns by 60 rows, about 3,660 cells, and size 5000 some 25 million from a
    // source of about 15,000 characters.
    const auto matrix = [](int size) {
        return R"(\begin{matrix})" + repeated("&", size) + repeated(R"(\\)", size) + R"(\end{matrix})";
    };
    // The refused matrix leaves an empty list in its place, and the x after it is still read.
    expect_parses({{matrix(5000) + "x", "{} x", "too many matrix cells"}});
    EXPECT_EQ(parse_math(matrix(60)).error, "");
    EXPECT_EQ(parse_math(repeated(matrix(60), 10)).error, "too many matrix cells");
}

/// Rows of cells in an environment, each row `columns` wide.
std::string environment(std::string_view name, int rows, int columns)
{
    // These names take an argument before the first cell. Without it the opening of the first cell
    // would be read as that argument.
    const bool counted = name.starts_with("alignat");
    const bool given = name == "array" || name == "subarray";
    std::string text = concat({R"(\begin{)", name, "}", counted ? "{1}" : "", given ? "{c}" : ""});
    for (int row = 0; row < rows; ++row) {
        text += row > 0 ? R"(\\)" : "";
        for (int column = 0; column < columns; ++column)
            text += column > 0 ? "&x" : "x";
    }
    return text + concat({R"(\end{)", name, "}"});
}

TEST(TexParser, SaysWhereABoundLeftPartOfAFormulaOut)
{
    // Compared word for word. The bound itself is still allowed: 10,000 cells give no notice,
    // 10,001 do.
    constexpr std::string_view kCellsNotice = "[formula not drawn: more than 10000 matrix cells]";
    struct Shape {
        int rows;
        int columns;
        bool within;
    };
    // The shapes meet the bound by rows, by columns and by both: 20 x 501 is 10,020 cells and 101
    // x 101 is 10,201.
    constexpr Shape kShapes[] = {{100, 100, true}, {1, 10'000, true},  {10'000, 1, true},  {101, 101, false},
                                 {20, 501, false}, {10'001, 1, false}, {1, 10'001, false}, {300, 300, false}};
    // The last name is no known environment. Such a one is read as a matrix too, so the bound must
    // hold for it as well.
    for (const std::string_view name :
         {"matrix",  "pmatrix",  "bmatrix",  "Bmatrix",   "vmatrix", "Vmatrix",  "smallmatrix",
          "cases",   "array",    "subarray", "aligned",   "align",   "align*",   "split",
          "alignat", "alignat*", "eqnarray", "eqnarray*", "flalign", "flalign*", "gathered",
          "gather",  "gather*",  "multline", "multline*", "someday"}) {
        for (const Shape& shape : kShapes) {
            const MathParse parse = parse_math(environment(name, shape.rows, shape.columns));
            EXPECT_EQ(parse.notice, shape.within ? "" : kCellsNotice)
                << name << " of " << shape.rows << " x " << shape.columns;
        }
    }
    // A matrix as large as the bound allows keeps its counts of rows and columns.
    for (const Shape& shape : kShapes) {
        if (!shape.within)
            continue;
        const MathNode matrix = first_node(environment("matrix", shape.rows, shape.columns));
        ASSERT_EQ(matrix.kind, MathNode::Kind::Matrix);
        EXPECT_EQ(matrix.rows, static_cast<unsigned>(shape.rows));
        EXPECT_EQ(matrix.cols, static_cast<unsigned>(shape.columns));
        EXPECT_EQ(matrix.children.size(), static_cast<std::size_t>(shape.rows * shape.columns));
    }
    // The bound is on all the cells of a formula, however they are shared out.
    const std::string two = environment("pmatrix", 71, 71) + "+" + environment("bmatrix", 71, 71);
    // Each matrix has 71 x 71 = 5,041 cells and would pass alone; the two together have 10,082.
    EXPECT_EQ(parse_math(two).notice, kCellsNotice);
    EXPECT_EQ(parse_math(R"(\substack{)" + repeated(R"(x\\)", 10'001) + "}").notice, kCellsNotice);
    EXPECT_EQ(parse_math(repeated("{", 50'000)).notice, "[formula not drawn: nested more than 200 deep]");
    // Faults of another kind leave what could be read to be drawn.
    for (const std::string_view source : {R"(\frac{a)", R"(\begin{matrix}a)", R"(x^1^2)", R"(\foo)"})
        EXPECT_EQ(parse_math(source).notice, "") << source;
}

TEST(TexParser, ClassifiesAtoms)
{
    using enum MathClass;
    // Only the first node is looked at. A base hands its class on to its scripts, as in ∑^2, and
    // \mathop sets the class of whatever it takes.
    const std::pair<std::string_view, MathClass> cases[] = {
        {"x", Ord},           {"∞", Ord},
        {"-", Bin},           {R"(\bmod)", Bin},
        {"⊂", Rel},           {"∑^2", Op},
        {";", Punct},         {R"(\biggl()", Open},
        {R"(\Bigm|)", Rel},   {R"(\not\perp)", Rel},
        {"!", Close},         {R"(\cdots)", Inner},
        {R"(\mathop x)", Op}, {R"(\stackrel ab)", Rel},
    };
    for (const auto& [tex, cls] : cases)
        EXPECT_EQ(first_node(tex).cls, cls) << tex;
}

TEST(TexParser, TheOuterAlphabetWins)
{
    // The x lies in both alphabets and ends up plain bold, neither italic nor bold italic.
    EXPECT_EQ(first_node(R"(\mathbf{\mathit x})").children.at(0).variant, MathVariant::Bold);
}

TEST(MathAlphabet, MapsWhatEachAlphabetHas)
{
    using enum MathVariant;
    // Each string of forms answers the input row below character by character. The row has
    // letters, a digit, both cases of Greek, two Greek symbols and a plus that stays the same
    // throughout. Where an alphabet lacks a form the character is kept, as the 7 in Script.
    const struct {
        MathVariant variant;
        std::string_view forms;
    } cases[] = {
        {None, "𝐴𝑅𝑒ℎ7Γ𝛼𝜕𝜛+"},      {Upright, "AReh7Γα∂ϖ+"},    {Bold, "𝐀𝐑𝐞𝐡𝟕𝚪𝛂𝛛𝛡+"},
        {Italic, "𝐴𝑅𝑒ℎ7𝛤𝛼𝜕𝜛+"},    {BoldItalic, "𝑨𝑹𝒆𝒉𝟕𝜞𝜶𝝏𝝕+"}, {DoubleStruck, "𝔸ℝ𝕖𝕙𝟟Γα∂ϖ+"},
        {Script, "𝒜ℛℯ𝒽7Γα∂ϖ+"},    {Fraktur, "𝔄ℜ𝔢𝔥7Γα∂ϖ+"},    {SansSerif, "𝖠𝖱𝖾𝗁𝟩Γα∂ϖ+"},
        {Monospace, "𝙰𝚁𝚎𝚑𝟽Γα∂ϖ+"},
    };
    for (const auto& [variant, forms] : cases) {
        std::string mapped;
        for (const char32_t cp : std::u32string_view(U"AReh7Γα∂ϖ+"))
            utf8_append(mapped, math_alphabet(cp, variant));
        EXPECT_EQ(mapped, forms);
    }
}

}  // namespace
}  // namespace quorvel
