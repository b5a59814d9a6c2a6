#include "ui/core/hover_capture.h"

#include <imgui_internal.h>

namespace quorvel::chrome {

void capture_hover_in(HoveredItem* item)
{
    ImGuiContext& context = *ImGui::GetCurrentContext();
    context.TestEngine = item;
    context.TestEngineHookItems = item != nullptr;
}

void note_hover_help(std::string_view label, std::string_view help)
{
    auto* item = static_cast<HoveredItem*>(ImGui::GetCurrentContext()->TestEngine);
    if (!item || !ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled))
        return;
    item->label = label;
    item->text = help;
}

}  // namespace quorvel::chrome

// Dear ImGui reports the label of every widget to a test engine. We stand in for one to learn them.

void ImGuiTestEngineHook_ItemInfo(ImGuiContext* context, ImGuiID id, const char* label, ImGuiItemStatusFlags)
{
    if (context && label && id == context->LastItemData.ID)
        quorvel::chrome::note_hover_help(label);
}

void ImGuiTestEngineHook_ItemAdd(ImGuiContext*, ImGuiID, const ImRect&, const ImGuiLastItemData*) {}

void ImGuiTestEngineHook_Log(ImGuiContext*, const char*, ...) {}

const char* ImGuiTestEngine_FindItemDebugLabel(ImGuiContext*, ImGuiID)
{
    return nullptr;
}
