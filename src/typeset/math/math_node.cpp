/*
 * Maps a letter, digit or Greek symbol to its form in a styled math alphabet, mostly by arithmetic
 * on where contiguous Unicode runs begin. A lookup first tries the few letters whose forms lie
 * outside their run, then offsets into the alphabet's run, and gives the code point back unchanged
 * where neither applies. The tables are constant, so a result depends on the arguments alone.
 */
#include "typeset/math/math_node.h"

#include <string_view>

#include "typeset/code_point_range.h"

namespace quorvel {

static_assert(sizeof(MathNode) <= 64, "a long formula holds a node for each symbol while it is set");

namespace {

/// Where an alphabet's runs begin among the Mathematical Alphanumeric Symbols; 0 for a run it lacks.
struct Alphabet {
    MathVariant variant;
    char32_t latin;
    char32_t digits = 0;
    char32_t greek = 0;
};

constexpr Alphabet kAlphabets[] = {
    {MathVariant::Bold, 0x1D400, 0x1D7CE, 0x1D6A8},
    {MathVariant::BoldItalic, 0x1D468, 0x1D7CE, 0x1D71C},
    {MathVariant::Italic, 0x1D434, 0, 0x1D6E2},
    {MathVariant::DoubleStruck, 0x1D538, 0x1D7D8},
    {MathVariant::Script, 0x1D49C},
    {MathVariant::Fraktur, 0x1D504},
    {MathVariant::SansSerif, 0x1D5A0, 0x1D7E2},
    {MathVariant::Monospace, 0x1D670, 0x1D7F6},
};

/// Letters that Unicode had among the Letterlike Symbols before, and left out of their alphabet's run.
struct Holes {
    MathVariant variant;
    std::u32string_view letters;
    std::u32string_view forms;
};

// The two strings of an entry run in parallel, so that a letter's index picks its form; keep them
// in the same order and of equal length.
constexpr Holes kHoles[] = {
    {MathVariant::Italic, U"h", U"ℎ"},
    {MathVariant::DoubleStruck, U"CHNPQRZ", U"ℂℍℕℙℚℝℤ"},
    {MathVariant::Script, U"BEFHILMRego", U"ℬℰℱℋℐℒℳℛℯℊℴ"},
    {MathVariant::Fraktur, U"CHIRZ", U"ℭℌℑℜℨ"},
};

constexpr CodePointRange kCapitals{U'A', U'Z'};
constexpr CodePointRange kSmallLetters{U'a', U'z'};
constexpr CodePointRange kDigits{U'0', U'9'};
constexpr CodePointRange kGreekCapitals{U'Α', U'Ω'};
constexpr CodePointRange kGreekSmallLetters{U'α', U'ω'};
constexpr char32_t kUnassignedGreekCapital = 0x03A2;

/// These follow the small letters of a Greek run, in this order.
constexpr std::u32string_view kGreekSymbols = U"∂ϵϑϰϕϱϖ";

constexpr char32_t kSmallLettersOffset = 26;
// A Greek run has 25 places for capitals, the unassigned one included, then one for nabla, then
// small letters at 26 to 50.
constexpr char32_t kGreekSymbolsOffset = 51;

char32_t greek_form(char32_t cp, char32_t run)
{
    if (kGreekCapitals.contains(cp) && cp != kUnassignedGreekCapital)
        return run + (cp - kGreekCapitals.first);
    if (kGreekSmallLetters.contains(cp))
        return run + kSmallLettersOffset + (cp - kGreekSmallLetters.first);
    const std::size_t symbol = kGreekSymbols.find(cp);
    return symbol == std::u32string_view::npos ? cp
                                               : run + kGreekSymbolsOffset + static_cast<char32_t>(symbol);
}

char32_t form_in(const Alphabet& alphabet, char32_t cp)
{
    if (kCapitals.contains(cp))
        return alphabet.latin + (cp - kCapitals.first);
    if (kSmallLetters.contains(cp))
        return alphabet.latin + kSmallLettersOffset + (cp - kSmallLetters.first);
    // Where the alphabet has no digits, a digit falls through and comes back as it is.
    if (kDigits.contains(cp) && alphabet.digits != 0)
        return alphabet.digits + (cp - kDigits.first);
    return alphabet.greek != 0 ? greek_form(cp, alphabet.greek) : cp;
}

}  // namespace

char32_t math_alphabet(char32_t cp, MathVariant variant)
{
    // The italic alphabet has no digit run, so digits stay upright, while x becomes 0x1D434 + 26 +
    // 23 = 0x1D465.
    if (variant == MathVariant::None)
        return kGreekCapitals.contains(cp) ? cp : math_alphabet(cp, MathVariant::Italic);
    // This has to come before the runs, whose arithmetic would turn an italic h into the
    // unassigned 0x1D455. A letter that is not found gives npos, which the size test turns down.
    for (const Holes& holes : kHoles)
        if (const std::size_t at = holes.letters.find(cp);
            holes.variant == variant && at < holes.forms.size())
            return holes.forms[at];
    for (const Alphabet& alphabet : kAlphabets)
        if (alphabet.variant == variant)
            return form_in(alphabet, cp);
    // Upright has no entry in the table and ends here.
    return cp;
}

}  // namespace quorvel
