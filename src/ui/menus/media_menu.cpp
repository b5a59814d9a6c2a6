/*
 * Fills the media popup with one of four lists: speech rates, playback speeds, voices, or the
 * actions for a position in a medium. The UI state decides which, in a fixed order of precedence.
 * Most choices leave as a single command whose text argument is a rate, a voice name or an action
 * word. The list of voices needs a step of its own: the caller asks whether it is due and places
 * the window before the popup begins, and only then are the rows submitted.
 */
#include "ui/menus/media_menu.h"

#include <algorithm>
#include <string>

#include "foundation/text.h"
#include "foundation/utf8.h"
#include "ui/core/labels.h"
#include "ui/core/tool_widgets.h"
#include "ui/core/ui_state.h"
#include "ui/menus/menu_rows.h"
#include "ui/menus/shared_menu_items.h"

namespace quorvel::chrome {
namespace {

using enum UiCommand;

/// No voice can have this name.
constexpr std::string_view kAuthorVoicesAction = "\nauthor_voices";

void rate_items(Frame& frame)
{
    for (const int rate : kSpeechRates) {
        const std::string percent = std::to_string(rate);
        menu_choice(frame, percent + "%", MediaAction, {percent, rate == frame.state.menu_speech_rate});
    }
}

std::string cut_to_width(const std::string& text, float width)
{
    if (text_width(text) <= width)
        return text;
    // Leaves space for the ellipsis: a width of 100 with an ellipsis of 10 gives the text 90. The
    // minimum of 1 keeps the limit positive when the width is smaller than the ellipsis.
    const float room = std::max(width - text_width(kEllipsis), 1.0F);
    const char* cut = nullptr;
    // Measures until the next character would no longer fit and reports where it stopped. It
    // advances by whole characters, so the cut does not split a UTF-8 sequence.
    ImGui::GetFont()->CalcTextSizeA(ImGui::GetFontSize(), room, 0, text.c_str(), nullptr, &cut);
    return concat({std::string_view(text.c_str(), cut), kEllipsis});
}

void voice_item(Frame& frame, const std::string& name, float width)
{
    // Two long names can be cut to the same visible text, so the full name goes into the ID to
    // keep their rows apart. The choice sends the full name as well.
    const IdScope id(name);
    const std::string shown = cut_to_width(name, width);
    if (ImGui::Selectable(literal_label(shown).c_str(), name == frame.state.menu_voice))
        frame.choose(MediaAction, name);
    if (shown != name && ImGui::IsItemHovered() && ImGui::BeginTooltip()) {
        ImGui::PushTextWrapPos(width);
        ImGui::TextUnformatted(name.c_str());
        ImGui::PopTextWrapPos();
        ImGui::EndTooltip();
    }
}

void voice_items(Frame& frame)
{
    const UiState& state = frame.state;
    // This switch travels in the same argument as the voice names, hence the need for a value that
    // cannot be mistaken for one.
    menu_row(frame, {"Per-author voices", MediaAction}, {kAuthorVoicesAction, state.menu_author_voices});
    ImGui::Separator();
    menu_row(frame, {"Default voice", MediaAction}, {.checked = state.menu_voice.empty()});
    ImGui::Separator();
    // At most one notice appears: loading goes before an error, and an error before an empty list.
    // Names already known are still listed below it.
    if (state.menu_voices_loading)
        ImGui::TextDisabled("Loading voices…");
    else if (!state.menu_voices_error.empty())
        ImGui::TextWrapped("%s", state.menu_voices_error.c_str());
    else if (state.menu_voice_names.empty())
        ImGui::TextDisabled("No additional voices");

    const float width =
        std::max(ImGui::GetContentRegionAvail().x - 2 * ImGui::GetStyle().FramePadding.x, 0.0F);
    for (const std::string& name : state.menu_voice_names)
        voice_item(frame, name, width);
}

void action_item(Frame& frame, const std::string& label, std::string_view action, bool enabled = true)
{
    menu_choice(frame, literal_label(label), MediaAction, {.arg = action, .enabled = enabled});
}

void time_items(Frame& frame)
{
    const std::string& time = frame.state.menu_media_time;
    const bool seekable = frame.state.menu_media_seekable;
    if (frame.state.menu_media_time_bookmarked)
        action_item(frame, "Remove Bookmark at " + time, "unbookmark-time");
    else
        action_item(frame, "Bookmark Position " + time, "bookmark-time");
    action_item(frame, "Go to " + time, "seek", seekable);
    action_item(frame, "Copy Address at " + time, "copy-time");
    action_item(frame, "Set A at " + time, "set-a", seekable);
    action_item(frame, "Set B at " + time, "set-b", seekable);
}

void section_items(Frame& frame)
{
    const std::string& section = frame.state.menu_media_section;
    // Returns before the separator, so a medium without a section does not get two separators in a
    // row.
    if (section.empty())
        return;
    ImGui::Separator();
    if (frame.state.menu_media_section_bookmarked)
        action_item(frame, "Remove Section Bookmark " + section, "unbookmark-section");
    else
        action_item(frame, "Bookmark Section " + section, "bookmark-section");
    action_item(frame, "Copy Section Address", "copy-section");
    if (!frame.state.menu_media_section_is_ab)
        action_item(frame, "Set A-B to " + section, "use-section", frame.state.menu_media_seekable);
}

void player_items(Frame& frame)
{
    const UiState& state = frame.state;
    menu_row(frame, {"A-B Markers", ABMarkers},
             {.checked = state.menu_media_ab, .enabled = state.menu_media_seekable});
    // The label follows the A-B markers, but the command is the same for a section and for the
    // whole file.
    menu_row(frame, {state.menu_media_ab ? "Loop Section" : "Loop File", LoopFile},
             {.checked = state.menu_media_loop});
    speed_menu(frame, state.menu_speed);
    if (!state.menu_media_video)
        return;
    const bool fullscreen = state.menu_media_fullscreen;
    menu_row(frame, {fullscreen ? "Leave Fullscreen" : "Fullscreen", FullscreenVideo, "F"},
             {.checked = fullscreen});
    if (!fullscreen)
        menu_row(frame, {"Hide Controls", HidePlayerControls, "H"},
                 {.checked = state.menu_media_controls_hidden});
}

void position_items(Frame& frame)
{
    menu_title(frame.state.menu_media_title);
    time_items(frame);
    section_items(frame);
    ImGui::Separator();
    player_items(frame);
    ImGui::Separator();
    if (frame.state.menu_media_file_bookmarked)
        action_item(frame, "Remove File Bookmark", "unbookmark-file");
    else
        action_item(frame, "Bookmark File", "bookmark-file");
}

}  // namespace

bool media_menu_lists_voices(const UiState& state)
{
    // Must agree with the order in `media_menu_items`, where rates and speeds go before voices.
    // With `menu_voices` set and a rate of 150 the rates are drawn, so this has to be false, or
    // they would get the size meant for voices.
    return state.menu_voices && state.menu_speech_rate == 0 && !state.menu_speed_only;
}

void place_voice_menu(const UiState& state, MenuPoint anchor)
{
    constexpr float kMargin = 8;
    constexpr float kWidthInEms = 24;
    const ImGuiViewport& screen = *ImGui::GetMainViewport();
    const ImGuiStyle& style = ImGui::GetStyle();
    // Normally 8, but at most a quarter of either side: a work area 20 wide gives 5, which leaves
    // 10 for the list.
    const float margin = std::min({kMargin, screen.WorkSize.x / 4, screen.WorkSize.y / 4});
    const ImVec2 corner{screen.WorkPos.x + margin, screen.WorkPos.y + margin};
    const ImVec2 room{screen.WorkSize.x - 2 * margin, screen.WorkSize.y - 2 * margin};

    const auto rows =
        static_cast<float>(state.menu_voice_names.empty() ? 4 : state.menu_voice_names.size() + 2);
    const float whole = 2 * style.WindowPadding.y + rows * ImGui::GetTextLineHeightWithSpacing() +
                        3 * style.ItemSpacing.y + 2;
    const ImVec2 size{std::min(kWidthInEms * ImGui::GetFontSize(), room.x), std::min(whole, room.y)};

    // With 584 of room from 8 down, a list 300 high anchored at 500 would end at 800, past 592. It
    // is then moved above: with a frame height of 20, its top is 500 - 20 - 300 = 180.
    const bool fits_below = anchor.y + size.y <= corner.y + room.y;
    const float top = fits_below ? anchor.y : anchor.y - ImGui::GetFrameHeight() - size.y;
    // The size was capped to the room, so the difference is not negative and the upper bound
    // cannot fall below the lower one, as `std::clamp` requires.
    ImGui::SetNextWindowPos({std::clamp(anchor.x, corner.x, corner.x + (room.x - size.x)),
                             std::clamp(top, corner.y, corner.y + (room.y - size.y))});
    ImGui::SetNextWindowSize(size);
}

bool media_menu_items(Frame& frame)
{
    const UiState& state = frame.state;
    // A rate of 0 means that rates were not asked for. When none of the four applies, the false
    // result makes the caller close the popup.
    if (state.menu_speech_rate != 0)
        rate_items(frame);
    else if (state.menu_speed_only)
        speed_items(frame, state.menu_speed);
    else if (state.menu_voices)
        voice_items(frame);
    else if (!state.menu_media_title.empty())
        position_items(frame);
    else
        return false;
    return true;
}

}  // namespace quorvel::chrome
