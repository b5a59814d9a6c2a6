/*
 * Owns the ImGui context and takes it through each frame, from queued input to drawn layers.
 * `begin_frame` feeds in the pointer and builds the chrome, `prepare_render` closes the frame,
 * embedded panels can then be drawn, and `end_frame` draws the main layer. A stage in the backend
 * keeps these steps in order and makes repeated calls harmless. Requests made between frames, such
 * as opening a menu or closing popups, are stored and take effect when the next frame is built.
 * Most calls do nothing, or report nothing, until `init` has succeeded.
 */
#include "ui/ui.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <utility>

#include <SDL3/SDL_events.h>
#include <imgui_internal.h>

#include "ui/chrome.h"
#include "ui/core/icons.h"
#include "ui/core/imgui_sdl_bridge.h"
#include "ui/core/panel_windows.h"
#include "ui/core/skin.h"
#include "ui/core/ui_state.h"

namespace quorvel {
namespace {

constexpr float kFontPixels = 16;
// ImGui takes this position to mean that there is no mouse.
constexpr ImVec2 kNoMouse{-FLT_MAX, -FLT_MAX};

struct DestroyContext {
    void operator()(ImGuiContext* context) const { ImGui::DestroyContext(context); }
};

ImGuiMouseCursor imgui_cursor(SystemCursor cursor)
{
    switch (cursor) {
    case SystemCursor::Pointer: return ImGuiMouseCursor_Hand;
    case SystemCursor::ResizeEastWest: return ImGuiMouseCursor_ResizeEW;
    case SystemCursor::ResizeNorthSouth: return ImGuiMouseCursor_ResizeNS;
    case SystemCursor::ResizeNorthWest:
    case SystemCursor::ResizeSouthEast: return ImGuiMouseCursor_ResizeNWSE;
    case SystemCursor::ResizeNorthEast:
    case SystemCursor::ResizeSouthWest: return ImGuiMouseCursor_ResizeNESW;
    case SystemCursor::Move: return ImGuiMouseCursor_ResizeAll;
    case SystemCursor::Default: break;
    }
    return ImGuiMouseCursor_Arrow;
}

/// Queued like the mouse's own events, so that ImGui sees the stick's presses and releases as clicks.
void point_with_stick(const UiState& state, bool obscured)
{
    ImGuiIO& io = ImGui::GetIO();
    // When obscured, the buttons are reported as up too, so that a press does not stay held under
    // another panel.
    const ImVec2 position = obscured ? kNoMouse : ImVec2(state.stick_x, state.stick_y);
    io.AddMousePosEvent(position.x, position.y);
    io.AddMouseButtonEvent(ImGuiMouseButton_Left, !obscured && state.stick_buttons[0]);
    io.AddMouseButtonEvent(ImGuiMouseButton_Right, !obscured && state.stick_buttons[1]);
}

// Windows of the main layer are not counted as another panel, and without a `layer` nothing is.
bool is_other_panel(const chrome::WindowHit& hit, std::optional<UiPanelLayer> layer)
{
    return layer && hit.layer != UiPanelLayer::Main && hit.layer != *layer;
}

}  // namespace

/// All that lives from `init` to `shutdown`.
struct Ui::Backend {
    // Building lasts from ImGui's NewFrame to its Render. Prepared means that there is draw data,
    // until `end_frame` returns to Idle.
    enum class Stage { Idle, Building, Prepared };

