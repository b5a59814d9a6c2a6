#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/shell/ids.h"
#include "foundation/rect.h"

namespace quorvel::app {

enum class WindowKind : std::uint8_t {
    Help,
    Outline,
    Backlinks,
    Sitemap,
    Page,
    History,
    VerticalTabs,
    Styles,
    StyleManager,
    Bookmarks,
    Downloads,
    Reply,
    Annotations,
    Context,
    Revisions,
    NostrExplorer,
    LemmyExplorer,
    Subscriptions,
    Certificates,
    Cookies,
    Identities,
    RelatedSites,
    MatrixExplorer,
    HoverHelp,
    Media,
    Speech,
    Document,  ///< Shows a view. There is exactly one window of each other kind: the tool windows.
};
inline constexpr std::size_t kToolWindowCount = static_cast<std::size_t>(WindowKind::Document);

/// Where a window sits. The session file holds these numbers.
enum class Dock : std::uint8_t { Floating, Left, Right, Top, Bottom, Fill };

/// Who takes the keys.
enum class KeyFocus : std::uint8_t {
    Document,
    Outline,
    Backlinks,
    Sitemap,
    Page,
    History,
    Revisions,
    Styles,
    Context,
    StyleManager,
    OtherTool,  ///< The window of kind `key_focus_kind`.
};

/// What is fixed about a kind of window.
struct WindowTraits {
    std::string_view name;  ///< In the session file; empty for a window that is not saved.
    Rect rect;              ///< At scale 1.
    Dock dock;              ///< Where start-up puts it.
    int min_w;
    int min_h;
    KeyFocus focus = KeyFocus::OtherTool;
};

const WindowTraits& window_traits(WindowKind kind);

/// How far a floating window's shadow reaches past its right and lower edges.
inline constexpr int kFloatShadowReach = 5;

/// A window inside the main window.
struct FloatWindow {
    WindowKind kind = WindowKind::Document;
    bool open = false;   ///< Of a tool window; a document window is open while it exists.
    int view = kNoView;  ///< Of a document window.
    std::string title;   ///< Of a document window; when empty, that of its document.

    Dock dock = Dock::Floating;
    Dock restore_dock = Dock::Floating;  ///< What it returns to from `Dock::Fill`.
    int dock_order = 0;
    float share = 1;      ///< Its weight in its column or band.
    bool shaded = false;  ///< Rolled up to its title bar.
    Rect geom;            ///< With the title bar.
    Rect free_geom;       ///< Where it floats, kept while it is docked.

    int raise = 0;  ///< The key by which it is stacked.
    std::uint64_t drawn_frame = 0;
    float scroll = 0;

    Ticks last_title_press = 0;
    bool moving = false;
    int grab_dx = 0;
    int grab_dy = 0;
    int press_x = 0;
    int press_y = 0;
    unsigned resize_edges = 0;
    int resize_px = 0;
    int resize_py = 0;
    Rect start;  ///< `geom` when a resize or a two-finger span began.
    bool spanning = false;
    bool thumb_drag = false;
    float thumb_grab = 0;

    /// Ends whatever the pointer is doing with the window.
    void let_go()
    {
        moving = spanning = thumb_drag = false;
        resize_edges = 0;
    }
};

/// Where a floating window draws: its frame and its shadow.
inline Rect drawn_reach(const FloatWindow& window)
{
    return {window.geom.x, window.geom.y, window.geom.w + kFloatShadowReach,
            window.geom.h + kFloatShadowReach};
}

/// The drag of the gap between two neighbours in a dock.
struct DockSplitDrag {
    Dock dock = Dock::Floating;  ///< While there is none.
    std::size_t index = 0;       ///< Of the first of the two.
    int start = 0;               ///< Where the press was, along the dock.
    int size_a = 0;
    int size_b = 0;
    float share_a = 1;
    float share_b = 1;
};

/// The windows, and which of them has the keys.
struct WindowsState {
    WindowsState();

    FloatWindow& tool(WindowKind kind) { return tool_windows[static_cast<std::size_t>(kind)]; }
    const FloatWindow& tool(WindowKind kind) const { return tool_windows[static_cast<std::size_t>(kind)]; }

    std::array<FloatWindow, kToolWindowCount> tool_windows;
    /// The document windows, lowest first. Hold one by its view across a change of the list.
    std::vector<FloatWindow> soft_windows;
    int raise_seq = 0;
    int lower_seq = 0;
    std::uint64_t draw_pass = 0;

    KeyFocus key_focus = KeyFocus::Document;
    WindowKind key_focus_kind = WindowKind::Document;

    /// For the left, right, top and bottom dock: its width or height. Start-up scales these to the chrome.
    std::array<int, 4> dock_sizes{280, 360, 200, 200};

    bool dock_preview = false;  ///< Something is being dragged, and `dock_zone` is where it would go.
    bool hide_left = false;
    bool hide_right = false;
    DockSplitDrag split_drag;
    Dock dock_zone = Dock::Floating;  ///< Where the window being moved would dock.
    bool tab_drop = false;            ///< It would become a tab instead.
};

}  // namespace quorvel::app
