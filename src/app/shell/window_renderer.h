#pragma once

#include <string_view>

#include "typeset/sdl_handles.h"

struct SDL_Window;

namespace quorvel::app {

/// The window's renderer, presenting in step with the display: the one SDL picks, except a GL that is
/// itself drawn on the processor, where SDL's own software renderer does the same work for far less. A
/// renderer named in SDL's render-driver setting is kept, whatever it is. Null on failure.
RendererHandle create_window_renderer(SDL_Window* window);

/// Whether a GL implementation, by the renderer name that it reports, draws on the processor.
bool is_processor_gl(std::string_view gl_renderer);

}  // namespace quorvel::app
