#pragma once

#include "style/doc_style.h"

namespace quorvel {

constexpr bool is_small_role(FontRole role)
{
    return role >= FontRole::small;
}

constexpr bool is_mono_role(FontRole role)
{
    return role == FontRole::mono || role == FontRole::small_mono;
}

/// The font that emphasis or code takes within text of the `base` role.
FontRole style_role(FontRole base, InlineKind kind, Marks marks);

/// The font of a run: `style_role`, unless the style names one for its relation, role or kind.
FontRole span_font(const DocStyle& style, FontRole base, const InlineSpan& span);

}  // namespace quorvel
