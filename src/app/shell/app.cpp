/*
 * Wires the drawing parts together: layout and renderer share the fonts, the image cache and one
 * style.
 */
#include "app/shell/app.h"

namespace quorvel::app {

App::App(SDL_Window* window, SDL_Renderer* sdl_renderer)
    : window(window), sdl_renderer(sdl_renderer), images(sdl_renderer), layout(fonts, &images),
      renderer(sdl_renderer, fonts, &images)
{
    layout.set_style(&style);
    renderer.set_style(&style);
}

App::~App() = default;

}  // namespace quorvel::app
