#include <cstddef>
#include <string_view>

#include <SDL3/SDL.h>
#include <benchmark/benchmark.h>

#include "typeset/fonts/font.h"
#include "typeset/fonts/font_discovery.h"
#include "typeset/math/math_font.h"
#include "typeset/math/math_layout.h"
#include "typeset/math/tex_parser.h"

namespace quorvel {
namespace {

constexpr std::u32string_view kProse = U"Żółta łódź drifts past the naïve café, quick as a brown fox jumps. ";
constexpr Rgba kInk{28, 28, 32};

void look_up_advances(benchmark::State& state)
{
    Font font;
    font.load(ui_font_face(false), 16, nullptr);
    for (auto _ : state) {
        int advance = 0;
        for (const char32_t cp : kProse)
            advance += font.glyph(cp).advance;
        benchmark::DoNotOptimize(advance);
    }
    state.SetItemsProcessed(state.iterations() * std::ssize(kProse));
}
BENCHMARK(look_up_advances);

void draw_line(SDL_Renderer* renderer, const Font& font, int baseline, int width)
{
    float pen = 0;
    for (std::size_t i = 0; pen < static_cast<float>(width); ++i) {
        int left = 0;
        const Glyph& glyph = font.raster(kProse[i % kProse.size()], pen, false, &left);
        pen += glyph.advance_px();
        if (!glyph.texture)
            continue;
        const SDL_Rect pixels{left, baseline - glyph.top, glyph.texture_w, glyph.h};
        const SDL_Rect part{glyph.texture_x, glyph.texture_y, glyph.texture_w, glyph.h};
        SDL_FRect area;
        SDL_FRect source;
        SDL_RectToFRect(&pixels, &area);
        SDL_RectToFRect(&part, &source);
        SDL_SetTextureColorMod(glyph.texture, 30, 30, 30);
        SDL_RenderTexture(renderer, glyph.texture, &source, &area);
    }
}

/// A screen of SDL's software renderer, and the interface's font on it at 16 pixels.
struct SoftwareScreen {
    SoftwareScreen(int width, int height)
        : pixels(SDL_CreateSurface(width, height, SDL_PIXELFORMAT_XRGB8888)),
          renderer(SDL_CreateSoftwareRenderer(pixels.get()))
    {
        loaded = font.load(ui_font_face(false), 16, renderer.get());
    }

    SurfaceHandle pixels;
    RendererHandle renderer;
    Font font;  ///< Its glyphs go before the renderer that holds them.
    bool loaded = false;
};

void draw_screenful_in_software(benchmark::State& state)
{
    SoftwareScreen screen(1024, 768);
    if (!screen.loaded)
        return state.SkipWithError("no font is installed");
    for (auto _ : state) {
        SDL_RenderClear(screen.renderer.get());
        for (int baseline = screen.font.ascender(); baseline < screen.pixels->h;
             baseline += screen.font.height())
            draw_line(screen.renderer.get(), screen.font, baseline, screen.pixels->w);
        SDL_FlushRenderer(screen.renderer.get());
    }
}
BENCHMARK(draw_screenful_in_software)->Unit(benchmark::kMillisecond);

// A column that a letter moves by a fraction of a pixel asks for its glyphs at new quarter pixels: here
// a line of them in a colour at each of the four, from an empty cache, the cost of each character.
void make_glyphs_at_new_places(benchmark::State& state)
{
    SoftwareScreen screen(64, 64);
    Font& font = screen.font;
    if (!screen.loaded)
        return state.SkipWithError("no font is installed");
    for (auto _ : state) {
        font.drop_cache();
        for (int quarter = 0; quarter < Font::kPhases; ++quarter) {
            for (const char32_t cp : kProse) {
                int left = 0;
                benchmark::DoNotOptimize(font.raster(cp, 0.25f * static_cast<float>(quarter), kInk, &left));
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * Font::kPhases * std::ssize(kProse));
}
BENCHMARK(make_glyphs_at_new_places)->Unit(benchmark::kMicrosecond);

// The first screen of a document: a font opened afresh and each character of a page's text read from its
// file for the first time.
void open_font_and_read_first_glyphs(benchmark::State& state)
{
    SoftwareScreen screen(64, 64);
    if (!screen.loaded)
        return state.SkipWithError("no font is installed");
    const FontFace face = screen.font.face();
    for (auto _ : state) {
        Font font;
        font.load(face, 16, screen.renderer.get());
        int advance = 0;
        for (char32_t cp = U'!'; cp < U'~'; ++cp)
            advance += font.glyph(cp).advance;
        for (const char32_t cp : kProse)
            advance += font.glyph(cp).advance;
        benchmark::DoNotOptimize(advance);
    }
}
BENCHMARK(open_font_and_read_first_glyphs)->Unit(benchmark::kMicrosecond);

void set_formula(benchmark::State& state)
{
    MathFont font;
    font.load(find_math_font_path(), nullptr);
    for (auto _ : state)
        benchmark::DoNotOptimize(
            layout_math(parse_math(R"(x=\frac{-b\pm\sqrt{b^2-4ac}}{2a})").root, font, true));
}
BENCHMARK(set_formula)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quorvel
