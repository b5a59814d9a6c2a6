#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "typeset/sdl_handles.h"
#include "ui/core/draw_list_pictures.h"

struct ImDrawData;
struct SDL_Cursor;
struct SDL_Window;
union SDL_Event;

// Dear ImGui on SDL3. Everything here works on the current ImGui context.
namespace quorvel::imgui_sdl3 {

/// Lends ImGui the window's size, the clock, the clipboard, the cursors and a texture of its font.
/// It must go before the context and the renderer do.
class Bridge {
public:
    /// Null when there is no window, or the renderer cannot take the font.
    static std::unique_ptr<Bridge> start(SDL_Window* window, SDL_Renderer* renderer);

    Bridge(SDL_Window& window, TextureHandle font_texture);
    ~Bridge();
    Bridge(const Bridge&) = delete;
    Bridge& operator=(const Bridge&) = delete;

    /// Call before `ImGui::NewFrame`, with the program's clock in milliseconds.
    void new_frame(std::uint64_t clock_ms);
    /// Has every list that is drawn from a picture painted afresh in the next frame.
    void forget_pictures() { pictures_.forget(); }

private:
    struct Release {
        void operator()(SDL_Cursor* cursor) const;
    };
    using Cursor = std::unique_ptr<SDL_Cursor, Release>;

    static const char* clipboard_get(void* bridge);
    void show_cursor();

    SDL_Window& window_;
    TextureHandle font_texture_;
    ListPictures pictures_;
    Cursor arrow_;
    Cursor hand_;
    Cursor text_cursor_;
    std::string clipboard_text_;
    std::optional<std::uint64_t> last_clock_ms_;
    /// The shape last shown for the chrome; the program may have put a cursor of its own over it since.
    int shown_shape_ = -1;
};

/// Queues an event as ImGui's input.
void process_event(const SDL_Event& event);

/// Draws into the renderer's current target, and leaves its clipping as it was. Under a bridge, the lists
/// that paint their own opaque background, and the first list where the target holds a `ground` that it
/// is drawn on, are copied from the pictures it keeps of them, into a window that keeps its pixels only
/// where `copies` say that it does not show them already; there all that is drawn is told.
void render(const ImDrawData& data, SDL_Renderer* renderer, WindowCopies* copies = nullptr,
            const PanelGround* ground = nullptr);

}  // namespace quorvel::imgui_sdl3
