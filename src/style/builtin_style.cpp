/*
 * Builds the style that needs no sheet. `builtin_style` sets the page colours, copies the block
 * table into the role array and then sets the inline looks; the three steps write separate
 * members, so none overwrites another. `default_style` shares one finished result, while
 * `builtin_style` hands out a fresh one that the caller may change.
 */
#include "style/doc_style.h"

namespace quorvel {
namespace {

// Shared by links, footnote references and message authors, so a change here moves all three.
constexpr Rgba kLinkBlue{30, 90, 180};
// Shared by metadata runs and the `MessageMeta` block.
constexpr Rgba kQuietGrey{106, 104, 98};
// Drawn as the border of rules and of footnotes.
constexpr Rgba kRuleGrey{170, 168, 160};
// The border of both quotes and transclusions.
constexpr Rgba kQuoteBar{140, 155, 180};

constexpr Length px(float value)
{
    return {value, false};
}

// Scales with the body font: `em(20)` is 320 pixels at a body size of 16.
constexpr Length em(float value)
{
    return {value, true};
}

struct BlockDefault {
    BlockRole role;
    BlockStyle style;
};

// Rows are matched by role, not by position, so their order is free. `Article` has no row and
// keeps the defaults of `BlockStyle`, as does each field that a row leaves out. The designators
// must follow the order in which `BlockStyle` declares its members, or the table does not compile.
// A fourth number in a colour is its alpha.
constexpr BlockDefault kBlockDefaults[] = {
    {BlockRole::Paragraph, {.space_after = px(14)}},
    {BlockRole::Heading, {.space_before = px(10), .space_after = px(12), .font = FontRole::heading}},
    {BlockRole::Section, {.space_before = px(6), .space_after = px(8), .indent = px(8)}},
    {BlockRole::List, {.space_after = px(8)}},
    {BlockRole::ListItem, {.space_after = px(8), .indent = px(28)}},
    {BlockRole::BlockQuote, {.space_after = px(12), .indent = px(14), .border = kQuoteBar}},
    {BlockRole::Note, {.space_after = px(12), .indent = px(14), .border{200, 140, 40}}},
    {BlockRole::CodeBlock,
     {.space_after = px(10),
      .indent = px(8),
      .font = FontRole::mono,
      .background{245, 240, 230, 210},
      .border{210, 200, 180}}},
    {BlockRole::Term, {.space_after = px(2), .font = FontRole::bold}},
    {BlockRole::Definition, {.space_after = px(10), .indent = px(20)}},
    {BlockRole::Figure, {.space_after = px(10), .align = BlockAlign::Center}},
    {BlockRole::Caption, {.space_after = px(6), .font = FontRole::italic}},
    {BlockRole::BibliographyEntry, {.space_after = px(8), .indent = px(16)}},
    {BlockRole::Footnote,
     {.space_after = px(8),
      .indent = px(24),
      .font = FontRole::small,
      .color = Rgba{88, 86, 80},
      .border = kRuleGrey}},
    {BlockRole::Thread, {.space_before = px(12), .space_after = px(18), .font = FontRole::heading}},
    {BlockRole::Message,
     {.space_before = px(4),
      .space_after = px(14),
      .indent = px(28),
      .font = FontRole::small,
      .background{255, 255, 255, 150},
      .border{40, 130, 140}}},
    {BlockRole::MessageAlt, {.background{120, 110, 90, 22}}},
    {BlockRole::MessageAuthor, {.color = kLinkBlue}},
    {BlockRole::MessageOp, {.color = Rgba{176, 74, 18}}},
    {BlockRole::MessageMeta, {.color = kQuietGrey}},
    {BlockRole::Table,
     {.space_after = px(10), .background{230, 235, 245, 220}, .border{160, 165, 175}, .width = em(20)}},
    {BlockRole::Rule, {.space_before = px(10), .space_after = px(10), .border = kRuleGrey}},
    {BlockRole::Transclusion, {.space_after = px(10), .indent = px(12), .border = kQuoteBar}},
    {BlockRole::Aside,
     {.space_after = px(10),
      .indent = px(8),
      .font = FontRole::small,
      .color = Rgba{74, 66, 50},
      .background{238, 232, 216, 200},
      .border{200, 190, 165},
      .width = em(15),
      .side = FloatSide::Right,
      .placement = Placement::Margin}},
    {BlockRole::Page, {.space_after = px(12), .background{255, 255, 255}, .border{200, 196, 184}}},
    {BlockRole::Gallery, {.color = Rgba{220, 220, 220}, .background{0, 0, 0}}},
    {BlockRole::MetadataBlock, {.space_before = px(2), .space_after = px(6), .font = FontRole::small}},
    {BlockRole::Infobox,
     {.space_after = px(10),
      .indent = px(8),
      .background{235, 234, 229},
      .border{190, 188, 179},
      .width = em(19),
      .side = FloatSide::Right,
      .placement = Placement::Float}},
    {BlockRole::PropertyName, {.space_after = px(3), .indent = em(0.6f), .font = FontRole::small_bold}},
    {BlockRole::PropertyValue, {.space_after = px(3), .font = FontRole::small}},
};

// The highlights have alphas from 55 to 200 out of 255, so they blend with what they are drawn
// over; the current match, at 165, stands out from the others at 95. The margin background and
// both images stay unset, which lets the page fill the view.
void set_page_colors(DocStyle& style)
{
    style.background = {248, 246, 240};
    style.color = {28, 28, 32};
    style.selection = {160, 190, 230, 120};
    style.find_match = {240, 211, 65, 95};
    style.find_current = {230, 170, 55, 165};
    style.mark = {230, 160, 30, 70};
    style.bookmark = {90, 180, 110, 60};
    style.author_mark = {150, 110, 220, 55};
    style.fresh_mark = {60, 165, 120, 200};
}

void set_inline_styles(DocStyle& style)
{
    // These assignments replace the whole `InlineStyle`, so a field that is not named goes back to
    // its default. Kinds without a line here, such as `Em` and `Strong`, have no colour and take
    // that of their block or page.
    style.of(InlineKind::Strike) = {.color = Rgba{90, 90, 95}};
    style.of(InlineKind::Link) = {.color = kLinkBlue, .underline = true};
    style.of(InlineKind::Code) = {.color = Rgba{130, 55, 30}, .background{245, 235, 220, 200}};
    style.of(InlineKind::Cite) = {.color = Rgba{90, 50, 140}, .underline = true};
    style.of(InlineKind::FootnoteRef) = {.color = kLinkBlue};
    style.metadata = {.color = kQuietGrey, .font = FontRole::small};
    style.visited_link = {.color = Rgba{128, 64, 140}};

    // `DocStyle::text_color` asks the relation before the kind, so a link marked as an author gets
    // this colour instead of the link blue.
    style.of(RelRole::Author).color = {11, 122, 110};
    style.of(RelRole::Mention).color = {160, 82, 15};
    style.of(RelRole::Hashtag).color = {47, 125, 50};
    style.of(RelRole::Date).color = {74, 101, 133};
    style.of(RelRole::Score).color = {163, 50, 60};

    // `Function`, `Variable` and `Parameter` tokens get no colour here, but a sheet can give them
    // one.
    style.of(CodeToken::Keyword).color = {122, 46, 140};
    style.of(CodeToken::Type).color = {31, 111, 139};
    style.of(CodeToken::String).color = {46, 125, 50};
    style.of(CodeToken::Comment).color = {122, 119, 110};
    style.of(CodeToken::Number).color = {179, 84, 30};
    style.of(CodeToken::Preprocessor).color = {154, 106, 0};
}

}  // namespace

DocStyle builtin_style()
{
    DocStyle style;
    style.name = kDefaultStyleName;
    style.display_name = "Default";
    set_page_colors(style);
    // Each row replaces the role's entire style; a second row for the same role would discard the
    // first instead of adding to it.
    for (const BlockDefault& block : kBlockDefaults)
        style.of(block.role) = block.style;
    set_inline_styles(style);
    return style;
}

const DocStyle& default_style()
{
    // Built on the first call and shared by later ones, hence const.
    static const DocStyle style = builtin_style();
    return style;
}

}  // namespace quorvel
