#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "document/shared_string.h"

namespace quorvel {

/// TeX's classes of atoms, which decide the space between neighbours.
enum class MathClass : std::uint8_t { Ord, Op, Bin, Rel, Open, Close, Punct, Inner };

/// A math alphabet. `None` is the usual mixture: italic letters, upright digits and Greek capitals.
enum class MathVariant : std::uint8_t {
    None,
    Upright,
    Bold,
    BoldItalic,
    Italic,
    DoubleStruck,
    Script,
    Fraktur,
    SansSerif,
    Monospace,
};

/// TeX's three spaces, in em.
inline constexpr float kThinSpace = 3.0f / 18;
inline constexpr float kMediumSpace = 4.0f / 18;
inline constexpr float kThickSpace = 5.0f / 18;

/// TeX's four styles, from the largest to the smallest.
enum class MathStyle : std::uint8_t { Display, Text, Script, ScriptScript };

/// One node of a parsed formula. Its kind says which fields and children count. A long formula is millions
/// of atoms, few of which have a word or columns, so those are strings of one word that hold nothing when
/// empty.
struct MathNode {
    enum class Kind : std::uint8_t {
        Atom,       ///< The symbol `cp`, or the operator name `text`.
        Text,       ///< A run of `text`.
        List,       ///< Its children in a row.
        Fraction,   ///< Numerator and denominator.
        Radical,    ///< The radicand, then the index if there is one.
        Scripts,    ///< Base, subscript and superscript; an absent script is an empty list.
        Fenced,     ///< A body between the delimiters `cp` and `cp_right`, where 0 is none.
        Accent,     ///< A base with the mark `cp`.
        Line,       ///< A base with a rule along it.
        OverUnder,  ///< Base and script; if `stretchy`, an arrow, its text above and any text below.
        Matrix,     ///< `rows` times `cols` cells, row by row.
        Space,      ///< A gap of `space` em.
        Style,      ///< One child, set in `style`.
        Phantom,    ///< One child that takes room but is not drawn.
        Negation,   ///< One child, struck through with a slash.
    };

    enum class LimitsMode : std::uint8_t { ByStyle, Always, Never };

    enum class CellStyle : std::uint8_t { Text, Display, Script };

    // A long formula is a million nodes or more, all held while it is set: the fields are ordered and the
    // switches and the matrix's counts are bits, so that a node takes 64 bytes.
    Kind kind = Kind::Atom;
    MathClass cls = MathClass::Ord;
    MathVariant variant = MathVariant::None;
    LimitsMode limits_mode = LimitsMode::ByStyle;
    char32_t cp = 0;
    char32_t cp_right = 0;
    float space = 0;
    SharedString text;
    std::optional<MathStyle> style;  ///< Forced on a fraction or by a style node.
    CellStyle cell_style = CellStyle::Text;
    std::uint8_t big : 3 = 0;   ///< 1 to 4 for a delimiter of the sizes `\big` to `\Bigg`.
    bool limits : 1 = false;    ///< An operator whose scripts go above and below in display style.
    bool rule : 1 = true;       ///< A fraction draws its rule.
    bool over : 1 = true;       ///< A mark, rule or script goes above its base rather than below.
    bool stretchy : 1 = false;  ///< A mark or an arrow grows to the width it spans.
    bool has_subscript : 1 = false;
    bool has_superscript : 1 = false;
    bool keeps_width : 1 = true;      ///< Of a phantom.
    bool keeps_height : 1 = true;     ///< Of a phantom; its depth too.
    bool counts_as_atom : 1 = false;  ///< An empty list that is nevertheless spaced as an ordinary atom.
    /// Of a matrix; each at most the reader's bound on the cells of a formula's matrices.
    std::uint32_t rows : 14 = 0;
    std::uint32_t cols : 14 = 0;
    SharedString align;  ///< 'l', 'c' or 'r' for each column.
    std::vector<MathNode> children;

    /// Whether this is an atom of one code point rather than of a word.
    bool is_symbol() const { return kind == Kind::Atom && text.empty(); }
};

/// Called once in so many nodes of the work on a formula, so that the work on a long one can be given up: it
/// gives up by throwing, which unwinds the work and leaves nothing of it.
using MathWorkCheck = std::function<void()>;

/// Counts the nodes of a work on a formula and calls its check once in so many.
class MathWorkCount {
public:
    explicit MathWorkCount(const MathWorkCheck& check) : check_(check) {}

    void count()
    {
        constexpr std::uint32_t kNodesBetweenChecks = 4096;
        if (++nodes_ % kNodesBetweenChecks == 0 && check_)
            check_();
    }

private:
    const MathWorkCheck& check_;
    std::uint32_t nodes_ = 0;
};

/// The form of a code point in an alphabet; the code point itself when the alphabet has none.
char32_t math_alphabet(char32_t cp, MathVariant variant);

}  // namespace quorvel
