#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "foundation/string_map.h"
#include "typeset/sdl_handles.h"
#include "ui/core/ui_command.h"

namespace quorvel::chrome {

/// The pictures on buttons and in menus. It must go before the renderer does.
class IconSet {
public:
    /// Finds the folder "icons" of the data directory, and tells standard error how many icons it holds.
    void load(SDL_Renderer* renderer);

    /// Null when there is no such icon. An icon is read when it is first asked for.
    SDL_Texture* find(std::string_view name) const;

private:
    std::string file_of(std::string_view name) const;

    SDL_Renderer* renderer_ = nullptr;
    std::filesystem::path folder_;
    mutable StringMap<TextureHandle> textures_;
};

/// The name of the icon beside a command's menu entry; empty when it has none.
std::string_view command_icon(UiCommand command);

}  // namespace quorvel::chrome