    // Declared first and so destroyed last, after the bridge and the icons.
    std::unique_ptr<ImGuiContext, DestroyContext> context{ImGui::CreateContext()};
    chrome::IconSet icons;
    std::unique_ptr<imgui_sdl3::Bridge> bridge;
    SDL_Window* window = nullptr;
    float scale = 1;
    Stage stage = Stage::Idle;
    HoveredItem hovering;  ///< In the frame being built.
    // The modifiers of the latest Enter press, kept from the event until a frame is built with
    // them.
    chrome::EnterModifiers enter;
    // Whether ImGui wanted text input at the last check, so that a change can be noticed.
    bool text_input_wanted = false;
};

Ui::Ui(KeyboardHook request_keyboard)
    : chrome_(std::make_unique<chrome::Chrome>()), request_keyboard_(request_keyboard)
{
}

// Defined here because deleting the backend needs its complete type.
Ui::~Ui() = default;

bool Ui::init(SDL_Window* window, SDL_Renderer* renderer, float scale)
{
    // A second call keeps the running backend and ignores its arguments.
    if (ready())
        return true;
    IMGUI_CHECKVERSION();
    auto backend = std::make_unique<Backend>();
    backend->window = window;
    backend->scale = scale > 0 ? scale : 1;

    ImGuiIO& io = ImGui::GetIO();
    io.ConfigFlags |= ImGuiConfigFlags_NavEnableKeyboard;
    io.IniFilename = nullptr;
    // The size is rounded to whole pixels: a scale of 1.25 gives 20, and 1.1 gives 18 instead of
    // 17.6.
    chrome::load_ui_fonts(std::round(kFontPixels * backend->scale));
    chrome::apply_classic_theme();
    // This multiplies the present sizes, so it has to come after the theme and run once for each
    // context.
    ImGui::GetStyle().ScaleAllSizes(backend->scale);
    backend->icons.load(renderer);

    backend->bridge = imgui_sdl3::Bridge::start(window, renderer);
    // The backend is kept only if the bridge started. Otherwise it is freed on return, and `init`
    // can be tried again.
    if (backend->bridge)
        backend_ = std::move(backend);
    return ready();
}

void Ui::shutdown()
{
    backend_.reset();
    settling_ = false;
}

// Pointer events are queued before NewFrame, which consumes them. The two requests are handled
// after it, when the button state is up to date but no widget has run yet.
void Ui::start_imgui_frame(const UiState& state)
{
    backend_->bridge->new_frame(state.clock_ms);
    const bool obscured = pointer_obscured(state.pointer_x, state.pointer_y, state.pointer_layer);
    if (state.gamepad && state.stick_drives)
        point_with_stick(state, obscured);
    else if (obscured || state.pointer_outside)
        ImGui::GetIO().AddMousePosEvent(kNoMouse.x, kNoMouse.y);

    backend_->hovering = {};
    chrome::capture_hover_in(hover_capture_on_ ? &backend_->hovering : nullptr);
    ImGui::NewFrame();
    backend_->stage = Backend::Stage::Building;

    // Clearing the active item before the widgets run keeps the held press from ending as a click.
    // The request repeats each frame until the left button is up.
    if (release_press_request_) {
        ImGui::ClearActiveID();
        release_press_request_ = ImGui::IsMouseDown(ImGuiMouseButton_Left);
    }
    // The request is used up even when no popup is open, so it cannot close one that opens later.
    if (std::exchange(close_popups_request_, false) && popup_open())
        ImGui::ClosePopupToLevel(0, true);
}

UiFrameResult Ui::begin_frame(const UiState& state)
{
    UiFrameResult result;
    if (!ready())
        return result;
    // The last frame may never have been drawn.
    prepare_render();
    start_imgui_frame(state);
    chrome::Frame frame{state, result, backend_->icons, backend_->scale, backend_->enter};
    chrome::draw_chrome(frame, *chrome_);
    chrome::stack_panels(state.panel_order);
    // Read only now, because drawing the chrome fills `result` through the frame.
    settling_ = result.settling;
    return result;
}

void Ui::request_keyboard_for_fields()
{
    const ImGuiContext& context = *backend_->context;
    const bool wanted_before = std::exchange(backend_->text_input_wanted, context.IO.WantTextInput);
    // A tap on a field that is active already changes nothing in WantTextInput, yet the person may
    // have dismissed the on-screen keyboard. So the tap asks for it again.
    const bool field_tapped = context.ActiveId != 0 && context.ActiveId == context.InputTextState.ID &&
                              ImGui::IsMouseClicked(ImGuiMouseButton_Left);
    if (request_keyboard_ && ((context.IO.WantTextInput && !wanted_before) || field_tapped))
        request_keyboard_(backend_->window);
}

void Ui::prepare_render()
{
    // Only a frame being built is closed, so both `begin_frame` and `end_frame` can call this
    // whether or not the caller has.
    if (!ready() || backend_->stage != Backend::Stage::Building)
        return;
    request_keyboard_for_fields();
    hovered_ = backend_->hovering;
    // The mouse may be over a child window, so the name is taken from its root.
    if (const ImGuiWindow* window = backend_->context->HoveredWindow; window && hover_capture_on_)
        hovered_.window = window->RootWindow->Name;
    ImGui::Render();
    backend_->stage = Backend::Stage::Prepared;
}

void Ui::render_embedded_panel(SDL_Renderer* renderer, UiPanelLayer layer, WindowCopies* copies,
                               const PanelGround* ground)
{
    // The main layer is left to `end_frame`, and before Prepared there is no finished draw data.
    if (ready() && backend_->stage == Backend::Stage::Prepared && layer != UiPanelLayer::Main)
        chrome::render_ui_layer(renderer, layer, copies, ground);
}

void Ui::end_frame(SDL_Renderer* renderer, WindowCopies* copies)
{
    if (!ready())
        return;
    prepare_render();
    chrome::render_ui_layer(renderer, UiPanelLayer::Main, copies);
    backend_->stage = Backend::Stage::Idle;
}

void Ui::forget_pictures()
{
    if (ready())
        backend_->bridge->forget_pictures();
}

std::vector<Rect> Ui::opaque_cover(SDL_Renderer* renderer, UiPanelLayer layer) const
{
    if (!ready() || backend_->stage != Backend::Stage::Prepared)
        return {};
    return chrome::ui_layer_cover(renderer, layer);
}

void Ui::process_event(const SDL_Event& event)
{
    if (!ready())
        return;
    if (event.type == SDL_EVENT_KEY_DOWN || event.type == SDL_EVENT_KEY_UP) {
        const bool ctrl = (event.key.mod & SDL_KMOD_CTRL) != 0;
        const bool down = event.type == SDL_EVENT_KEY_DOWN;
        // Ctrl+Tab switches tabs, and ImGui would switch its windows too.
        if (event.key.key == SDLK_TAB && ctrl && down)
            return;
        // Noted on the press alone, so releasing Shift or Ctrl afterwards does not change what
        // this Enter means.
        if ((event.key.key == SDLK_RETURN || event.key.key == SDLK_KP_ENTER) && down)
            backend_->enter = {.shift = (event.key.mod & SDL_KMOD_SHIFT) != 0, .ctrl = ctrl};
    }
    imgui_sdl3::process_event(event);
}

bool Ui::want_capture_mouse() const
{
    return ready() && ImGui::GetIO().WantCaptureMouse;
}

bool Ui::want_capture_keyboard() const
{
    // WantCaptureKeyboard would be too broad: with keyboard navigation on, ImGui can set it merely
    // because a window has the focus.
    return ready() && (ImGui::GetIO().WantTextInput || popup_open() || ImGui::IsAnyItemActive());
}

// How long the text cursor stays as it is, so that the caller can sleep until it blinks. Empty
// when no field is active or blinking is off.
std::optional<int> Ui::text_cursor_steady_ms() const
{
    if (!ready() || !ImGui::GetIO().WantTextInput || !ImGui::GetIO().ConfigInputTextCursorBlink)
        return std::nullopt;
    const ImGuiContext& context = *ImGui::GetCurrentContext();
    const ImGuiInputTextState& field = context.InputTextState;
    if (field.ID == 0 || field.ID != context.ActiveId)
        return std::nullopt;
    // The cursor shows for a moment after each input, and then for 0.8 s of every 1.2 s.
    constexpr float kPeriod = 1.2F;
    constexpr float kShown = 0.8F;
    // Input sets the time below zero, which lengthens the first showing: -0.3 leaves 1.1 s. At 2.1
    // the phase is 0.9, in the hidden part, so 0.3 s remain.
    const float phase = field.CursorAnim <= 0 ? field.CursorAnim : std::fmod(field.CursorAnim, kPeriod);
    const float steady = (phase <= kShown ? kShown : kPeriod) - phase;
    // Just past the change, so that the frame that wakes for it shows it.
    return static_cast<int>(std::ceil(steady * 1000)) + 1;
}

bool Ui::input_queued() const
{
    // ImGui may spread queued events, such as a quick press and release, over several frames, so
    // leftovers need another frame.
    return ready() && !ImGui::GetCurrentContext()->InputEventsQueue.empty();
}

bool Ui::popup_open() const
{
    return ready() && !backend_->context->OpenPopupStack.empty();
}

bool Ui::find_field_editing() const
{
    const chrome::FindBar& bar = chrome_->find_bar;
    return ready() && (bar.find.field.editing() || bar.replacement.field.editing());
}

bool Ui::window_in_front(std::string_view title, std::string_view other) const
{
    if (!ready())
        return false;
    // The windows are in the order that they are drawn, the front one last.
    const ImVector<ImGuiWindow*>& windows = backend_->context->Windows;
    // A window that is absent or inactive gets the list's size as its depth. So `title` must be
    // below that size, and wins if `other` is not shown or lies at a lower index.
    const auto depth = [&](std::string_view name) {
        const auto shown = std::find_if(windows.begin(), windows.end(), [name](const ImGuiWindow* window) {
            return window->Active && name == window->Name;
        });
        return shown - windows.begin();
    };
    const auto front = depth(title);
    const auto back = depth(other);
    return front < windows.Size && (back == windows.Size || front > back);
}

bool Ui::captures_point(float x, float y, std::optional<UiPanelLayer> layer, bool ignore_popups) const
{
    // An open popup takes the whole surface, as a click outside has to close it. With
    // `ignore_popups`, neither that nor a hit on the popup itself counts.
    if (popup_open() && !ignore_popups)
        return true;
    const auto hit = ready() ? chrome::window_at({x, y}) : std::nullopt;
    return hit && !(ignore_popups && hit->popup) && !is_other_panel(*hit, layer);
}

// True when a panel other than the pointer's own `layer` lies under the point. Without a `layer`,
// or while a popup is open, it is false.
bool Ui::pointer_obscured(float x, float y, std::optional<UiPanelLayer> layer) const
{
    const std::optional<UiPanelLayer> panel = panel_at(x, y);
    return layer && panel && panel != layer;
}

std::optional<UiPanelLayer> Ui::panel_at(float x, float y) const
{
    const auto hit = ready() && !popup_open() ? chrome::window_at({x, y}) : std::nullopt;
    return hit && hit->layer != UiPanelLayer::Main ? std::optional(hit->layer) : std::nullopt;
}

void Ui::claim_cursor(SystemCursor cursor)
{
    if (ready())
        ImGui::SetMouseCursor(imgui_cursor(cursor));
}

void Ui::release_input_capture()
{
    if (!ready())
        return;
    ImGui::ClearActiveID();
    ImGui::SetHoveredID(0);
    ImGui::FocusWindow(nullptr);
    backend_->context->NavId = 0;
    backend_->context->NavDisableHighlight = true;
    // Zero forces the next frame's WantTextInput to false, and the line below clears the present
    // one, so that `want_capture_keyboard` sees it at once.
    backend_->context->WantTextInputNextFrame = 0;
    ImGui::GetIO().WantTextInput = false;
}

void Ui::touch_long_press(bool open_menu)
{
    if (!ready())
        return;
    // The finger is still down, so the item that it pressed must be let go before the queued
    // release can click it.
    release_press_request_ = true;
    ImGuiIO& io = ImGui::GetIO();
    io.AddMouseSourceEvent(ImGuiMouseSource_TouchScreen);
    io.AddMouseButtonEvent(ImGuiMouseButton_Left, false);
    if (open_menu) {
        // A press and a release together make the right click that opens a context menu.
        io.AddMouseButtonEvent(ImGuiMouseButton_Right, true);
        io.AddMouseButtonEvent(ImGuiMouseButton_Right, false);
    }
}

void Ui::focus_url_bar()
{
    chrome_->tool_bar.address.focus_request = true;
}

void Ui::focus_search()
{
    chrome_->tool_bar.search.select_all();
    chrome_->tool_bar.search.focus();
}

void Ui::request_menu(std::string_view name)
{
    // An empty name leaves an earlier request in place.
    if (!name.empty())
        chrome_->requested_menu = name;
}

void Ui::open_at(PointMenu menu, float x, float y)
{
    chrome_->menu_requests.at(menu) = MenuPoint{x, y};
}

void Ui::open_window_menu(float x, float y, std::uint32_t window_id)
{
    open_at(PointMenu::Window, x, y);
    chrome_->menu_requests.window_id = window_id;
}

void Ui::open_zoom_menu(float x, float y, ZoomMenuTarget target)
{
    open_at(PointMenu::Zoom, x, y);
    chrome_->menu_requests.zoom_target = std::move(target);
}

void Ui::close_popups()
{
    // Drops menus that were asked for but not yet opened, though not a name from `request_menu`. A
    // menu asked for after this call is kept.
    chrome_->menu_requests = {};
    close_popups_request_ = true;
}

}  // namespace quorvel
