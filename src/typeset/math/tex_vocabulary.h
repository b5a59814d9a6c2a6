#pragma once

#include <cstdint>
#include <string_view>

#include "typeset/math/tex_grammar.h"

// The families of commands that differ only in their values. Names are without their backslash.

namespace quorvel::tex {

/// A command and the one value that sets it apart from its kin.
template <typename Value>
struct Named {
    std::string_view name;
    Value value;
};

inline constexpr Named<Symbol> kEscapedCharacters[] = {
    {"#", {U'#'}},
    {"$", {U'$'}},
    {"%", {U'%'}},
    {"&", {U'&'}},
    {"_", {U'_'}},
    {"|", {U'‖'}},
    {"{", {U'{', MathClass::Open}},
    {"}", {U'}', MathClass::Close}},
};

inline constexpr float kWordSpace = 1.0f / 3;

/// Widths in em.
inline constexpr Named<float> kSpaces[] = {
    {" ", kWordSpace},
    {",", kThinSpace},
    {":", kMediumSpace},
    {">", kMediumSpace},
    {";", kThickSpace},
    {"!", -kThinSpace},
    {"-", 0},
    {"/", 0},
    {"quad", 1},
    {"qquad", 2},
    {"enspace", 0.5f},
    {"thinspace", kThinSpace},
    {"medspace", kMediumSpace},
    {"thickspace", kThickSpace},
    {"negthinspace", -kThinSpace},
    {"negmedspace", -kMediumSpace},
    {"negthickspace", -kThickSpace},
};

/// Operators that are written as their name and keep their scripts at their side.
inline constexpr std::string_view kFunctionNames[] = {
    "sin",  "cos",  "tan", "cot", "sec", "csc", "arcsin", "arccos", "arctan", "sinh", "cosh",
    "tanh", "coth", "log", "ln",  "lg",  "exp", "arg",    "deg",    "dim",    "hom",  "ker",
};

/// Operators that take limits, and the words they are written as.
inline constexpr Named<std::string_view> kNamedOps[] = {
    {"Pr", "Pr"},          {"det", "det"},        {"gcd", "gcd"},        {"lim", "lim"},
    {"max", "max"},        {"min", "min"},        {"sup", "sup"},        {"inf", "inf"},
    {"limsup", "lim sup"}, {"liminf", "lim inf"}, {"injlim", "inj lim"}, {"projlim", "proj lim"},
    {"varlimsup", "lim"},  {"varliminf", "lim"},
};

enum class AccentShape { Narrow, Wide, WideBelow };

struct AccentCommand {
    std::string_view name;
    char32_t mark;
    AccentShape shape = AccentShape::Narrow;
};

inline constexpr AccentCommand kAccents[] = {
    {"hat", 0x0302},
    {"check", 0x030C},
    {"breve", 0x0306},
    {"acute", 0x0301},
    {"grave", 0x0300},
    {"tilde", 0x0303},
    {"bar", 0x0304},
    {"vec", 0x20D7},
    {"dot", 0x0307},
    {"ddot", 0x0308},
    {"dddot", 0x20DB},
    {"mathring", 0x030A},
    {"widehat", 0x0302, AccentShape::Wide},
    {"widetilde", 0x0303, AccentShape::Wide},
    {"overbrace", 0x23DE, AccentShape::Wide},
    {"overrightarrow", 0x20D7, AccentShape::Wide},
    {"overleftarrow", 0x20D6, AccentShape::Wide},
    {"overleftrightarrow", 0x20E1, AccentShape::Wide},
    {"underbrace", 0x23DF, AccentShape::WideBelow},
    {"underrightarrow", 0x2192, AccentShape::WideBelow},
    {"underleftarrow", 0x2190, AccentShape::WideBelow},
};

/// The stems of the fixed sizes of delimiters, and the endings that give them a class.
inline constexpr Named<std::uint8_t> kBigStems[] = {{"big", 1}, {"Big", 2}, {"bigg", 3}, {"Bigg", 4}};
inline constexpr Named<MathClass> kBigEndings[] = {
    {"", MathClass::Ord}, {"l", MathClass::Open}, {"r", MathClass::Close}, {"m", MathClass::Rel}};

inline constexpr Named<MathVariant> kFonts[] = {
    {"mathrm", MathVariant::Upright},
    {"rm", MathVariant::Upright},
    {"mathbf", MathVariant::Bold},
    {"bf", MathVariant::Bold},
    {"pmb", MathVariant::Bold},
    {"mathit", MathVariant::Italic},
    {"mathnormal", MathVariant::Italic},
    {"boldsymbol", MathVariant::BoldItalic},
    {"bm", MathVariant::BoldItalic},
    {"mathbfit", MathVariant::BoldItalic},
    {"mathbb", MathVariant::DoubleStruck},
    {"Bbb", MathVariant::DoubleStruck},
    {"mathcal", MathVariant::Script},
    {"mathscr", MathVariant::Script},
    {"cal", MathVariant::Script},
    {"mathfrak", MathVariant::Fraktur},
    {"frak", MathVariant::Fraktur},
    {"mathsf", MathVariant::SansSerif},
    {"mathtt", MathVariant::Monospace},
};

inline constexpr Named<MathVariant> kTextCommands[] = {
    {"text", MathVariant::None},       {"textrm", MathVariant::None}, {"mbox", MathVariant::None},
    {"textnormal", MathVariant::None}, {"textsf", MathVariant::None}, {"texttt", MathVariant::None},
    {"hbox", MathVariant::None},       {"textbf", MathVariant::Bold}, {"textit", MathVariant::Italic},
};

inline constexpr Named<MathClass> kClassCommands[] = {
    {"mathord", MathClass::Ord},     {"mathop", MathClass::Op},       {"mathbin", MathClass::Bin},
    {"mathrel", MathClass::Rel},     {"mathopen", MathClass::Open},   {"mathclose", MathClass::Close},
    {"mathpunct", MathClass::Punct}, {"mathinner", MathClass::Inner},
};

inline constexpr Named<FractionShape> kFractions[] = {
    {"frac", {}},
    {"dfrac", {.style = MathStyle::Display}},
    {"cfrac", {.style = MathStyle::Display}},
    {"tfrac", {.style = MathStyle::Text}},
    {"binom", {.rule = false, .fences = kParentheses}},
    {"dbinom", {.rule = false, .style = MathStyle::Display, .fences = kParentheses}},
    {"tbinom", {.rule = false, .style = MathStyle::Text, .fences = kParentheses}},
};

inline constexpr Named<char32_t> kExtensibleArrows[] = {
    {"xrightarrow", U'→'}, {"xleftarrow", U'←'}, {"xleftrightarrow", U'↔'}, {"xRightarrow", U'⇒'},
    {"xLeftarrow", U'⇐'},  {"xmapsto", U'↦'},    {"xhookrightarrow", U'↪'},
};

inline constexpr Named<MathStyle> kStyles[] = {
    {"displaystyle", MathStyle::Display},
    {"textstyle", MathStyle::Text},
    {"scriptstyle", MathStyle::Script},
    {"scriptscriptstyle", MathStyle::ScriptScript},
};

/// Commands that leave no trace here, so that formulas written for the whole of TeX still show.
inline constexpr std::string_view kIgnoredCommands[] = {
    "limits", "nolimits",     "fbox",    "mathstrut",  "strut",   "relax", "nonumber",
    "notag",  "displaylines", "protect", "allowbreak", "nobreak", "hline", "hdashline",
};

/// Commands that have a meaning only between the items of a sequence or the rows of a matrix.
inline constexpr std::string_view kSeparatingCommands[] = {"\\", "over", "choose", "atop", "above"};

}  // namespace quorvel::tex
