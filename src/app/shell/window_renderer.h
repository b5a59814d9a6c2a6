#pragma once

#include <filesystem>
#include <string_view>

#include "typeset/sdl_handles.h"

struct SDL_Window;

namespace quorvel::app {

/// The window's renderer, presenting in step with the display: the one SDL picks, except a GL that is
/// itself drawn on the processor, where SDL's own software renderer does the same work for far less, and
/// which is taken at once where the system shows no graphics card. A renderer named in SDL's render-driver
/// setting is kept, whatever it is; the software one, so named, shows the window's pixels as they are, as
/// when it is chosen here. Null on failure.
RendererHandle create_window_renderer(SDL_Window* window);

/// Where a system shows the graphics cards that it can draw on.
struct DeviceFolders {
    std::filesystem::path render_nodes;  ///< Holds a render node, "renderD" and a number, for each card.
    std::filesystem::path card_control;  ///< A driver's own device, present while a card of its is.
};

/// Whether there is a card to draw on, as the devices show.
bool offers_graphics_card(const DeviceFolders& devices);

/// Whether a GL implementation, by the renderer name that it reports, draws on the processor.
bool is_processor_gl(std::string_view gl_renderer);

}  // namespace quorvel::app
