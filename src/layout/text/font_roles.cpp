/*
 * Picks a run's font: the first one the style names for its relation, metadata role or kind, in
 * that order, else one worked out from the base role and marks.
 */
#include "layout/text/font_roles.h"

#include "document/kinds.h"

namespace quorvel {
namespace {

Marks marks_of(FontRole role)
{
    using enum FontRole;
    switch (role) {
    case bold:
    case small_bold: return kMarkStrong;
    case italic:
    case small_italic: return kMarkEm;
    case bold_italic:
    case small_bold_italic: return kMarkStrong | kMarkEm;
    default: return 0;
    }
}

FontRole role_with(Marks marks)
{
    if (marks & kMarkStrong)
        return marks & kMarkEm ? FontRole::bold_italic : FontRole::bold;
    return marks & kMarkEm ? FontRole::italic : FontRole::regular;
}

}  // namespace

FontRole style_role(FontRole base, InlineKind kind, Marks marks)
{
    // Mono stays mono whatever the marks; a heading keeps its font except for code, which goes on
    // to become mono.
    if (is_mono_role(base) || (base == FontRole::heading && kind != InlineKind::Code))
        return base;
    // Marks add to the base's own emphasis: kMarkEm within small_bold gives bold_italic here, and
    // the small size is put back after.
    const FontRole role =
        kind == InlineKind::Code ? FontRole::mono : role_with(marks_of(base) | marks | implied_mark(kind));
    return is_small_role(base) ? small_role(role) : role;
}

FontRole span_font(const DocStyle& style, FontRole base, const InlineSpan& span)
{
    if (const auto rel = rel_role_of(span.rel()); rel && style.of(*rel).font)
        return *style.of(*rel).font;
    if (span.role == InlineRole::Metadata && style.metadata.font)
        return *style.metadata.font;
    return style.of(span.kind).font.value_or(style_role(base, span.kind, span.marks));
}

}  // namespace quorvel
