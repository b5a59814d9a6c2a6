/*
 * Tests the conversion of presentation MathML to TeX by comparing exact output strings. The inputs
 * are mostly fragments without a math element around them, with or without the mml: prefix, and
 * some have unquoted attributes or missing end tags.
 */
#include <string>
#include <string_view>
#include <utility>

#include <gtest/gtest.h>

#include "import/jats/mathml_to_tex.h"

namespace quorvel {
namespace {

TEST(MathmlToTex, ConvertsPresentationMarkup)
{
    // Spacing and fences matter to the result: "\sin x" needs its space, or TeX would read a
    // command \sinx. Fences become \left and \right around tall content such as a fraction or a
    // sum with limits, but stay plain around a_{i}. An empty closing fence is written "\right."
    // because TeX requires the pair, and a missing denominator leaves empty braces.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"<mml:math><mml:mi>sin</mml:mi><mo>&ApplyFunction;</mo><mi> x "
         "</mi><mo>&lt;</mo><mn>5</mn><mo>%</mo></mml:math>",
         R"(\sin x<5\%)"},
        {"<mi>rate</mi><mi mathvariant=double-struck>R</mi><mo>mod</mo><mspace "
         "width='1em'/><mtext>a_b</mtext>",
         R"(\mathrm{rate}\mathbb{R}\operatorname{mod}\quad\text{a\_b})"},
        {"<mfrac><msqrt><mi>a</mi><mi>b</mi></msqrt><mroot><mi>α</mi><mn>3</mn></mroot></mfrac>",
         R"(\frac{\sqrt{ab}}{\sqrt[3]{α}})"},
        {"<msup><msub><mi>x</mi><mi>i</mi></msub><mn>2</mn></msup>", "{x_{i}}^{2}"},
        {"<munderover><mo>∑</mo><mi>i</mi><mi>n</mi></munderover>", "∑_{i}^{n}"},
        {"<mover><mi>x</mi><mo>^</mo></mover><munder><mi>a</mi><mi>b</mi></munder>",
         R"(\hat{x}\underset{b}{a})"},
        {"<mmultiscripts><mi>C</mi><mn>2</mn><none/><mprescripts/><none/><mn>14</mn></mmultiscripts>",
         "{}^{14}C_{2}"},
        {"<mfenced open='{' close=''><mi>a</mi><mi>b</mi></mfenced>", R"(\left\{a,b\right.)"},
        {"<mo>(</mo><mfrac linethickness=0><mi>n</mi><mi>k</mi></mfrac><mo>)</mo>",
         R"(\left(\genfrac{}{}{0pt}{}{n}{k}\right))"},
        // The fences of an office formula say that they stretch; the integral's limits are as tall.
        {"<msup><mrow><mo stretchy='true' "
         "form='prefix'>(</mo><msubsup><mo>∫</mo><mn>0</mn><mn>1</mn></msubsup>"
         "<mi>x</mi><mspace width='0.167em'></mspace><mi>d</mi><mi>x</mi><mo stretchy='true' "
         "form='postfix'>)</mo></mrow><mn>2</mn></msup>",
         R"({\left(∫_{0}^{1}x\,dx\right)}^{2})"},
        {"<mo>[</mo><msub><mo>∑</mo><mi>i</mi></msub><mi>a</mi><mo>]</mo>", R"(\left[∑_{i}a\right])"},
        {"<mo>(</mo><msub><mi>a</mi><mi>i</mi></msub><mo stretchy=false>)</mo>", "(a_{i})"},
        {"<mtable><mtr><mtd><mn>1</mn></mtd><mtd/></mtr><mtr><mtd><mn>2</mn></mtd></mtr></mtable>",
         R"(\begin{matrix}1 &  \\ 2\end{matrix})"},
        {"<semantics><mi>x<!-- <mi>c</mi> "
         "--><![CDATA[d]]></mi><annotation-xml><mi>y</mi></annotation-xml></semantics></math>",
         "x"},
        {"<mfrac><mi>a", R"(\frac{a}{})"},
    };
    for (const auto& [mathml, tex] : cases)
        EXPECT_EQ(mathml_to_tex(mathml), tex) << mathml;
}

TEST(MathmlToTex, SurvivesEndlessNesting)
{
    // None of the 100,000 rows is closed, so a converter that recursed once per level could
    // exhaust the stack. Rows add nothing to the output, which leaves just "x".
    std::string mathml;
    for (int i = 0; i < 100'000; ++i)
        mathml += "<mrow>";
    EXPECT_EQ(mathml_to_tex(mathml + "<mi>x</mi>"), "x");
}

}  // namespace
}  // namespace quorvel
