/*
 * Draws settings controls from the frame's state and passes changes on as commands through
 * `choose`, leaving the state itself alone. The languages text lives in a `LanguagesField` that
 * the caller hands in, so typing lasts from frame to frame.
 */
#include "ui/core/settings_fields.h"

#include "ui/core/imgui_scopes.h"
#include "ui/core/labels.h"
#include "ui/core/ui_state.h"

namespace quorvel::chrome {

bool languages_field(Frame& frame, LanguagesField& field, const char* id)
{
    const int now = ImGui::GetFrameCount();
    // A copy of the field drawn before the active one sees only the last frame's number, one drawn
    // after it sees this frame's. Accepting both keeps either from overwriting the text being
    // typed.
    const bool editing = field.edited_in_frame == now || field.edited_in_frame == now - 1;
    if (!editing && field.synced != frame.state.preferred_languages) {
        field.synced = frame.state.preferred_languages;
        copy_to_buffer(field.buffer, *field.synced);
    }

    const IdScope scope(id);
    ImGui::SetNextItemWidth(frame.px(220));
    const bool entered =
        ImGui::InputTextWithHint("##languages", "de, en  (empty: en-US, en)", field.buffer.data(),
                                 field.buffer.size(), ImGuiInputTextFlags_EnterReturnsTrue);
    if (ImGui::IsItemActive())
        field.edited_in_frame = now;
    ImGui::SameLine();
    if (!ImGui::Button("Set") && !entered)
        return false;

    frame.choose(UiCommand::SetPreferredLanguages, field.buffer.data());
    // The next frame shows the setting as the application has understood it.
    field.synced.reset();
    // Otherwise the text would still count as being edited, which would put off the reload.
    field.edited_in_frame.reset();
    return true;
}

void search_engine_checkboxes(Frame& frame)
{
    for (const UiSearchEngine& engine : frame.state.search_engines) {
        const IdScope scope(engine.id);
        // The checkbox flips this copy, since the change is left to the command.
        bool enabled = engine.enabled;
        if (ImGui::Checkbox(literal_label(engine.name).c_str(), &enabled))
            frame.choose(UiCommand::ToggleSearchEngine, engine.id);
        if (!engine.note.empty()) {
            ImGui::SameLine();
            ImGui::TextDisabled("(%s)", engine.note.c_str());
        }
    }
}

}  // namespace quorvel::chrome
