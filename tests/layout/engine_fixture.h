#pragma once

#include <algorithm>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include <gmock/gmock.h>

#include "foundation/utf8.h"
#include "layout/layout_engine.h"
#include "support/document_fixture.h"
#include "support/patient_waits.h"
#include "support/software_canvas.h"
#include "typeset/images/image_cache.h"

namespace quorvel {

/// Every line start of a layout, those it keeps apart too, by node and place.
inline std::vector<LineStart> every_line_start(const LayoutResult& layout)
{
    std::vector<LineStart> starts = layout.line_starts;
    for (const auto& kept : layout.kept_line_starts)
        for (std::size_t index = 0; index < kept->size(); ++index)
            starts.push_back((*kept)[index]);
    std::ranges::stable_sort(
        starts, {}, [](const LineStart& start) { return std::tuple(start.node, start.span, start.offset); });
    return starts;
}

/// Every field of a glyph, with the address of its link, to compare glyphs of two layouts to the last bit.
inline auto glyph_fields(const LayoutResult& layout, const PositionedGlyph& glyph)
{
    const std::string link = glyph.link != 0 ? layout.links.at(glyph.link - 1) : "";
    return std::tuple(glyph.code_point, glyph.x, glyph.y, glyph.advance, glyph.node, glyph.span, glyph.offset,
                      glyph.link, link, glyph.kind, glyph.marks, glyph.role, glyph.line_end, glyph.color.r,
                      glyph.color.g, glyph.color.b, glyph.color.a);
}

/// An empty document and an engine with real fonts at 16 pixels, whose text column fills the view.
class EngineFixture : public DocumentFixture {
protected:
    EngineFixture() { engine.settings = {.min_margin = 0, .margin_y = 0}; }

    const LayoutResult& lay_out(double width = 600)
    {
        request.width = width;
        // As a view does, the layout replaced is handed back for the next one to fill its room.
        engine.recycle(std::exchange(result, engine.layout(doc, request)));
        return result;
    }

    /// The last box recorded for a node.
    LayoutBox box(NodeId id) const
    {
        for (std::size_t index = result.boxes.size(); index > 0; --index)
            if (const LayoutBox box = result.boxes[index - 1]; box.node == id)
                return box;
        throw std::runtime_error("no box for node " + std::to_string(id));
    }

    double bottom(NodeId id) const { return box(id).y + box(id).h; }

    std::vector<PositionedGlyph> glyphs(NodeId id) const
    {
        std::vector<PositionedGlyph> own = result.glyphs;
        std::erase_if(own, [&](const PositionedGlyph& glyph) { return glyph.node != id; });
        return own;
    }

    /// The characters of some glyphs, with a bar wherever the baseline changes.
    static std::string text_of(const std::vector<PositionedGlyph>& glyphs)
    {
        std::string text;
        for (std::size_t i = 0; i < glyphs.size(); ++i) {
            if (i > 0 && glyphs[i].y != glyphs[i - 1].y)
                text += '|';
            utf8_append(text, glyphs[i].code_point);
        }
        return text;
    }

    std::string shown() const { return text_of(result.glyphs); }
    std::string shown(NodeId id) const { return text_of(glyphs(id)); }

    const Font& font(FontRole role = FontRole::regular) const { return canvas.fonts().pick(role); }
    double pen(const PositionedGlyph& glyph) const
    {
        return glyph.x - font(glyph.role).glyph(glyph.code_point).left;
    }
    double text_left(NodeId id) const { return pen(glyphs(id).at(0)); }

    /// Where the last character of a node that is no space ends, on its longest line.
    double text_right(NodeId id) const
    {
        double right = 0;
        for (const PositionedGlyph& glyph : glyphs(id)) {
            if (glyph.code_point != ' ')
                right = std::max(right, glyph.x + static_cast<double>(glyph.advance));
        }
        return right;
    }

    static std::string repeated(std::string_view text, int times)
    {
        std::string all;
        while (times-- > 0)
            all += text;
        return all;
    }

    // Pictures and included files are read apart; a layout takes them in whatever the machine's load.
    test::PatientWaits patient_waits;
    mutable test::SoftwareCanvas canvas{8, 8};
    ImageCache images{canvas.renderer()};
    LayoutEngine engine{canvas.fonts(), &images};
    LayoutRequest request;
    LayoutResult result;
};

}  // namespace quorvel
