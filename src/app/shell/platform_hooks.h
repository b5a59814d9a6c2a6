#pragma once

#include <string_view>

struct SDL_Window;

// The places where platforms differ. The desktop has no on-screen keyboard and no updater, so most of
// these have nothing to do here.
namespace quorvel {

/// Runs before anything else.
void platform_pre_init();

/// Records the platform's per-user directories. Needs no display.
void platform_init();

/// Whether text input is on from the start, rather than only once a field asks for a keyboard.
bool platform_text_input_at_start();

void platform_window_ready(SDL_Window* window);

/// The display's scale for the window; 1 when it is unknown.
float platform_default_ui_scale(SDL_Window* window);

void platform_auto_updates(bool enabled);
void platform_check_for_update();
void platform_request_keyboard(SDL_Window* window);
void platform_release_keyboard(SDL_Window* window);

enum class ExternalOpen { Opened, Refused, Failed };

/// Hands a web or mail address, with or without "external:" before it, to the system. Anything else is
/// refused; refusals and failures are explained on standard error.
ExternalOpen open_external_url(std::string_view url);

}  // namespace quorvel
