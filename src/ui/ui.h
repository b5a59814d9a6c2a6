#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "foundation/rect.h"
#include "ui/core/hover_capture.h"
#include "ui/core/menu_requests.h"
#include "ui/core/panel_layer.h"
#include "ui/core/system_cursor.h"
#include "ui/core/ui_frame_result.h"

struct SDL_Renderer;
struct SDL_Window;
union SDL_Event;

namespace quorvel {

struct UiState;
struct WindowCopies;

namespace chrome {
struct Chrome;
}

/// The menus, bars, panels and dialogs around the documents. Only one can be ready at a time.
/// Until it is, it draws nothing and answers no to every question, but keeps what it is asked to open.
class Ui {
public:
    /// Asks the platform for its on-screen keyboard.
    using KeyboardHook = void (*)(SDL_Window*);

    explicit Ui(KeyboardHook request_keyboard = nullptr);
    ~Ui();

    /// Loads the font and the icons at this scale. Does nothing when it is ready already.
    bool init(SDL_Window* window, SDL_Renderer* renderer, float scale);

    /// Releases all that belongs to the renderer. What was typed into fields survives for the next `init`.
    void shutdown();

    bool ready() const { return backend_ != nullptr; }

    /// Runs all of the chrome for one frame, and tells what the person chose.
    UiFrameResult begin_frame(const UiState& state);

    /// Finishes the frame's geometry, unless that is done.
    void prepare_render();

    /// Draws one panel of a prepared frame into the renderer's current target. Given the copies of a window
    /// that keeps its pixels, both draw into the window only what it does not hold already, and tell there
    /// what they drew. Given the `ground` that the target holds under the panel, painted right before it,
    /// the panel is drawn on it from a picture of itself.
    void render_embedded_panel(SDL_Renderer* renderer, UiPanelLayer layer, WindowCopies* copies = nullptr,
                               const PanelGround* ground = nullptr);

    /// Draws all that is not a panel, and closes the frame.
    void end_frame(SDL_Renderer* renderer, WindowCopies* copies = nullptr);
    /// Has the next frame paint afresh all that it would copy from the pictures kept of the bars.
    void forget_pictures();

    /// The parts of the target that drawing a layer of the prepared frame paints over whole, whatever is
    /// drawn there before it; nothing unless the frame is prepared.
    std::vector<Rect> opaque_cover(SDL_Renderer* renderer, UiPanelLayer layer) const;

    void process_event(const SDL_Event& event);

    bool want_capture_mouse() const;
    bool want_capture_keyboard() const;
    /// For how many milliseconds the cursor of the chrome's text field being edited keeps the look that it
    /// has now, as it blinks; nothing while no field is edited or its cursor does not blink.
    std::optional<int> text_cursor_steady_ms() const;
    bool popup_open() const;
    /// Whether a field of the find bar is being typed into.
    bool find_field_editing() const;

    /// Whether the chrome's window of this title shows in front of the other, or the other does not show.
    bool window_in_front(std::string_view title, std::string_view other) const;

    /// Whether the chrome has been given input that it will only act on in a later frame.
    bool input_queued() const;
    /// Whether the last frame left work of the chrome to be carried on in the next frames.
    bool settling() const { return settling_; }

    /// Whether a press here is the chrome's. `layer` is that of the application's window at the point.
    /// An open popup takes every press, unless `ignore_popups`.
    bool captures_point(float x, float y, std::optional<UiPanelLayer> layer,
                        bool ignore_popups = false) const;

    /// Whether a panel lies here that is covered by the application's window with this layer.
    bool pointer_obscured(float x, float y, std::optional<UiPanelLayer> layer) const;

    /// The panel on top at this point, while no popup is open.
    std::optional<UiPanelLayer> panel_at(float x, float y) const;

    /// Sets the pointer's shape for this frame.
    void claim_cursor(SystemCursor cursor);

    /// Lets go of the keyboard, so that keys reach the document again.
    void release_input_capture();

    /// Takes back the press of a finger that was held, and makes it a right click if `open_menu`.
    void touch_long_press(bool open_menu);

    /// While this is on, each frame records the item under the pointer.
    void set_hover_capture(bool on) { hover_capture_on_ = on; }
    const HoveredItem& hovered_item() const { return hovered_; }

    // These take effect in the next frame.

    void focus_url_bar();
    void focus_search();

    /// Opens a menu of the menu bar by its title.
    void request_menu(std::string_view name);

    // The menus that show at a point; their subject is in the frame's `UiState`.

    /// The page's own menu.
    void open_context_menu(float x, float y) { open_at(PointMenu::Page, x, y); }
    void open_bookmark_menu(float x, float y) { open_at(PointMenu::Bookmark, x, y); }
    void open_download_menu(float x, float y) { open_at(PointMenu::Download, x, y); }
    void open_speech_menu(float x, float y) { open_at(PointMenu::Speech, x, y); }
    void open_history_menu(float x, float y) { open_at(PointMenu::History, x, y); }
    void open_revision_menu(float x, float y) { open_at(PointMenu::Revision, x, y); }
    void open_media_menu(float x, float y) { open_at(PointMenu::Media, x, y); }
    void open_tile_menu(float x, float y) { open_at(PointMenu::Tile, x, y); }
    /// The menus whose subject the state does not hold.
    void open_window_menu(float x, float y, std::uint32_t window_id);
    void open_zoom_menu(float x, float y, ZoomMenuTarget target);

    /// Closes every popup, also those that were only asked for.
    void close_popups();

private:
    struct Backend;

    void open_at(PointMenu menu, float x, float y);
    void start_imgui_frame(const UiState& state);
    void request_keyboard_for_fields();

    std::unique_ptr<chrome::Chrome> chrome_;
    std::unique_ptr<Backend> backend_;
    KeyboardHook request_keyboard_;
    HoveredItem hovered_;
    bool hover_capture_on_ = false;
    bool settling_ = false;
    bool close_popups_request_ = false;
    bool release_press_request_ = false;
};

}  // namespace quorvel
