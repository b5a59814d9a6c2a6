/*
 * Draws the title, subtitle, scrolling text and footer that the UI state holds for what is under
 * the pointer. It changes nothing itself: the button below the text reaches the program as a
 * command on the frame.
 */
#include "ui/panels/context_panel.h"

#include "ui/core/panel_windows.h"
#include "ui/core/ui_state.h"
#include "ui/panels/panel_widgets.h"

namespace quorvel::chrome {

void context_panel(Frame& frame)
{
    const UiState& state = frame.state;
    if (state.context_title.empty())
        dim_text("Context");
    wrapped_text(state.context_title);
    if (!state.context_subtitle.empty()) {
        ImGui::Spacing();
        wrapped_text(state.context_subtitle);
    }
    ImGui::Separator();
    // The negative height leaves one framed row free below the scrolling body for the jump button.
    if (const ChildScope body = begin_panel_list("##context_body", {0, -ImGui::GetFrameHeightWithSpacing()},
                                                 0, ImGuiWindowFlags_HorizontalScrollbar)) {
        if (state.context_text.empty())
            dim_text("Nothing under the pointer.");
        wrapped_text(state.context_text);
        ImGui::Spacing();
        dim_text(state.context_footer);
    }
    if (state.context_can_jump && ImGui::Button("Jump to source"))
        frame.choose(UiCommand::JumpToSource);
}

}  // namespace quorvel::chrome
