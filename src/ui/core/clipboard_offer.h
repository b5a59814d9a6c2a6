#pragma once

#include <span>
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

/// Whether these forms include text, by the names of the X selection conventions or as MIME types.
bool offers_text(std::span<const std::string_view> forms);

}  // namespace quorvel::chrome
