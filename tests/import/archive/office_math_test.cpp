/*
 * Checks the conversion of Office Math markup to TeX, which goes through MathML on the way. Each
 * test compares only the final TeX, so a failure may lie in either converter. Besides the ordinary
 * structures, the tests cover run styles, very deep nesting and input that breaks off.
 */
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "foundation/text.h"
#include "import/archive/office_math.h"
#include "import/jats/mathml_to_tex.h"

namespace quorvel {
namespace {

std::string tex_of(std::string_view formula)
{
    return mathml_to_tex(office_math_to_mathml(formula));
}

// A run with Word's own italic property, which must leave no trace in the TeX. The text goes in
// unescaped, so it must already be valid XML.
std::string run(std::string_view text)
{
    return concat({"<m:r><w:rPr><w:i/></w:rPr><m:t>", text, "</m:t></m:r>"});
}

TEST(OfficeMath, ReadsTheStructuresOfAFormula)
{
    struct Case {
        std::string formula;
        std::string_view tex;
    };
    // Several rows pin defaults: parts in a delimiter are joined by "|", an n-ary operator without
    // a character is an integral, and an accent without one is a hat. An empty closing character
    // becomes "\right." because TeX requires a \right for each \left.
    const Case cases[] = {
        {run("x+12"), "x+12"},
        {concat({"<m:f><m:fPr><m:ctrlPr/></m:fPr><m:num>", run("a"), "</m:num><m:den>", run("b"),
                 "</m:den></m:f>"}),
         "\\frac{a}{b}"},
        {concat({"<m:sSup><m:e>", run("e"), "</m:e><m:sup>", run("2"), "</m:sup></m:sSup>"}), "{e}^{2}"},
        {concat(
             {"<m:rad><m:radPr><m:degHide m:val=\"1\"/></m:radPr><m:deg/><m:e>", run("2"), "</m:e></m:rad>"}),
         "\\sqrt{2}"},
        {concat({"<m:rad><m:deg>", run("3"), "</m:deg><m:e>", run("y"), "</m:e></m:rad>"}), "\\sqrt[3]{y}"},
        {concat({"<m:d><m:dPr><m:begChr m:val=\"[\"/><m:endChr m:val=\"]\"/></m:dPr><m:e>", run("a"),
                 "</m:e><m:e>", run("b"), "</m:e></m:d>"}),
         "\\left[a|b\\right]"},
        {concat({"<m:sSup><m:e><m:d><m:dPr><m:begChr m:val=\"[\"/><m:endChr m:val=\"]\"/></m:dPr><m:e>",
                 "<m:nary><m:sub>", run("0"), "</m:sub><m:sup>", run("1"), "</m:sup><m:e>", run("u"),
                 "</m:e></m:nary></m:e></m:d></m:e><m:sup>", run("1/2"), "</m:sup></m:sSup>"}),
         "{\\left[∫_{0}^{1}u\\right]}^{1/2}"},
        {concat({"<m:d><m:dPr><m:begChr m:val=\"&lt;\"/><m:endChr m:val=\"\"/></m:dPr><m:e>", run("x"),
                 "</m:e></m:d>"}),
         "\\left<x\\right."},
        {concat({"<m:nary><m:naryPr><m:chr m:val=\"\xE2\x88\x91\"/></m:naryPr><m:sub>", run("k"),
                 "</m:sub><m:sup>", run("n"), "</m:sup><m:e>", run("k"), "</m:e></m:nary>"}),
         "∑_{k}^{n}k"},
        {concat({"<m:acc><m:e>", run("x"), "</m:e></m:acc>"}), "\\hat{x}"},
        {concat({"<m:m><m:mr><m:e>", run("1"), "</m:e><m:e>", run("0"), "</m:e></m:mr></m:m>"}),
         "\\begin{matrix}1 & 0\\end{matrix}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tex_of(c.formula), c.tex) << c.formula;
}

TEST(OfficeMath, KeepsTheStyleOfARun)
{
    const auto styled = [](std::string_view style, std::string_view text) {
        return concat({"<m:r><m:rPr><m:sty m:val=\"", style, "\"/></m:rPr><m:t>", text, "</m:t></m:r>"});
    };
    // The dot shares a bold run with F but stays outside \mathbf, while the number below is
    // wrapped whole, not digit by digit.
    EXPECT_EQ(tex_of(styled("b", "F\xE2\x8B\x85") + styled("bi", "v") + styled("p", "d") + run("x")),
              "\\mathbf{F}⋅\\boldsymbol{v}\\mathrm{d}x");
    EXPECT_EQ(tex_of(styled("b", "12")), "\\mathbf{12}");
}

TEST(OfficeMath, BoundsTheNestingOfAHostileFormula)
{
    std::string formula = run("z");
    // Wraps from the inside out, leaving z at the bottom of 5000 fractions.
    for (int i = 0; i < 5000; ++i)
        formula = concat({"<m:f><m:num>", formula, "</m:num><m:den>", run("1"), "</m:den></m:f>"});
    const std::string tex = tex_of(formula);
    // Written out in full, each level would add the ten characters of "\frac{}{1}", some 50,000 in
    // all, so a result this short shows that the depth was cut.
    EXPECT_LT(tex.size(), 2000u);
    // Markup that stops inside the numerator still gives a complete fraction, with both parts
    // empty.
    EXPECT_EQ(tex_of("<m:f><m:num>"), "\\frac{}{}");
}

}  // namespace
}  // namespace quorvel
