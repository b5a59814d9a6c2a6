#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "code/code_token.h"
#include "document/node.h"
#include "foundation/rgba.h"
#include "foundation/sexpr.h"
#include "typeset/fonts/font_role.h"

namespace quorvel {

/// What a block is to a style sheet.
enum class BlockRole : std::uint8_t {
    Paragraph,
    Heading,
    Section,
    List,
    ListItem,
    BlockQuote,
    Note,
    CodeBlock,
    Term,
    Definition,
    Figure,
    Caption,
    BibliographyEntry,
    Footnote,
    Thread,
    Message,
    MessageAlt,  ///< Every second message of a thread.
    MessageAuthor,
    MessageOp,  ///< The name of whoever began the thread.
    MessageMeta,
    Table,
    Rule,
    Transclusion,
    Aside,
    Article,
    Page,
    Gallery,
    MetadataBlock,
    Infobox,
    PropertyName,
    PropertyValue,
};
inline constexpr std::size_t kBlockRoleCount = static_cast<std::size_t>(BlockRole::PropertyValue) + 1;

/// What the relation words of a run say that it is.
enum class RelRole : std::uint8_t { Author, Mention, Hashtag, Date, Score };
inline constexpr std::size_t kRelRoleCount = static_cast<std::size_t>(RelRole::Score) + 1;

/// A distance in pixels, or in multiples of the body font's size.
struct Length {
    float value = 0;
    bool em = false;

    bool operator==(const Length&) const = default;
};

enum class FloatSide : std::uint8_t { None, Left, Right };

/// Where a box goes: in the text column, beside the text, or in the page margin.
enum class Placement : std::uint8_t { Flow, Float, Margin };

enum class BlockAlign : std::uint8_t { Start, Center, End };

/// The look of one block role. A background or border with an alpha of 0 is not drawn.
struct BlockStyle {
    Length space_before{};
    Length space_after{};
    Length indent{};
    FontRole font{};
    std::optional<Rgba> color{};  ///< Of the text; the page's when not set.
    Rgba background{};
    Rgba border{};
    Length width{};  ///< Of a floated or margin box.
    FloatSide side = FloatSide::None;
    Placement placement = Placement::Flow;
    BlockAlign align = BlockAlign::Start;

    bool operator==(const BlockStyle&) const = default;
};

/// The look of one kind of inline text. What is not set comes from the text around it.
struct InlineStyle {
    std::optional<Rgba> color{};
    Rgba background{};
    bool underline = false;
    std::optional<FontRole> font{};

    bool operator==(const InlineStyle&) const = default;
};

/// A set of the groups of properties that one sheet can lend to another.
enum class StyleGroup : std::uint8_t { None = 0, Colors = 1, Fonts = 2, Layout = 4, All = 7 };

constexpr bool includes(StyleGroup groups, StyleGroup group)
{
    return (static_cast<unsigned>(groups) & static_cast<unsigned>(group)) != 0;
}

constexpr StyleGroup without(StyleGroup groups, StyleGroup group)
{
    return static_cast<StyleGroup>(static_cast<unsigned>(groups) & ~static_cast<unsigned>(group));
}

/// The names that a sheet has defined, with what they stand for.
using StyleDefines = std::map<std::string, SExpr, std::less<>>;

/// Rules that change a style for one part of a document.
struct StyleVariant {
    std::vector<SExpr> forms;
    StyleDefines defines;
    StyleGroup groups = StyleGroup::All;  ///< What the forms are allowed to change.
};

/// The colours and images of the page as a whole, and of the highlights on it.
struct PageLook {
    Rgba background{};
    Rgba margin_background{};  ///< Beside the text column; with an alpha of 0 the page fills the view.
    std::string margin_image;  ///< Tiled there. `load_style` turns the name into the path of its file.
    std::string image;         ///< Tiled over the page; likewise.
    Rgba color{};
    Rgba selection{};
    Rgba find_match{};
    Rgba find_current{};
    Rgba mark{};
    Rgba bookmark{};
    Rgba author_mark{};
    Rgba fresh_mark{};

    bool operator==(const PageLook&) const = default;
};

/// The looks of the blocks, the runs and the code tokens.
struct RoleLooks {
    std::array<BlockStyle, kBlockRoleCount> blocks{};
    std::array<InlineStyle, kInlineKindCount> inlines{};
    InlineStyle metadata;
    std::array<InlineStyle, kRelRoleCount> rels{};
    InlineStyle visited_link;
    std::array<InlineStyle, kCodeTokenCount> code{};

    bool operator==(const RoleLooks&) const = default;
};

/// Everything about how a document looks. Start from `builtin_style`.
struct DocStyle : PageLook, RoleLooks {
    std::string name;  ///< Of the sheet that it was loaded from.
    std::string display_name;
    std::string description;

    FontFamilies fonts;
    float heading_scale = 0;  ///< Of the body size; 0 for the configured heading size times `body_scale`.
    float body_scale = 1;

    std::map<std::string, std::vector<StyleVariant>, std::less<>> variants;
    std::string colors_sheet;  ///< The sheet whose colours are laid over this one, if any.
    std::string fonts_sheet;   ///< Likewise for the fonts.
    std::vector<std::string> warnings;

    const BlockStyle& of(BlockRole role) const { return blocks[static_cast<std::size_t>(role)]; }
    const InlineStyle& of(InlineKind kind) const { return inlines[static_cast<std::size_t>(kind)]; }
    const InlineStyle& of(RelRole role) const { return rels[static_cast<std::size_t>(role)]; }
    const InlineStyle& of(CodeToken token) const { return code[static_cast<std::size_t>(token)]; }
    BlockStyle& of(BlockRole role) { return blocks[static_cast<std::size_t>(role)]; }
    InlineStyle& of(InlineKind kind) { return inlines[static_cast<std::size_t>(kind)]; }
    InlineStyle& of(RelRole role) { return rels[static_cast<std::size_t>(role)]; }
    InlineStyle& of(CodeToken token) { return code[static_cast<std::size_t>(token)]; }

    /// The colour of a run: its relation's, else that of metadata, of its kind, of its block or of the page.
    Rgba text_color(BlockRole role, InlineKind kind, InlineRole inline_role, std::string_view rel) const;
};

/// The parts of a style that the text of a document is set and drawn from.
struct StyleLook {
    PageLook page;
    RoleLooks roles;

    bool operator==(const StyleLook&) const = default;
};

StyleLook look_of(const DocStyle& style);

/// The name of the style that needs no sheet.
inline constexpr std::string_view kDefaultStyleName = "default";

/// The style that every sheet starts from.
DocStyle builtin_style();

/// One `builtin_style` that lasts as long as the program.
const DocStyle& default_style();

/// The role that the relation words of a run give it, if any.
std::optional<RelRole> rel_role_of(std::string_view rel);

/// Copies the properties of some groups. Names, variants and warnings belong to no group.
void copy_style_group(DocStyle& to, const DocStyle& from, StyleGroup groups);

/// The style with the colours of its gallery role on the whole page.
DocStyle gallery_view_style(const DocStyle& style);

}  // namespace quorvel
