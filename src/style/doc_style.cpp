/*
 * Resolves the colour of a run of text and derives one style from another. `text_color` goes from
 * the most specific source to the page colour, `copy_style_group` lends chosen groups of
 * properties through the `copy_group` overloads, and `gallery_view_style` alters a copy, leaving
 * its argument as it was.
 */
#include "style/doc_style.h"

#include <utility>

#include "document/node_building.h"

namespace quorvel {
namespace {

/// In order of precedence.
constexpr std::pair<std::string_view, RelRole> kRelationWords[] = {
    {"author", RelRole::Author},  {"mention", RelRole::Mention}, {"tag", RelRole::Hashtag},
    {"published", RelRole::Date}, {"updated", RelRole::Date},    {"score", RelRole::Score},
};

// The three groups together cover every member of `BlockStyle`. A new member must be added to one
// of them, or it stays behind when a sheet lends its look.
void copy_group(BlockStyle& to, const BlockStyle& from, StyleGroup groups)
{
    if (includes(groups, StyleGroup::Colors)) {
        to.color = from.color;
        to.background = from.background;
        to.border = from.border;
    }
    if (includes(groups, StyleGroup::Fonts))
        to.font = from.font;
    if (includes(groups, StyleGroup::Layout)) {
        to.space_before = from.space_before;
        to.space_after = from.space_after;
        to.indent = from.indent;
        to.width = from.width;
        to.side = from.side;
        to.placement = from.placement;
        to.align = from.align;
    }
}

// Inline styles have no layout, so `Layout` alone changes nothing here. An unset colour or font is
// copied too and clears the one in `to`.
void copy_group(InlineStyle& to, const InlineStyle& from, StyleGroup groups)
{
    if (includes(groups, StyleGroup::Colors)) {
        to.color = from.color;
        to.background = from.background;
        to.underline = from.underline;
    }
    if (includes(groups, StyleGroup::Fonts))
        to.font = from.font;
}

template <typename Style, std::size_t Count>
void copy_group(std::array<Style, Count>& to, const std::array<Style, Count>& from, StyleGroup groups)
{
    for (std::size_t i = 0; i < Count; ++i)
        copy_group(to[i], from[i], groups);
}

}  // namespace

Rgba DocStyle::text_color(BlockRole role, InlineKind kind, InlineRole inline_role, std::string_view rel) const
{
    // A relation without a colour falls through to the tests below; no second relation word is
    // tried.
    if (const std::optional<RelRole> relation = rel_role_of(rel); relation && of(*relation).color)
        return *of(*relation).color;
    if (inline_role == InlineRole::Metadata && metadata.color)
        return *metadata.color;
    // In the built-in style a link in a footnote is link blue, plain text there takes the
    // footnote's {88, 86, 80}, and plain text in a paragraph ends at the page's {28, 28, 32}.
    return of(kind).color.value_or(of(role).color.value_or(color));
}

std::optional<RelRole> rel_role_of(std::string_view rel)
{
    if (rel.empty())
        return std::nullopt;
    // The table's order decides, not that of the words: "tag author" gives `Author`.
    for (const auto& [word, role] : kRelationWords)
        if (rel_has(rel, word))
            return role;
    return std::nullopt;
}

void copy_style_group(DocStyle& to, const DocStyle& from, StyleGroup groups)
{
    // The cast assigns the `PageLook` base alone, so the page images travel with the colours and
    // the other members are untouched.
    if (includes(groups, StyleGroup::Colors))
        static_cast<PageLook&>(to) = from;
    if (includes(groups, StyleGroup::Fonts)) {
        to.fonts = from.fonts;
        to.heading_scale = from.heading_scale;
        to.body_scale = from.body_scale;
    }
    copy_group(to.blocks, from.blocks, groups);
    copy_group(to.inlines, from.inlines, groups);
    copy_group(to.metadata, from.metadata, groups);
    copy_group(to.rels, from.rels, groups);
    copy_group(to.visited_link, from.visited_link, groups);
    copy_group(to.code, from.code, groups);
}

DocStyle gallery_view_style(const DocStyle& style)
{
    DocStyle view = style;
    const BlockStyle& gallery = style.of(BlockRole::Gallery);
    if (gallery.background.visible()) {
        // Made opaque so that a translucent gallery colour still covers the page. The margin and
        // the images are cleared, or they would show beside and over it.
        view.background = gallery.background.with_alpha(Rgba::kOpaque);
        view.margin_background = {};
        view.margin_image.clear();
        view.image.clear();
    }
    if (gallery.color) {
        view.color = *gallery.color;
        // A role's own colour would win over the page's in `text_color`, so ordinary text gives
        // its up; links and other kinds keep theirs.
        view.of(BlockRole::Paragraph).color.reset();
        view.of(BlockRole::Caption).color.reset();
        view.of(InlineKind::Text).color.reset();
        view.of(InlineKind::Em).color.reset();
    }
    return view;
}

StyleLook look_of(const DocStyle& style)
{
    // Each copy is sliced to one base, so names, fonts and variants play no part when two looks
    // are compared.
    return {style, style};
}

}  // namespace quorvel
