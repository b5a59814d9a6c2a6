#pragma once

#include <cstdint>
#include <string>

#include "app/drawing/status_line.h"
#include "foundation/rect.h"
#include "typeset/fonts/font_face.h"
#include "typeset/sdl_handles.h"

namespace quorvel {
class Font;
}

namespace quorvel::app {

/// A box of the status bar as it was last painted, so that a frame in which it says the same copies it.
struct StatusBoxPicture {
    TextureHandle texture;
    Rect box;
    std::string text;
    StatusTone tone = StatusTone::Hint;
    StatusTextRange selected;
    const Font* font = nullptr;
    FontFace face;
    int font_size = 0;
    std::uint64_t number = 0;  ///< Anew whenever it is painted.
};

/// The message's box and the counts' box; the counts change with every keystroke, the message seldom.
struct StatusPictures {
    StatusBoxPicture message;
    StatusBoxPicture counts;
};

}  // namespace quorvel::app
