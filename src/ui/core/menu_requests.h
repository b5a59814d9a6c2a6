#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quorvel {

/// Where a menu is to open, in window pixels.
struct MenuPoint {
    float x = 0;
    float y = 0;
};

/// What the zoom menu of a panel is about.
struct ZoomMenuTarget {
    std::string target{};  ///< The argument of its zoom commands.
    int percent = 100;
    std::string link{};  ///< The address under the pointer, if any.
    bool link_is_image = false;
};

/// The menus that the application has asked for. The next frame opens each at its point and clears it.
struct MenuRequests {
    std::optional<MenuPoint> context;
    std::optional<MenuPoint> bookmark;
    std::optional<MenuPoint> download;
    std::optional<MenuPoint> speech;
    std::optional<MenuPoint> history;
    std::optional<MenuPoint> revision;
    std::optional<MenuPoint> media;
    std::optional<MenuPoint> tile;
    std::optional<MenuPoint> window;
    std::optional<MenuPoint> zoom;

    // These stay while their menus are open.
    std::uint32_t window_id = 0;
    ZoomMenuTarget zoom_target;
};

}  // namespace quorvel
