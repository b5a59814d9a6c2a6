/*
 * Translates the words and literals of a style sheet into roles, members and values. The words
 * stand in tables that `meaning_of` searches. The `named_` functions turn a match into a pointer
 * into the caller's own style, so writing through it changes that style, and answer null for an
 * unknown word; the `parse_` functions answer with an empty optional instead.
 */
#include "style/sheet_vocabulary.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>

#include "foundation/numbers.h"
#include "foundation/text.h"

namespace quorvel {
namespace {

// A sheet's spelling and what it stands for, which may be an enumerator, a pointer to a member or
// a colour.
template <typename Meaning>
using Word = std::pair<std::string_view, Meaning>;

// Two words may share a role, as `heading` and `header` do. A role without a row cannot be named
// in a sheet.
constexpr Word<BlockRole> kBlockRoles[] = {
    {"paragraph", BlockRole::Paragraph},
    {"heading", BlockRole::Heading},
    {"header", BlockRole::Heading},
    {"section", BlockRole::Section},
    {"list", BlockRole::List},
    {"list-item", BlockRole::ListItem},
    {"block-quote", BlockRole::BlockQuote},
    {"note", BlockRole::Note},
    {"code-block", BlockRole::CodeBlock},
    {"term", BlockRole::Term},
    {"definition", BlockRole::Definition},
    {"figure", BlockRole::Figure},
    {"caption", BlockRole::Caption},
    {"metadata-block", BlockRole::MetadataBlock},
    {"bibliography-entry", BlockRole::BibliographyEntry},
    {"footnote", BlockRole::Footnote},
    {"thread", BlockRole::Thread},
    {"message", BlockRole::Message},
    {"message-alt", BlockRole::MessageAlt},
    {"message-author", BlockRole::MessageAuthor},
    {"message-op", BlockRole::MessageOp},
    {"message-meta", BlockRole::MessageMeta},
    {"table", BlockRole::Table},
    {"rule", BlockRole::Rule},
    {"transclusion", BlockRole::Transclusion},
    {"aside", BlockRole::Aside},
    {"infobox", BlockRole::Infobox},
    {"property-name", BlockRole::PropertyName},
    {"property-value", BlockRole::PropertyValue},
    {"article", BlockRole::Article},
    {"page", BlockRole::Page},
    {"gallery", BlockRole::Gallery},
};

// `named_inline_style` searches this table, then the relations, then the code tokens, so a word
// must not appear in two of them: the later meaning would be out of reach. The `code-` prefix
// keeps the tokens apart from `code`.
constexpr Word<InlineKind> kInlineRoles[] = {
    {"text", InlineKind::Text},     {"emphasis", InlineKind::Em},
    {"strong", InlineKind::Strong}, {"strike", InlineKind::Strike},
    {"link", InlineKind::Link},     {"code", InlineKind::Code},
    {"cite", InlineKind::Cite},     {"footnote-ref", InlineKind::FootnoteRef},
    {"image", InlineKind::Image},   {"math", InlineKind::Math},
};

// These name the role and not the relation word in a document: a run related by `tag` is styled as
// `hashtag`, and both `published` and `updated` as `date`.
constexpr Word<RelRole> kRelRoles[] = {
    {"author", RelRole::Author}, {"mention", RelRole::Mention}, {"hashtag", RelRole::Hashtag},
    {"date", RelRole::Date},     {"score", RelRole::Score},
};

constexpr Word<CodeToken> kCodeRoles[] = {
    {"code-keyword", CodeToken::Keyword},     {"code-type", CodeToken::Type},
    {"code-string", CodeToken::String},       {"code-comment", CodeToken::Comment},
    {"code-number", CodeToken::Number},       {"code-preprocessor", CodeToken::Preprocessor},
    {"code-function", CodeToken::Function},   {"code-variable", CodeToken::Variable},
    {"code-parameter", CodeToken::Parameter},
};

constexpr Word<FontRole> kFontRoles[] = {
    {"body", FontRole::regular},
    {"bold", FontRole::bold},
    {"italic", FontRole::italic},
    {"bold-italic", FontRole::bold_italic},
    {"heading", FontRole::heading},
    {"code", FontRole::mono},
    {"small", FontRole::small},
    {"small-bold", FontRole::small_bold},
    {"small-italic", FontRole::small_italic},
    {"small-bold-italic", FontRole::small_bold_italic},
    {"small-code", FontRole::small_mono},
};

// Pointers to members let one table serve whichever `PageLook` is passed in. The two images are
// strings and so cannot be listed here.
constexpr Word<Rgba PageLook::*> kPageColors[] = {
    {"background", &PageLook::background},
    {"margin-background", &PageLook::margin_background},
    {"color", &PageLook::color},
    {"selection", &PageLook::selection},
    {"find-match", &PageLook::find_match},
    {"find-current", &PageLook::find_current},
    {"mark", &PageLook::mark},
    {"bookmark", &PageLook::bookmark},
    {"author-mark", &PageLook::author_mark},
    {"fresh-mark", &PageLook::fresh_mark},
};

constexpr Word<Length BlockStyle::*> kLengths[] = {
    {"space-before", &BlockStyle::space_before},
    {"space-after", &BlockStyle::space_after},
    {"indent", &BlockStyle::indent},
    {"width", &BlockStyle::width},
};

constexpr Word<FloatSide> kSides[] = {
    {"left", FloatSide::Left}, {"right", FloatSide::Right}, {"none", FloatSide::None}};

constexpr Word<Placement> kPlacements[] = {
    {"margin", Placement::Margin}, {"float", Placement::Float}, {"flow", Placement::Flow}};

constexpr Word<BlockAlign> kAlignments[] = {
    {"start", BlockAlign::Start}, {"center", BlockAlign::Center}, {"end", BlockAlign::End}};

// `none` is a known word with an empty colour, which differs from no result: it lets a sheet
// switch a background or border off.
constexpr Word<Rgba> kColorNames[] = {
    {"none", {}}, {"transparent", {}}, {"black", {0, 0, 0}}, {"white", {255, 255, 255}}};

// Compares exactly, so `Heading` is not found where `heading` is. The count is deduced from the
// table, which must therefore be a real array.
template <typename Meaning, std::size_t Count>
std::optional<Meaning> meaning_of(std::string_view word, const Word<Meaning> (&words)[Count])
{
    for (const auto& [known, meaning] : words)
        if (known == word)
            return meaning;
    return std::nullopt;
}

std::optional<Rgba> parse_hex_color(std::string_view digits)
{
    const std::optional<std::uint32_t> bits = parse_digits<std::uint32_t>(digits, 16);
    if (!bits)
        return std::nullopt;
    // Multiplying by 0x11 repeats a hex digit: in `#3a7` the shifts 8, 4 and 0 pick 3, A and 7,
    // which become 0x33, 0xAA and 0x77.
    const auto doubled = [&](int shift) { return static_cast<std::uint8_t>((*bits >> shift & 0xF) * 0x11); };
    // The number of digits, not the value, selects the format, so `000` and `000000` are both
    // black while four digits are refused.
    switch (digits.size()) {
    case 3: return Rgba{doubled(8), doubled(4), doubled(0)};
    case 6: return Rgba::from_rgb(*bits);
    // The last two digits are the alpha: `11223380` gives the colour 0x112233 and, once the cast
    // drops the higher bits, an alpha of 0x80.
    case 8: return Rgba::from_rgb(*bits >> 8).with_alpha(static_cast<std::uint8_t>(*bits));
    default: return std::nullopt;
    }
}

/// Takes a number after any white space, refusing one that had to be saturated.
std::optional<float> take_number(std::string_view& text)
{
    text = trimmed_left(text, kAsciiSpaces);
    // Takes the number off the front of the caller's text, so that what is left can be read as the
    // unit.
    const std::optional<float> number = take_float(text);
    // Infinity fails this test, and so does NaN, since a comparison with it is false. Negative
    // numbers pass.
    return number && std::abs(*number) < std::numeric_limits<float>::max() ? number : std::nullopt;
}

}  // namespace

BlockStyle* named_block_style(DocStyle& style, std::string_view word)
{
    const std::optional<BlockRole> role = meaning_of(word, kBlockRoles);
    return role ? &style.of(*role) : nullptr;
}

InlineStyle* named_inline_style(DocStyle& style, std::string_view word)
{
    // These two looks are members of their own and not entries of an array, so no table can hold
    // them.
    if (word == "metadata")
        return &style.metadata;
    if (word == "visited-link")
        return &style.visited_link;
    if (const std::optional<InlineKind> kind = meaning_of(word, kInlineRoles))
        return &style.of(*kind);
    if (const std::optional<RelRole> role = meaning_of(word, kRelRoles))
        return &style.of(*role);
    const std::optional<CodeToken> token = meaning_of(word, kCodeRoles);
    return token ? &style.of(*token) : nullptr;
}

Rgba* named_page_color(PageLook& page, std::string_view word)
{
    const auto member = meaning_of(word, kPageColors);
    // The call binds tighter than `.*`, so the optional is unwrapped first and the member pointer
    // is then applied to `page`.
    return member ? &(page.*member.value()) : nullptr;
}

Length* named_length(BlockStyle& block, std::string_view word)
{
    const auto member = meaning_of(word, kLengths);
    return member ? &(block.*member.value()) : nullptr;
}

std::optional<FontRole> parse_font_role(std::string_view word)
{
    return meaning_of(word, kFontRoles);
}

std::optional<FloatSide> parse_float_side(std::string_view word)
{
    return meaning_of(word, kSides);
}

std::optional<Placement> parse_placement(std::string_view word)
{
    return meaning_of(word, kPlacements);
}

std::optional<BlockAlign> parse_block_align(std::string_view word)
{
    return meaning_of(word, kAlignments);
}

std::optional<Rgba> parse_style_color(std::string_view text)
{
    // The prefix is removed before the digits are parsed. Without it the text can only be a colour
    // name, so `fff` is refused.
    return consume_prefix(text, "#") ? parse_hex_color(text) : meaning_of(text, kColorNames);
}

std::optional<Length> parse_style_length(std::string_view text)
{
    const std::optional<float> number = take_number(text);
    // The rest must be exactly a unit or nothing, so `12 px` is refused. `12` and `12px` both give
    // 12 pixels, and `1.5em` gives 1.5 with `em` set.
    if (!number || !is_one_of(text, {"", "px", "em"}))
        return std::nullopt;
    return Length{*number, text == "em"};
}

std::optional<float> parse_style_scale(std::string_view text)
{
    // White space before the number is accepted and an out-of-range number refused, just as for a
    // length.
    return take_number(text);
}

}  // namespace quorvel
