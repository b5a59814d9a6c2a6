#pragma once

#include <cstdint>
#include <string>

#include "app/drawing/status_line.h"
#include "foundation/rect.h"
#include "typeset/fonts/font_face.h"

namespace quorvel {
class Font;
}

namespace quorvel::app {

/// What the window shows of a box of the status bar, as it was last drawn, so that a frame in which it says
/// the same draws again only what was drawn over.
struct StatusBoxPicture {
    Rect box;
    std::string text;
    StatusTone tone = StatusTone::Hint;
    StatusTextRange selected;
    const Font* font = nullptr;
    FontFace face;
    int font_size = 0;
    std::uint64_t number = 0;  ///< Anew whenever it is drawn saying something else; 0 before.
};

/// The message's box and the counts' box; the counts change with every keystroke, the message seldom.
struct StatusPictures {
    StatusBoxPicture message;
    StatusBoxPicture counts;
};

}  // namespace quorvel::app
