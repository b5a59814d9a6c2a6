/*
 * Shows and hides the tool windows, and steers reading aloud and the media player. Both kinds of
 * playback answer to the same transport commands, so play, stop, seek and speed first ask whether
 * speech is active and leave the player alone if it is. Arguments are either fixed words or
 * numbers, and one that is neither changes no playback.
 */
#include <optional>
#include <string_view>

#include "app/commands/command_families.h"
#include "app/commands/command_steps.h"
#include "app/discovery/sitemap_panel.h"
#include "app/media/marks_and_sections.h"
#include "app/media/media_panel_input.h"
#include "app/media/player_transport.h"
#include "app/shell/app.h"
#include "app/shell/status_message.h"
#include "app/speech/speech_reader.h"
#include "app/views/side_panels.h"
#include "app/views/view_layout.h"
#include "audio/media_speed.h"
#include "foundation/numbers.h"

namespace quorvel::app {
namespace {

void toggle_outline(App& app)
{
    // True means the window is now open. Its list is rebuilt only then, and scroll and selection
    // start from the top, as the old index belonged to the earlier list.
    if (toggle_tool_window(app, WindowKind::Outline)) {
        refresh_outline(app);
        app.tool(WindowKind::Outline).scroll = 0;
        app.outline_sel = 0;
    }
    // Needed on closing as much as on opening, since both change the room the panes have.
    app.relayout = true;
    layout_panes(app);
}

void toggle_backlinks(App& app)
{
    if (!toggle_tool_window(app, WindowKind::Backlinks))
        return;
    // Has to come before the messages, which report the target and the count it finds.
    refresh_backlinks(app);
    app.tool(WindowKind::Backlinks).scroll = 0;
    app.backlinks_sel = 0;
    if (app.backlinks_target.empty())
        flash_status(app, "Backlinks: place caret on a labelled node");
    else
        flash_status(app, "Backlinks to #" + app.backlinks_target + " (" +
                              std::to_string(app.backlinks.size()) + ")");
}

void control_speech(App& app, std::string_view argument)
{
    // The words are tried first; anything else is read as seconds to move from the present
    // position. At 65 seconds, "-10" seeks to 55.
    if (argument == "toggle")
        speech_toggle(app);
    else if (argument == "stop")
        stop_speech(app);
    else if (const auto seconds = parse_double(argument))
        speech_seek(app, speech_position(app) + *seconds);
}

// The words step from the current speed, while a number is the wanted speed itself in percent,
// such as "150". Other text gives no value, and the speed stays.
std::optional<int> requested_speed(int current, std::string_view argument)
{
    if (argument == "faster")
        return media_speed_step(current, 1);
    if (argument == "slower")
        return media_speed_step(current, -1);
    return parse_int(argument);
}

}  // namespace

bool run_tool_and_media_command(App& app, UiCommand command, const std::string& argument)
{
    using enum UiCommand;
    switch (command) {
    case ToggleOutline: toggle_outline(app); break;
    case ToggleBacklinks: toggle_backlinks(app); break;
    case ToggleSiteMap: toggle_sitemap(app); break;

    case SpeechControl: control_speech(app, argument); break;
    case ReadAloudFromHere:
        // Only "context" starts from the caret kept for the context menu; otherwise no place is
        // given and place_speech_cursor has to find one.
        place_speech_cursor(app, argument == "context" ? app.context_caret : std::nullopt, true);
        break;

    // While a document is read aloud, the player's transport belongs to the reading.
    case Play:
        if (!speech_active(app))
            audio_toggle(app);
        break;
    case Stop:
        if (!speech_active(app))
            audio_stop(app);
        break;
    case MediaSeek:
        if (const auto seconds = parse_double(argument); seconds && !speech_active(app))
            audio_skip(app, *seconds);
        break;
    case MediaSpeed:
        // The speed menu closes whatever becomes of the choice, even if the argument is unreadable
        // or speech is active.
        app.media_menu.speed_menu = false;
        if (const auto percent = requested_speed(app.audio.speed, argument); percent && !speech_active(app))
            audio_set_speed(app, *percent);
        break;

    case ABMarkers: audio_toggle_ab(app); break;
    case LoopFile: audio_toggle_loop(app); break;
    case FullscreenVideo: toggle_media_fullscreen(app); break;
    case HidePlayerControls: toggle_media_controls(app); break;
    default: return false;
    }
    return true;
}

}  // namespace quorvel::app
