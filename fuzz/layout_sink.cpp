/*
 * Gives each fuzz entry point one drawing setup per process. The first call to fonts() or
 * lay_out() builds a static canvas, and every later input reuses it and the static layout engine.
 * Failure to build it aborts, since no input could be laid out without it.
 */
#include "layout_sink.h"

#include <cstdio>
#include <cstdlib>

#include <SDL3/SDL.h>

#include "foundation/user_dirs.h"
#include "layout/layout_engine.h"
#include "typeset/fonts/font_set.h"
#include "typeset/sdl_handles.h"

namespace quorvel::fuzz {
namespace {

[[noreturn]] void give_up(const char* what)
{
    std::fprintf(stderr, "fuzz: %s: %s\n", what, SDL_GetError());
    std::abort();
}

// Members are built in declaration order and destroyed in reverse: the renderer draws on the
// surface and the fonts load through the renderer, so each must outlive the next.
struct Canvas {
    Canvas()
        : surface(SDL_CreateSurface(64, 64, SDL_PIXELFORMAT_XRGB8888)),
          renderer(SDL_CreateSoftwareRenderer(surface.get()))
    {
        // This covers a failed surface too, as SDL makes no software renderer from a null one.
        if (!renderer)
            give_up("no software renderer");
        set_data_dir(QUORVEL_FUZZ_DATA_DIR, "build tree");
        if (!fonts.load(renderer.get(), "", 16, 24, {}))
            give_up("no font loads");
    }

    SurfaceHandle surface;
    RendererHandle renderer;
    FontSet fonts;
};

Canvas& canvas()
{
    static Canvas the_canvas;
    return the_canvas;
}

}  // namespace

FontSet& fonts()
{
    return canvas().fonts;
}

void lay_out(const Document& doc)
{
    // Without an image cache every picture is a placeholder, so no input reaches the file system that way.
    static LayoutEngine engine{fonts(), nullptr};
    for (float width : {120.0f, 900.0f}) {
        // A fresh request for each width leaves every other setting at its default.
        LayoutRequest request;
        request.width = width;
        const LayoutResult result = engine.layout(doc, request);
        (void)result;
    }
}

}  // namespace quorvel::fuzz
