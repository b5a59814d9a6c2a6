/*
 * Translates SDL events into entries of ImGui's input queue, which ImGui works off in its next
 * NewFrame. process_event picks the translation by event type: keys go through add_key, which
 * reports modifiers before the key itself, and mouse buttons through add_button. Nothing is
 * remembered here between events; the held modifiers come with each key event, and the rest of the
 * state is ImGui's.
 */
#include <cfloat>
#include <cstddef>
#include <iterator>
#include <utility>

#include <SDL3/SDL_events.h>
#include <imgui.h>

#include "ui/core/imgui_sdl_bridge.h"

namespace quorvel::imgui_sdl3 {
namespace {

/// Keys that follow one another in both numberings.
struct KeyRun {
    // The first key of the run, as is the ImGui key below; the others are reached by adding the
    // same offset to both.
    SDL_Scancode scancode;
    ImGuiKey key;
    int count = 1;
};

// Zero stands apart from 1 to 9, on the main keys and on the keypad, because SDL numbers it after
// 9 and ImGui before 1. Runs must not overlap, or one press would be reported as two keys.
constexpr KeyRun kKeys[] = {
    {SDL_SCANCODE_A, ImGuiKey_A, 26},
    {SDL_SCANCODE_1, ImGuiKey_1, 9},
    {SDL_SCANCODE_KP_1, ImGuiKey_Keypad1, 9},
    {SDL_SCANCODE_F1, ImGuiKey_F1, 12},
    {SDL_SCANCODE_RETURN, ImGuiKey_Enter},
    {SDL_SCANCODE_ESCAPE, ImGuiKey_Escape},
    {SDL_SCANCODE_BACKSPACE, ImGuiKey_Backspace},
    {SDL_SCANCODE_TAB, ImGuiKey_Tab},
    {SDL_SCANCODE_SPACE, ImGuiKey_Space},
    {SDL_SCANCODE_MINUS, ImGuiKey_Minus},
    {SDL_SCANCODE_EQUALS, ImGuiKey_Equal},
    {SDL_SCANCODE_LEFTBRACKET, ImGuiKey_LeftBracket},
    {SDL_SCANCODE_RIGHTBRACKET, ImGuiKey_RightBracket},
    {SDL_SCANCODE_BACKSLASH, ImGuiKey_Backslash},
    {SDL_SCANCODE_SEMICOLON, ImGuiKey_Semicolon},
    {SDL_SCANCODE_APOSTROPHE, ImGuiKey_Apostrophe},
    {SDL_SCANCODE_GRAVE, ImGuiKey_GraveAccent},
    {SDL_SCANCODE_COMMA, ImGuiKey_Comma},
    {SDL_SCANCODE_PERIOD, ImGuiKey_Period},
    {SDL_SCANCODE_SLASH, ImGuiKey_Slash},
    {SDL_SCANCODE_CAPSLOCK, ImGuiKey_CapsLock},
    {SDL_SCANCODE_PRINTSCREEN, ImGuiKey_PrintScreen},
    {SDL_SCANCODE_SCROLLLOCK, ImGuiKey_ScrollLock},
    {SDL_SCANCODE_PAUSE, ImGuiKey_Pause},
    {SDL_SCANCODE_INSERT, ImGuiKey_Insert},
    {SDL_SCANCODE_HOME, ImGuiKey_Home},
    {SDL_SCANCODE_PAGEUP, ImGuiKey_PageUp},
    {SDL_SCANCODE_DELETE, ImGuiKey_Delete},
    {SDL_SCANCODE_END, ImGuiKey_End},
    {SDL_SCANCODE_PAGEDOWN, ImGuiKey_PageDown},
    {SDL_SCANCODE_RIGHT, ImGuiKey_RightArrow},
    {SDL_SCANCODE_LEFT, ImGuiKey_LeftArrow},
    {SDL_SCANCODE_DOWN, ImGuiKey_DownArrow},
    {SDL_SCANCODE_UP, ImGuiKey_UpArrow},
    {SDL_SCANCODE_NUMLOCKCLEAR, ImGuiKey_NumLock},
    {SDL_SCANCODE_KP_DIVIDE, ImGuiKey_KeypadDivide},
    {SDL_SCANCODE_KP_MULTIPLY, ImGuiKey_KeypadMultiply},
    {SDL_SCANCODE_KP_MINUS, ImGuiKey_KeypadSubtract},
    {SDL_SCANCODE_KP_PLUS, ImGuiKey_KeypadAdd},
    {SDL_SCANCODE_KP_ENTER, ImGuiKey_KeypadEnter},
    {SDL_SCANCODE_KP_PERIOD, ImGuiKey_KeypadDecimal},
    {SDL_SCANCODE_KP_0, ImGuiKey_Keypad0},
    {SDL_SCANCODE_0, ImGuiKey_0},
    {SDL_SCANCODE_LCTRL, ImGuiKey_LeftCtrl},
    {SDL_SCANCODE_LSHIFT, ImGuiKey_LeftShift},
    {SDL_SCANCODE_LALT, ImGuiKey_LeftAlt},
    {SDL_SCANCODE_LGUI, ImGuiKey_LeftSuper},
    {SDL_SCANCODE_RCTRL, ImGuiKey_RightCtrl},
    {SDL_SCANCODE_RSHIFT, ImGuiKey_RightShift},
    {SDL_SCANCODE_RALT, ImGuiKey_RightAlt},
    {SDL_SCANCODE_RGUI, ImGuiKey_RightSuper},
};

/// A release carries the modifiers that are still held, whose presses ImGui may never have been shown: it
/// lets go of modifiers and presses none. Else letting go of Ctrl+Alt+L, Ctrl first, would be a tap of Alt,
/// on which ImGui drops the field that the keys had just focused.
void add_modifiers(ImGuiIO& io, SDL_Keymod held, bool down)
{
    // Each SDL mask covers the left and the right key, so either of them holds the modifier.
    constexpr std::pair<ImGuiKey, SDL_Keymod> kModifiers[] = {{ImGuiMod_Ctrl, SDL_KMOD_CTRL},
                                                              {ImGuiMod_Shift, SDL_KMOD_SHIFT},
                                                              {ImGuiMod_Alt, SDL_KMOD_ALT},
                                                              {ImGuiMod_Super, SDL_KMOD_GUI}};
    for (const auto& [modifier, bits] : kModifiers) {
        const bool holds = (held & bits) != 0;
        // A press states all four modifiers, held or not. When Ctrl is let go while Alt is held,
        // Ctrl, Shift and Super are reported as up and Alt is passed over.
        if (down || !holds)
            io.AddKeyEvent(modifier, holds);
    }
}

void add_key(ImGuiIO& io, const SDL_KeyboardEvent& event, bool down)
{
    // ImGui takes the queue in order, so the modifiers go first: at the press of C it must already
    // know of Ctrl to see Ctrl+C.
    add_modifiers(io, event.mod, down);
    // C lies 2 after A, within the run of 26, and so becomes ImGuiKey_A + 2. Keys before a run
    // give a negative offset. A key in no run still has its modifiers reported.
    for (const KeyRun& run : kKeys)
        if (const int offset = event.scancode - run.scancode; offset >= 0 && offset < run.count)
            io.AddKeyEvent(static_cast<ImGuiKey>(run.key + offset), down);
}

void add_button(ImGuiIO& io, const SDL_MouseButtonEvent& event, bool down)
{
    // In SDL's order, left, middle, right and two extra buttons, since ImGui numbers the right
    // button before the middle one.
    constexpr ImGuiMouseButton kButtons[] = {ImGuiMouseButton_Left, ImGuiMouseButton_Middle,
                                             ImGuiMouseButton_Right, 3, 4};
    // Keeps the index below within the table: SDL counts from 1, so buttons 1 to 5 pass and others
    // are ignored.
    if (event.button < SDL_BUTTON_LEFT || event.button > std::size(kButtons))
        return;
    // A finger makes no motion before it lands.
    if (down && event.which == SDL_TOUCH_MOUSEID)
        io.AddMousePosEvent(event.x, event.y);
    io.AddMouseButtonEvent(kButtons[event.button - SDL_BUTTON_LEFT], down);
}

}  // namespace

void process_event(const SDL_Event& event)
{
    ImGuiIO& io = ImGui::GetIO();
    switch (event.type) {
    // ImGui's sign for no mouse position, without which the last item under the pointer would stay
    // hovered.
    case SDL_EVENT_WINDOW_MOUSE_LEAVE: io.AddMousePosEvent(-FLT_MAX, -FLT_MAX); break;
    case SDL_EVENT_WINDOW_FOCUS_GAINED: io.AddFocusEvent(true); break;
    case SDL_EVENT_WINDOW_FOCUS_LOST: io.AddFocusEvent(false); break;
    case SDL_EVENT_KEY_DOWN: add_key(io, event.key, true); break;
    case SDL_EVENT_KEY_UP: add_key(io, event.key, false); break;
    // Typed text comes only from here. The key events go by the key's place on the keyboard and
    // know nothing of the layout.
    case SDL_EVENT_TEXT_INPUT: io.AddInputCharactersUTF8(event.text.text); break;
    // Positions go through unscaled, and Bridge::new_frame gives the display size in pixels, so
    // the two agree only where the event is in pixels too.
    case SDL_EVENT_MOUSE_MOTION: io.AddMousePosEvent(event.motion.x, event.motion.y); break;
    case SDL_EVENT_MOUSE_BUTTON_DOWN: add_button(io, event.button, true); break;
    case SDL_EVENT_MOUSE_BUTTON_UP: add_button(io, event.button, false); break;
    // SDL counts a scroll to the right as positive and ImGui one to the left, so x changes its
    // sign; y has the same sense in both.
    case SDL_EVENT_MOUSE_WHEEL: io.AddMouseWheelEvent(-event.wheel.x, event.wheel.y); break;
    default: break;
    }
}

}  // namespace quorvel::imgui_sdl3
