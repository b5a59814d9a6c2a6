#pragma once

#include <array>
#include <cstddef>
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

/// The menus that open at a point rather than from the menu bar.
enum class PointMenu : std::uint8_t {
    Page,      ///< What can be done with the document under the pointer.
    Bookmark,  ///< A bookmark's mark in the page.
    Download,
    Speech,  ///< An entry of the list of spoken pages.
    History,
    Revision,
    Media,   ///< The player's, also the list of voices.
    Tile,    ///< How the tiles of a split go together.
    Window,  ///< A document window's.
    Zoom,    ///< A panel's own zoom.
};
inline constexpr std::size_t kPointMenuCount = static_cast<std::size_t>(PointMenu::Zoom) + 1;

/// The menus that the application has asked for. The next frame opens each at its point and clears it.
struct MenuRequests {
    std::array<std::optional<MenuPoint>, kPointMenuCount> points{};

    std::optional<MenuPoint>& at(PointMenu menu) { return points[static_cast<std::size_t>(menu)]; }

    // These stay while their menus are open.
    std::uint32_t window_id = 0;
    ZoomMenuTarget zoom_target;
};

}  // namespace quorvel
