#pragma once

#include <initializer_list>
#include <vector>

#include "document/caret.h"
#include "document/document.h"
#include "foundation/utf8.h"
#include "layout/glyph_geometry.h"
#include "layout/glyph_index.h"

namespace quorvel::test {

/// A document and a layout of it without fonts, in which every position can be told by counting.
struct Typewriter {
    static constexpr double kPitch = 10;

    Document doc;
    LayoutResult layout;
    std::vector<GlyphExtent> extents{{12, 4}};

    Typewriter() { doc.create(NodeKind::Doc); }

    /// Appends a paragraph and sets it from x = 0 on `baseline`. A line feed goes on 20 pixels lower.
    NodeId type(double baseline, std::initializer_list<InlineSpan> spans)
    {
        const NodeId id = doc.create(NodeKind::Paragraph, doc.root);
        PositionedGlyph glyph{
            .y = baseline, .advance = kPitch, .node = static_cast<std::uint32_t>(id), .color{0, 0, 0}};
        for (const InlineSpan& span : spans) {
            doc.append_span(id, span);
            glyph.kind = span.kind;
            glyph.offset = 0;
            for (char32_t code_point : utf8_code_points(span.text)) {
                glyph.code_point = code_point;
                glyph.line_end = code_point == '\n';
                layout.glyphs.push_back(glyph);
                glyph.x = glyph.line_end ? 0 : glyph.x + kPitch;
                glyph.y += glyph.line_end ? 20 : 0;
                ++glyph.offset;
            }
            ++glyph.span;
        }
        index_glyphs(layout);
        return id;
    }

    NodeId type(double baseline, std::string_view text)
    {
        return type(baseline, {{.text = std::string(text)}});
    }
};

}  // namespace quorvel::test
