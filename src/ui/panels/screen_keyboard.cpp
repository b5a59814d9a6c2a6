/*
 * Draws a keyboard along the bottom edge of the main viewport and offers each typed key to the
 * frame as text. Keys are placed by hand: each one leaves the cursor on its own line, so a row
 * ends only at an explicit new line. Shift is the only thing kept between frames, and the height
 * taken is reported in the frame's result.
 */
#include "ui/panels/screen_keyboard.h"

#include <algorithm>
#include <string>

#include "foundation/text.h"
#include "ui/core/panel_windows.h"
#include "ui/core/ui_frame_result.h"
#include "ui/core/ui_state.h"
#include "ui/panels/panel_widgets.h"

namespace quorvel::chrome {
namespace {

constexpr float kKeyGap = 2;
constexpr float kLeftMargin = 4;

/// The next key follows on its line.
bool key(const Frame& frame, const char* label, float width)
{
    const bool pressed = button(label, true, {width, frame.px(34)});
    ImGui::SameLine(0, kKeyGap);
    return pressed;
}

void typing_key(Frame& frame, const char* label, std::string_view text, float width)
{
    if (key(frame, label, width))
        frame.offer(UiCommand::TypeText, text);
}

void character_keys(Frame& frame, std::string_view characters, float width)
{
    for (const char character : characters) {
        // Each byte becomes a key of its own, so the rows may hold ASCII characters only.
        const std::string text(1, character);
        typing_key(frame, text.c_str(), text, width);
    }
}

void key_rows(Frame& frame, ScreenKeyboard& keyboard, float screen_width)
{
    // One key is an eleventh of the width after a margin of 40, but at least 26: a screen 1140
    // wide gives 100, while one 300 wide gives 26 instead of about 23.6.
    const float unit = std::max((screen_width - 40) / 11, 26.0F);
    const auto letters = [&](std::string_view row) {
        character_keys(frame, keyboard.shift ? ascii_upper(row) : std::string(row), unit);
    };
    ImGui::SetCursorPosX(kLeftMargin);
    letters("qwertyuiop");

    ImGui::NewLine();
    ImGui::SetCursorPosX(kLeftMargin + unit / 2);
    letters("asdfghjkl");

    ImGui::NewLine();
    // Shift stays on until pressed again. The change reaches the row below in this frame and the
    // two rows above in the next.
    if (key(frame, keyboard.shift ? "SHIFT" : "Shift", 1.6F * unit))
        keyboard.shift = !keyboard.shift;
    letters("zxcvbnm");
    typing_key(frame, "Bksp", "\b", 1.8F * unit);

    ImGui::NewLine();
    ImGui::SetCursorPosX(kLeftMargin);
    character_keys(frame, "1234567890", 0.95F * unit);

    ImGui::NewLine();
    character_keys(frame, ",", unit);
    // The other keys of this row take 5.6 units, so the remaining 0.4 is left for gaps and margin.
    // At a width of 1140 Space gets 540.
    typing_key(frame, "Space", " ", std::max(screen_width - 6 * unit, 100.0F));
    character_keys(frame, ".", unit);
    typing_key(frame, "Enter", "\n", 2 * unit);
    if (key(frame, "Hide", 1.6F * unit))
        frame.choose(UiCommand::ToggleVirtualKeyboard);
}

}  // namespace

void screen_keyboard(Frame& frame, ScreenKeyboard& keyboard)
{
    if (!frame.state.virtual_keyboard)
        return;
    const ImGuiViewport& screen = *ImGui::GetMainViewport();
    const float height = frame.px(screen.Size.y < 500 ? 200 : 220);
    ImGui::SetNextWindowPos({screen.Pos.x, screen.Pos.y + screen.Size.y - height});
    ImGui::SetNextWindowSize({screen.Size.x, height});
    if (const WindowScope window{
            ImGui::Begin("##vkeyboard", nullptr, kFixedWindow | ImGuiWindowFlags_NoFocusOnAppearing)})
        key_rows(frame, keyboard, screen.Size.x);
    // Set even when the window's contents are not drawn, but left untouched when the keyboard is
    // off.
    frame.result.keyboard_height = height;
}

}  // namespace quorvel::chrome
