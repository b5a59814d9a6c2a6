#include <string>

#include <gmock/gmock.h>

#include "foundation/sha256.h"
#include "foundation/user_dirs.h"
#include "layout/layout_engine.h"
#include "layout/renderer.h"
#include "support/document_fixture.h"
#include "support/software_canvas.h"
#include "typeset/images/image_cache.h"

namespace quorvel {
namespace {

/// A paragraph in the ways text is painted: plain, heavy, slanted, struck, a link, code on its patch, an
/// emoji, glyphs at every quarter pixel and a selection over part of it, on a sheet of its own.
class GlyphPainting : public DocumentFixture {
protected:
    GlyphPainting()
    {
        engine.settings = {.min_margin = 0, .margin_y = 0};
        renderer.set_style(&style);
        const NodeId paragraph = add(root, NodeKind::Paragraph);
        for (const InlineSpan& span : std::initializer_list<InlineSpan>{
                 {.text = "Plain words, "},
                 {.kind = InlineKind::Strong, .text = "heavy ones, "},
                 {.kind = InlineKind::Em, .text = "slanted ones, "},
                 {.kind = InlineKind::Strike, .text = "struck ones, "},
                 {.kind = InlineKind::Link,
                 .text = "a link",
                 .attributes = SpanAttributes{.href = SharedString("https://example.org/")}},
                 {.text = ", "},
                 {.kind = InlineKind::Code, .text = "code_in(line)"},
                 {.text = " and an apple \U0001F34E. Then jiggly quills, iiii llll, more."},
             })
            doc.append_span(paragraph, span);
        request.width = kWidth - 20;
        result = engine.layout(doc, request);
    }

    /// Every pixel of the sheet, or of the rows from `top` to `bottom`, after drawing the paragraph with a
    /// selection over its second line, clipped to those rows.
    std::string painted(const LayoutResult& layout, int top = 0, int bottom = kHeight)
    {
        canvas.clear();
        const Highlights highlights{.selection{{{40, 24, 180, 20}}, {60, 120, 230, 160}}};
        const SDL_Rect rows{0, top, kWidth, bottom - top};
        const bool clipped = top > 0 || bottom < kHeight;
        SDL_SetRenderClipRect(canvas.renderer(), clipped ? &rows : nullptr);
        renderer.draw(layout, -8, 10, highlights);
        SDL_SetRenderClipRect(canvas.renderer(), nullptr);
        std::string pixels;
        for (int y = top; y < bottom; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const Rgba pixel = canvas.pixel(x, y);
                pixels +=
                    {static_cast<char>(pixel.r), static_cast<char>(pixel.g), static_cast<char>(pixel.b)};
            }
        }
        return pixels;
    }

    /// Shows the sheet where a failure can be looked at.
    std::string kept(const std::string& name) const
    {
        const std::string path = testing::TempDir() + name + ".bmp";
        canvas.save(path);
        return path;
    }

    static constexpr int kWidth = 360;
    static constexpr int kHeight = 120;

    test::SoftwareCanvas canvas{kWidth, kHeight};
    ImageCache images{canvas.renderer()};
    LayoutEngine engine{canvas.fonts(), &images};
    LayoutRequest request;
    LayoutResult result;
    DocStyle style = builtin_style();
    Renderer renderer{canvas.renderer(), canvas.fonts(), &images};
};

TEST_F(GlyphPainting, PaintsTextAsItAlwaysHas)
{
    // The digests of the sheet as the painting of glyphs one texture and one blend at a time left it:
    // any faster way must leave every pixel as it was. They were taken with the faces of the data folder
    // found first, the emoji's among them: without it other faces stand in, the apple may be a box of its
    // code, and the digests tell nothing of the painting. The clipped rows below hold for any faces.
    if (data_file("fonts/DejaVuSans.ttf").empty() || data_file("fonts/NotoColorEmoji.ttf").empty())
        GTEST_SKIP() << "the digests hold for the fonts in the data folder, which is not found";
    const struct {
        const char* name;
        bool many_colours;
        const char* digest;
    } cases[] = {
        {"kept-colours", false, "14b07e546b9aa9012443b2eed71a0433fcd96bafe8f1e7d7902b3e63c31b52dc"},
        {"more-colours-than-kept", true, "468d7881dae4b5cbe2c2d2c6b5fe536e5c7cb8b2908e827e800f46179fded0b7"},
    };
    for (const auto& [name, many_colours, digest] : cases) {
        LayoutResult layout = result;
        if (many_colours) {
            // Beyond the colours a font keeps glyphs in, each glyph is tinted on its way.
            for (std::size_t at = 0; at < layout.glyphs.size(); ++at)
                layout.glyphs[at].color = {static_cast<std::uint8_t>(7 * at % 200), 40, 90};
        }
        EXPECT_EQ(sha256_hex(painted(layout)), digest) << name << ": " << kept(name);
    }
}

// A view paints again only the rows that changed, through a clip; the glyphs it passes over outside the
// clip must leave those rows as painting the whole sheet does.
TEST_F(GlyphPainting, PaintsRowsThroughAClipAsTheWholeSheetHasThem)
{
    const std::string whole = painted(result);
    const std::size_t row_bytes = 3 * kWidth;
    for (const auto& [top, bottom] :
         {std::pair{0, 8}, {5, 9}, {13, 21}, {22, 23}, {30, 46}, {47, 60}, {90, 120}}) {
        const std::string part = painted(result, top, bottom);
        EXPECT_TRUE(part == whole.substr(static_cast<std::size_t>(top) * row_bytes, part.size()))
            << "rows " << top << " to " << bottom;
    }
}

}  // namespace
}  // namespace quorvel
