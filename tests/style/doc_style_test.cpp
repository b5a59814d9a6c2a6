#include <gtest/gtest.h>

#include "style/doc_style.h"
#include "style/style_sheet_reader.h"

namespace quorvel {
namespace {

TEST(DocStyle, TextTakesTheMostSpecificColourThatIsSet)
{
    DocStyle style = builtin_style();
    const auto color = [&] {
        return style.text_color(BlockRole::Footnote, InlineKind::Link, InlineRole::Metadata,
                                "nofollow updated");
    };
    for (std::optional<Rgba>* source :
         {&style.of(RelRole::Date).color, &style.metadata.color, &style.of(InlineKind::Link).color,
          &style.of(BlockRole::Footnote).color}) {
        EXPECT_EQ(color(), source->value());
        source->reset();
    }
    EXPECT_EQ(color(), style.color);
}

TEST(DocStyle, RelationWordsMatchWholeAndInOrderOfPrecedence)
{
    EXPECT_EQ(rel_role_of("score author"), RelRole::Author);
    EXPECT_EQ(rel_role_of("x\ttag"), RelRole::Hashtag);
    for (std::string_view rel : {"", "tagged", "Author"})
        EXPECT_FALSE(rel_role_of(rel)) << rel;
}

TEST(DocStyle, EachGroupCopiesItsOwnPropertiesOnly)
{
    DocStyle from = builtin_style();
    apply_style_source(from, R"((name Other) (page (image a.png)) (fonts (body A) (body-scale 2))
        (role note (border #111) (font bold) (indent 3)) (role code-type (underline #t) (font bold)))",
                       "");

    for (StyleGroup group : {StyleGroup::None, StyleGroup::Colors, StyleGroup::Fonts, StyleGroup::Layout}) {
        DocStyle to = builtin_style();
        copy_style_group(to, from, group);
        const BlockStyle& note = to.of(BlockRole::Note);
        const InlineStyle& type = to.of(CodeToken::Type);
        for (bool copied : {to.image == "a.png", note.border == Rgba(17, 17, 17), type.underline})
            EXPECT_EQ(copied, group == StyleGroup::Colors);
        for (bool copied :
             {to.fonts == from.fonts, to.body_scale == 2, note.font == FontRole::bold, type.font.has_value()})
            EXPECT_EQ(copied, group == StyleGroup::Fonts);
        EXPECT_EQ(note.indent.value == 3, group == StyleGroup::Layout);
        EXPECT_EQ(to.display_name, "Default");
    }
}

TEST(DocStyle, TheGalleryColoursThePageOnlyWhereItsRoleHasColours)
{
    DocStyle style = builtin_style();
    apply_style_source(
        style, "(page (image a.png)) (role caption (color #f00)) (role gallery (background #01020304))", "");
    const DocStyle dark = gallery_view_style(style);
    EXPECT_EQ(dark.background, Rgba(1, 2, 3));
    EXPECT_EQ(dark.image, "");
    EXPECT_EQ(dark.text_color(BlockRole::Caption, InlineKind::Text, InlineRole::Normal, ""),
              Rgba(220, 220, 220));

    style.of(BlockRole::Gallery) = {};
    EXPECT_EQ(static_cast<const PageLook&>(gallery_view_style(style)), static_cast<const PageLook&>(style));
}

}  // namespace
}  // namespace quorvel
