#pragma once

#include <string_view>

#include "foundation/string_map.h"
#include "typeset/sdl_handles.h"
#include "ui/core/ui_command.h"

namespace quorvel::chrome {

/// The pictures on buttons and in menus. It must go before the renderer does.
class IconSet {
public:
    /// Reads the folder "icons" of the data directory, and tells standard error how many it found.
    void load(SDL_Renderer* renderer);

    /// Null when there is no such icon.
    SDL_Texture* find(std::string_view name) const;

private:
    StringMap<TextureHandle> textures_;
};

/// The name of the icon beside a command's menu entry; empty when it has none.
std::string_view command_icon(UiCommand command);

}  // namespace quorvel::chrome
