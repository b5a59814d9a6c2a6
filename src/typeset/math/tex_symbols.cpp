/*
 * Holds the symbol tables for formulas and three lookups over them. `find_symbol` goes from a
 * command name to a character and class through a hash table built once from the name tables.
 * `symbol_of_character` takes a character of the source, first exchanges it for its typeset form
 * and then finds its class from lists and a range. `negated_form` searches a separate table of
 * pairs and gives a character without a class. The tables are constant, and the lookups change
 * nothing after the hash table is built.
 */
#include "typeset/math/tex_symbols.h"

#include <span>
#include <unordered_map>

#include "typeset/code_point_range.h"

namespace quorvel::tex {
namespace {

struct NamedCodePoint {
    // A view of a string literal, which lives as long as the program, so the hash table can use it
    // as its key without a copy.
    std::string_view name;
    // Needs more than 16 bits: Bbbk is 0x1D55C.
    char32_t cp;
};

// Names are case-sensitive, as gamma (0x03B3) and Gamma (0x0393) show. The epsilon and phi pairs
// follow TeX's shapes: the plain names give the symbol forms 0x03F5 and 0x03D5, while varepsilon
// and varphi give the ordinary Greek letters 0x03B5 and 0x03C6.
constexpr NamedCodePoint kOrdinary[] = {
    {"alpha", 0x03B1},       {"beta", 0x03B2},       {"gamma", 0x03B3},
    {"delta", 0x03B4},       {"epsilon", 0x03F5},    {"varepsilon", 0x03B5},
    {"zeta", 0x03B6},        {"eta", 0x03B7},        {"theta", 0x03B8},
    {"vartheta", 0x03D1},    {"iota", 0x03B9},       {"kappa", 0x03BA},
    {"varkappa", 0x03F0},    {"lambda", 0x03BB},     {"mu", 0x03BC},
    {"nu", 0x03BD},          {"xi", 0x03BE},         {"omicron", 0x03BF},
    {"pi", 0x03C0},          {"varpi", 0x03D6},      {"rho", 0x03C1},
    {"varrho", 0x03F1},      {"sigma", 0x03C3},      {"varsigma", 0x03C2},
    {"tau", 0x03C4},         {"upsilon", 0x03C5},    {"phi", 0x03D5},
    {"varphi", 0x03C6},      {"chi", 0x03C7},        {"psi", 0x03C8},
    {"omega", 0x03C9},       {"digamma", 0x03DD},    {"Gamma", 0x0393},
    {"Delta", 0x0394},       {"Theta", 0x0398},      {"Lambda", 0x039B},
    {"Xi", 0x039E},          {"Pi", 0x03A0},         {"Sigma", 0x03A3},
    {"Upsilon", 0x03A5},     {"Phi", 0x03A6},        {"Psi", 0x03A8},
    {"Omega", 0x03A9},       {"infty", 0x221E},      {"partial", 0x2202},
    {"nabla", 0x2207},       {"forall", 0x2200},     {"exists", 0x2203},
    {"nexists", 0x2204},     {"emptyset", 0x2205},   {"varnothing", 0x2205},
    {"neg", 0x00AC},         {"lnot", 0x00AC},       {"ell", 0x2113},
    {"hbar", 0x210F},        {"hslash", 0x210F},     {"Re", 0x211C},
    {"Im", 0x2111},          {"aleph", 0x2135},      {"beth", 0x2136},
    {"gimel", 0x2137},       {"wp", 0x2118},         {"imath", 0x0131},
    {"jmath", 0x0237},       {"prime", 0x2032},      {"top", 0x22A4},
    {"bot", 0x22A5},         {"angle", 0x2220},      {"measuredangle", 0x2221},
    {"triangle", 0x25B3},    {"square", 0x25A1},     {"Box", 0x25A1},
    {"blacksquare", 0x25A0}, {"surd", 0x221A},       {"flat", 0x266D},
    {"natural", 0x266E},     {"sharp", 0x266F},      {"clubsuit", 0x2663},
    {"diamondsuit", 0x2662}, {"heartsuit", 0x2661},  {"spadesuit", 0x2660},
    {"checkmark", 0x2713},   {"S", 0x00A7},          {"P", 0x00B6},
    {"copyright", 0x00A9},   {"complement", 0x2201}, {"mho", 0x2127},
    {"Finv", 0x2132},        {"eth", 0x00F0},        {"backslash", 0x005C},
    {"degree", 0x00B0},      {"Bbbk", 0x1D55C},      {"vdots", 0x22EE},
    {"vert", 0x007C},        {"Vert", 0x2016},
};

// A `Symbol` holds just a character and a class, so int, intop and smallint, which share 0x222B,
// can't be told apart once they are looked up.
constexpr NamedCodePoint kLargeOperators[] = {
    {"sum", 0x2211},       {"prod", 0x220F},    {"coprod", 0x2210},   {"bigcup", 0x22C3},
    {"bigcap", 0x22C2},    {"bigvee", 0x22C1},  {"bigwedge", 0x22C0}, {"bigoplus", 0x2A01},
    {"bigotimes", 0x2A02}, {"bigodot", 0x2A00}, {"biguplus", 0x2A04}, {"bigsqcup", 0x2A06},
    {"int", 0x222B},       {"iint", 0x222C},    {"iiint", 0x222D},    {"iiiint", 0x2A0C},
    {"oint", 0x222E},      {"oiint", 0x222F},   {"oiiint", 0x2230},   {"intop", 0x222B},
    {"smallint", 0x222B},
};

// The class comes with the name, so similar shapes can differ: triangleleft (0x25C1) is binary
// here, while vartriangleleft (0x22B2) is in `kRelations`.
constexpr NamedCodePoint kBinaryOperators[] = {
    {"pm", 0x00B1},
    {"mp", 0x2213},
    {"times", 0x00D7},
    {"div", 0x00F7},
    {"cdot", 0x22C5},
    {"ast", 0x2217},
    {"star", 0x22C6},
    {"circ", 0x2218},
    {"bullet", 0x2219},
    {"oplus", 0x2295},
    {"ominus", 0x2296},
    {"otimes", 0x2297},
    {"oslash", 0x2298},
    {"odot", 0x2299},
    {"cup", 0x222A},
    {"cap", 0x2229},
    {"uplus", 0x228E},
    {"sqcup", 0x2294},
    {"sqcap", 0x2293},
    {"vee", 0x2228},
    {"lor", 0x2228},
    {"wedge", 0x2227},
    {"land", 0x2227},
    {"setminus", 0x2216},
    {"smallsetminus", 0x2216},
    {"wr", 0x2240},
    {"diamond", 0x22C4},
    {"triangleleft", 0x25C1},
    {"triangleright", 0x25B7},
    {"dagger", 0x2020},
    {"ddagger", 0x2021},
    {"amalg", 0x2A3F},
    {"boxplus", 0x229E},
    {"boxminus", 0x229F},
    {"boxtimes", 0x22A0},
    {"boxdot", 0x22A1},
    {"ltimes", 0x22C9},
    {"rtimes", 0x22CA},
    {"bigcirc", 0x25EF},
    {"barwedge", 0x22BC},
    {"veebar", 0x22BB},
    {"curlywedge", 0x22CF},
    {"curlyvee", 0x22CE},
};

// Arrows are listed along with comparisons because `find_symbol` knows only these tables and does
// not consult `kArrowsAndOperators`: a command without an entry yields null even if its character
// lies in that range. Synonyms such as leq and le, or implies and Longrightarrow, each need their
// own entry with the same code point.
constexpr NamedCodePoint kRelations[] = {
    {"leq", 0x2264},
    {"le", 0x2264},
    {"geq", 0x2265},
    {"ge", 0x2265},
    {"neq", 0x2260},
    {"ne", 0x2260},
    {"ll", 0x226A},
    {"gg", 0x226B},
    {"equiv", 0x2261},
    {"sim", 0x223C},
    {"simeq", 0x2243},
    {"approx", 0x2248},
    {"cong", 0x2245},
    {"propto", 0x221D},
    {"perp", 0x22A5},
    {"parallel", 0x2225},
    {"nparallel", 0x2226},
    {"mid", 0x2223},
    {"nmid", 0x2224},
    {"asymp", 0x224D},
    {"doteq", 0x2250},
    {"prec", 0x227A},
    {"succ", 0x227B},
    {"preceq", 0x2AAF},
    {"succeq", 0x2AB0},
    {"in", 0x2208},
    {"notin", 0x2209},
    {"ni", 0x220B},
    {"owns", 0x220B},
    {"subset", 0x2282},
    {"supset", 0x2283},
    {"subseteq", 0x2286},
    {"supseteq", 0x2287},
    {"nsubseteq", 0x2288},
    {"nsupseteq", 0x2289},
    {"subsetneq", 0x228A},
    {"supsetneq", 0x228B},
    {"sqsubset", 0x228F},
    {"sqsupset", 0x2290},
    {"sqsubseteq", 0x2291},
    {"sqsupseteq", 0x2292},
    {"vdash", 0x22A2},
    {"dashv", 0x22A3},
    {"models", 0x22A8},
    {"vDash", 0x22A8},
    {"bowtie", 0x22C8},
    {"smile", 0x2323},
    {"frown", 0x2322},
    {"leqslant", 0x2A7D},
    {"geqslant", 0x2A7E},
    {"lesssim", 0x2272},
    {"gtrsim", 0x2273},
    {"lessgtr", 0x2276},
    {"triangleq", 0x225C},
    {"coloneqq", 0x2254},
    {"approxeq", 0x224A},
    {"nless", 0x226E},
    {"ngtr", 0x226F},
    {"nleq", 0x2270},
    {"ngeq", 0x2271},
    {"nsim", 0x2241},
    {"ncong", 0x2247},
    {"napprox", 0x2249},
    {"nequiv", 0x2262},
    {"ntriangleleft", 0x22EA},
    {"vartriangleleft", 0x22B2},
    {"vartriangleright", 0x22B3},
    {"trianglelefteq", 0x22B4},
    {"trianglerighteq", 0x22B5},
    {"leftarrow", 0x2190},
    {"gets", 0x2190},
    {"rightarrow", 0x2192},
    {"to", 0x2192},
    {"leftrightarrow", 0x2194},
    {"uparrow", 0x2191},
    {"downarrow", 0x2193},
    {"updownarrow", 0x2195},
    {"Leftarrow", 0x21D0},
    {"Rightarrow", 0x21D2},
    {"Leftrightarrow", 0x21D4},
    {"Uparrow", 0x21D1},
    {"Downarrow", 0x21D3},
    {"Updownarrow", 0x21D5},
    {"nearrow", 0x2197},
    {"searrow", 0x2198},
    {"swarrow", 0x2199},
    {"nwarrow", 0x2196},
    {"mapsto", 0x21A6},
    {"longmapsto", 0x27FC},
    {"hookrightarrow", 0x21AA},
    {"hookleftarrow", 0x21A9},
    {"longleftarrow", 0x27F5},
    {"longrightarrow", 0x27F6},
    {"longleftrightarrow", 0x27F7},
    {"Longleftarrow", 0x27F8},
    {"Longrightarrow", 0x27F9},
    {"Longleftrightarrow", 0x27FA},
    {"implies", 0x27F9},
    {"impliedby", 0x27F8},
    {"iff", 0x27FA},
    {"leadsto", 0x21DD},
    {"rightsquigarrow", 0x21DD},
    {"rightharpoonup", 0x21C0},
    {"rightharpoondown", 0x21C1},
    {"leftharpoonup", 0x21BC},
    {"leftharpoondown", 0x21BD},
    {"rightleftharpoons", 0x21CC},
    {"leftrightharpoons", 0x21CB},
    {"twoheadrightarrow", 0x21A0},
    {"twoheadleftarrow", 0x219E},
    {"rightarrowtail", 0x21A3},
    {"leftarrowtail", 0x21A2},
    {"nrightarrow", 0x219B},
    {"nleftarrow", 0x219A},
    {"circlearrowleft", 0x21BA},
    {"circlearrowright", 0x21BB},
    {"because", 0x2235},
    {"therefore", 0x2234},
};

// A bar has the same shape on both sides, so its name decides the class: for 0x007C, lvert opens,
// rvert closes and vert, in `kOrdinary`, does neither.
constexpr NamedCodePoint kOpeners[] = {
    {"langle", 0x27E8},    {"lfloor", 0x230A},   {"lceil", 0x2308},    {"lbrace", 0x007B},
    {"lbrack", 0x005B},    {"lvert", 0x007C},    {"lVert", 0x2016},    {"lgroup", 0x27EE},
    {"llbracket", 0x27E6}, {"ulcorner", 0x231C}, {"llcorner", 0x231E},
};

constexpr NamedCodePoint kClosers[] = {
    {"rangle", 0x27E9},    {"rfloor", 0x230B},   {"rceil", 0x2309},    {"rbrace", 0x007D},
    {"rbrack", 0x005D},    {"rvert", 0x007C},    {"rVert", 0x2016},    {"rgroup", 0x27EF},
    {"rrbracket", 0x27E7}, {"urcorner", 0x231D}, {"lrcorner", 0x231F},
};

// The dots sit on the baseline (0x2026) or at mid-height (0x22EF) depending on the name: dotsc
// gives the former and dotsb the latter. The vertical vdots is in `kOrdinary` and so has class
// Ord.
constexpr NamedCodePoint kEllipses[] = {
    {"dots", 0x2026},  {"ldots", 0x2026},        {"cdots", 0x22EF}, {"dotsc", 0x2026},
    {"dotsb", 0x22EF}, {"mathellipsis", 0x2026}, {"ddots", 0x22F1}, {"iddots", 0x22F0},
};

// Gives a whole name table its class, so that single entries need not repeat it. The span borrows
// the table.
struct SymbolGroup {
    MathClass cls;
    std::span<const NamedCodePoint> members;
};

// A new name table has no effect until it is added here, as `make_sym_table` reads nothing else.
// The order matters only if a name is in two tables, when the earlier group wins.
constexpr SymbolGroup kSyms[] = {
    {MathClass::Ord, kOrdinary},   {MathClass::Op, kLargeOperators}, {MathClass::Bin, kBinaryOperators},
    {MathClass::Rel, kRelations},  {MathClass::Open, kOpeners},      {MathClass::Close, kClosers},
    {MathClass::Inner, kEllipses},
};

struct CharacterClass {
    MathClass cls;
    std::u32string_view members;
};

// Searched with the typeset form of a character, so the minus sign is listed and the hyphen is
// not. The Ord, Op and mathematical Bin characters must be named here, since those within
// `kArrowsAndOperators` would otherwise become relations: ∞ (0x221E) is one. An ordinary bar is in
// no list and ends up as Ord.
constexpr CharacterClass kCharacterClasses[] = {
    {MathClass::Close, U"!)?]"},
    {MathClass::Open, U"(["},
    {MathClass::Punct, U",;"},
    {MathClass::Rel, U":<=>"},
    {MathClass::Bin, U"+×÷±−∓∖∗∘∙∧∨∩∪⋅"},
    {MathClass::Ord, U"∀∂∃∅∇√∞∠"},
    {MathClass::Op, U"∏∑∫"},
};

/// Those of them that `kCharacterClasses` does not list are relations.
constexpr CodePointRange kArrowsAndOperators{0x2190, 0x22FF};

struct Replacement {
    char32_t from;
    char32_t to;
};

// Applied by `symbol_of_character` before it looks for a class. A hyphen becomes 0x2212 and an
// asterisk 0x2217, both found among the binary operators; the quote and the backtick become
// characters that no list has, so they are Ord.
constexpr Replacement kTypesetForms[] = {{U'-', U'−'}, {U'*', U'∗'}, {U'\'', U'′'}, {U'`', U'‘'}};

// Runs one way, from the plain character to the struck one. No struck form is itself a key, so
// negating twice gives null and not the original.
constexpr Replacement kNeg[] = {
    {U'=', U'≠'}, {U'∈', U'∉'}, {U'∋', U'∌'}, {U'⊂', U'⊄'}, {U'⊃', U'⊅'}, {U'⊆', U'⊈'}, {U'⊇', U'⊉'},
    {U'≡', U'≢'}, {U'≈', U'≉'}, {U'≃', U'≄'}, {U'≅', U'≇'}, {U'∼', U'≁'}, {U'≤', U'≰'}, {U'≥', U'≱'},
    {U'<', U'≮'}, {U'>', U'≯'}, {U'∣', U'∤'}, {U'∥', U'∦'}, {U'→', U'↛'}, {U'←', U'↚'}, {U'⇒', U'⇏'},
    {U'⇐', U'⇍'}, {U'⇔', U'⇎'}, {U'∃', U'∄'}, {U'⊢', U'⊬'}, {U'⊨', U'⊭'},
};

// A linear search that returns the first match. Null means that the table has no entry, which
// leaves the fallback to the caller: `symbol_of_character` keeps the character, `negated_form`
// passes the null on.
std::optional<char32_t> replacement(std::span<const Replacement> table, char32_t cp)
{
    for (const auto& [from, to] : table)
        if (from == cp)
            return to;
    return std::nullopt;
}

// Flattens the groups into one table, joining each name's code point with the class of its group:
// leq becomes {0x2264, Rel}.
std::unordered_map<std::string_view, Symbol> make_sym_table()
{
    std::unordered_map<std::string_view, Symbol> table;
    for (const auto& [cls, members] : kSyms)
        for (const auto& [name, cp] : members)
            table.emplace(name, Symbol{cp, cls});
    return table;
}

}  // namespace

// Takes the name without its backslash and returns a copy of the symbol, or null for an unknown
// name. The first call builds the table; C++ makes other threads that arrive meanwhile wait for
// it, and later calls only read.
std::optional<Symbol> find_symbol(std::string_view name)
{
    // Never destroyed: work apart from the window's thread may still read it as the process exits.
    static const auto& sym_table = *new auto(make_sym_table());
    const auto found = sym_table.find(name);
    // The explicit `std::optional` gives both branches a common type, which `nullopt` and a plain
    // `Symbol` lack.
    return found == sym_table.end() ? std::nullopt : std::optional(found->second);
}

// Has an answer for any character: one that is in no list or range is returned as Ord, as the
// letter x is.
Symbol symbol_of_character(char32_t cp)
{
    // Must come before the class is sought, and the result carries the new character: a hyphen
    // returns as {0x2212, Bin}.
    cp = replacement(kTypesetForms, cp).value_or(cp);
    for (const auto& [cls, members] : kCharacterClasses)
        if (members.find(cp) != std::u32string_view::npos)
            return {cp, cls};
    // Reached only when no list has the character. The arrow → (0x2192) becomes a relation by the
    // range, without an entry of its own.
    return {cp, kArrowsAndOperators.contains(cp) ? MathClass::Rel : MathClass::Ord};
}

// Gives ∉ (0x2209) for ∈ (0x2208), the same character that the command notin has. Null means there
// is no single struck character in the table, and the class is left to the caller.
std::optional<char32_t> negated_form(char32_t cp)
{
    return replacement(kNeg, cp);
}

}  // namespace quorvel::tex
