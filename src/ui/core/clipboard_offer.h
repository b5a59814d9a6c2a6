#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

union SDL_Event;

// Whether the clipboard holds text, as the menus ask each frame. SDL answers that question on X11 by
// reading the whole of another program's clipboard, which may be large or answer slowly; here the answer
// is kept from the clipboard's last change, whose forms SDL sends with its update event.
namespace quorvel::chrome {

/// Whether the clipboard offers text, as of its last change; true until a change is seen, so that Paste is
/// not refused for a clipboard that was filled before the program started.
bool clipboard_has_text();

/// Takes the forms of the clipboard from SDL's update event; any other event is left alone.
void note_clipboard_event(const SDL_Event& event);

/// The text on the clipboard in UTF-8, taken in the first form of text that it comes in and read in the
/// charset of the type it is given as; empty when it holds none. Everything that pastes reads it here.
std::string read_clipboard_text();

/// One form of the clipboard as its owner gave it: the bytes, and the name of the type it gave them as.
struct ClipboardForm {
    std::string type;
    std::string bytes;
};

/// Reads the clipboard in one form; nothing when the clipboard does not give it.
using ClipboardFormReader = std::function<std::optional<ClipboardForm>(const char* form)>;

/// Has the clipboard read through `reader` from now on, or through SDL again when it is empty.
void read_clipboard_through(ClipboardFormReader reader);

/// Reads the clipboard in one form through SDL.
std::optional<ClipboardForm> read_clipboard_form_from_sdl(const char* form);

/// Whether these forms include text, by the names of the X selection conventions or as MIME types.
bool offers_text(std::span<const std::string_view> forms);

}  // namespace quorvel::chrome
