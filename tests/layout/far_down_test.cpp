#include <cmath>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "layout/renderer.h"
#include "style/doc_style.h"

namespace quorvel {
namespace {

using enum NodeKind;

// Far below the top of a long document, where a float no longer holds every pixel, let alone its parts.
constexpr double kFarDown = 100'000'000;

/// A document of short paragraphs that read alike but for their number, laid out once at its top and once
/// as far down as a long document's end, where a margin above stands in for all the blocks before it.
class FarDown : public EngineFixture {
protected:
    FarDown()
    {
        static constexpr const char* kWords[] = {"the.", "reader.", "page.", "line."};
        for (int i = 0; i < 40; ++i)
            add(root, Paragraph, std::to_string(i % 10) + " " + kWords[i % 4]);
    }

    LayoutResult lay_out_from(double top)
    {
        engine.settings.margin_y = top;
        return lay_out();
    }
};

TEST_F(FarDown, PlacesEveryGlyphAndBoxAsAtTheTop)
{
    const LayoutResult near = lay_out_from(0);
    const LayoutResult far = lay_out_from(kFarDown);
    ASSERT_EQ(far.glyphs.size(), near.glyphs.size());
    for (std::size_t i = 0; i < near.glyphs.size(); ++i) {
        ASSERT_EQ(far.glyphs[i].x, near.glyphs[i].x) << i;
        ASSERT_NEAR(far.glyphs[i].y - kFarDown, near.glyphs[i].y, 1e-4) << i;
    }
    ASSERT_EQ(far.boxes.size(), near.boxes.size());
    for (std::size_t i = 0; i < near.boxes.size(); ++i) {
        if (near.boxes[i].node == doc.root)
            continue;
        EXPECT_NEAR(far.boxes[i].y - kFarDown, near.boxes[i].y, 1e-4) << i;
        EXPECT_NEAR(far.boxes[i].h, near.boxes[i].h, 1e-4) << i;
    }
}

TEST_F(FarDown, DrawsWhatTheTopDraws)
{
    // The fonts' textures belong to the engine's renderer, so its sheet is the one drawn on.
    test::SoftwareCanvas sheet{600, 400};
    ImageCache pictures{sheet.renderer()};
    LayoutEngine own_engine{sheet.fonts(), &pictures};
    own_engine.settings = engine.settings;
    Renderer renderer{sheet.renderer(), sheet.fonts(), &pictures};
    const DocStyle style = builtin_style();
    renderer.set_style(&style);

    const auto draw_from = [&](double top) {
        own_engine.settings.margin_y = top;
        request.width = 600;
        const LayoutResult layout = own_engine.layout(doc, request);
        sheet.clear();
        renderer.draw(layout, top + 37.25, 0);
        std::vector<Rgba> pixels;
        for (int y = 0; y < sheet.height(); ++y)
            for (int x = 0; x < sheet.width(); ++x)
                pixels.push_back(sheet.pixel(x, y));
        return pixels;
    };
    const std::vector<Rgba> near = draw_from(0);
    EXPECT_GT(sheet.ink({0, 0, 600, 400}), 1000);
    const std::vector<Rgba> far = draw_from(kFarDown);
    ASSERT_EQ(far.size(), near.size());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < near.size(); ++i)
        differing += far[i] == near[i] ? 0 : 1;
    EXPECT_EQ(differing, 0u);
}

}  // namespace
}  // namespace quorvel
