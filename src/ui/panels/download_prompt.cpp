/*
 * Asks whether to download a file, as a dialog drawn while the UI state wants it. The buttons, the
 * keys and the close box turn into commands on the frame, and the prompt goes away when the state
 * no longer shows it.
 */
#include "ui/panels/download_prompt.h"

#include <cstddef>
#include <string>

#include "ui/core/panel_windows.h"
#include "ui/core/ui_state.h"
#include "ui/panels/panel_widgets.h"

namespace quorvel::chrome {
namespace {

void question(const Frame& frame)
{
    constexpr std::size_t kLongestWhole = 72;
    constexpr std::size_t kKeptAtEachEnd = 34;
    const std::string& address = frame.state.download_prompt_address;
    ImGui::TextUnformatted("Download this file?");
    ImGui::Spacing();
    // The window sizes itself to its content, so the wrap needs a fixed width; without one a long
    // address would stretch the dialog.
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + frame.px(400));
    // An address of 72 bytes is shown whole, while one of 73 is shortened to 34 at each end.
    dim_text(address.size() > kLongestWhole ? elide_middle(address, kKeptAtEachEnd) : address);
    ImGui::PopTextWrapPos();
}

void answers(Frame& frame)
{
    const ImVec2 size{frame.px(120), 0};
    if (button("Cancel", true, size))
        frame.choose(UiCommand::CancelDownload);
    ImGui::SameLine();
    if (button("Download to…", true, {size.x + frame.px(16), 0}))
        frame.choose(UiCommand::PickDownloadFolder);
    ImGui::SameLine();
    // The scope lasts to the end of the function, so the highlight falls on "Download" alone and
    // has to begin after the other two buttons.
    StyleScope as_default;
    as_default.color(ImGuiCol_Button, unpacked(ImGui::GetColorU32(ImGuiCol_ButtonHovered)));
    if (button("Download", true, size))
        frame.choose(UiCommand::BeginDownload);
    ImGui::SetItemDefaultFocus();
}

void answer_keys(Frame& frame)
{
    // The key that brought the prompt up is still down, and must not answer it.
    if (ImGui::IsWindowAppearing() || !ImGui::IsWindowFocused(ImGuiFocusedFlags_ChildWindows))
        return;
    // Passing false leaves out key repeat, so a key that is held down does not go on answering.
    const auto pressed = [](ImGuiKey key) { return ImGui::IsKeyPressed(key, false); };
    if (pressed(ImGuiKey_Escape))
        frame.choose(UiCommand::CancelDownload);
    // A button that shows the focus takes Enter itself.
    if ((pressed(ImGuiKey_Enter) || pressed(ImGuiKey_KeypadEnter)) && !ImGui::IsAnyItemFocused())
        frame.choose(UiCommand::BeginDownload);
}

}  // namespace

void download_prompt(Frame& frame)
{
    if (!frame.state.show_download_prompt)
        return;
    centre_next_dialog(frame, {440, 0}, ImGuiCond_Appearing);
    // Asked for in each frame the prompt is shown, because answer_keys ignores the keyboard while
    // the window lacks the focus.
    ImGui::SetNextWindowFocus();
    bool open = true;
    if (const WindowScope dialog = begin_panel_dialog(frame, "Download", open, theme::Tint::Orange,
                                                      ImGuiWindowFlags_AlwaysAutoResize)) {
        question(frame);
        ImGui::Spacing();
        ImGui::Separator();
        ImGui::Spacing();
        answers(frame);
        answer_keys(frame);
    }
    if (!open)
        frame.choose(UiCommand::CancelDownload);
}

}  // namespace quorvel::chrome
