#include "app/shell/frame_pacing.h"

#include <algorithm>
#include <cstdint>

#include <SDL3/SDL_mouse.h>

#include "app/input/gamepad.h"
#include "app/shell/app.h"
#include "ui/ui.h"

namespace quorvel::app {
namespace {

/// After an event, the chrome needs a few frames to settle and its menus to open under the pointer.
constexpr Ticks kSettleMs = 350;

/// For this long after an event, a tooltip, a link preview or a long press may still fall due.
constexpr Ticks kDelayedEffectsMs = 1500;
constexpr int kDelayedEffectsStepMs = 50;

int time_to_next_blink(const BlinkState& blink, Ticks now)
{
    const Ticks phase = (now - blink.blink_start) % kBlinkPeriodMs;
    return static_cast<int>((phase < kBlinkShownMs ? kBlinkShownMs : kBlinkPeriodMs) - phase);
}

bool is_in_motion(const App& app)
{
    const bool playing = app.audio.state == AudioState::Loading || app.audio.state == AudioState::Playing ||
                         app.speech.playing;
    const bool button_held = SDL_GetMouseState(nullptr, nullptr) != 0;
    const bool touched = app.touch.count > 0 || app.touch.coasting;
    // The chrome takes a burst of keys a few at a time, and must not wait for another event to take the rest.
    const bool keys_queued = app.ui && app.ui->input_queued();
    return app.relayout || playing || button_held || touched || keys_queued || !app.fetches.empty() ||
           stick_cursor_visible(app);
}

}  // namespace

int time_to_next_frame(const App& app, Ticks now)
{
    const Ticks quiet_for = now - app.last_event;
    if (quiet_for < kSettleMs || is_in_motion(app))
        return 0;
    if (quiet_for < kDelayedEffectsMs)
        return kDelayedEffectsStepMs;

    // Autosaves and finished background work wake nobody: they are seen to at the next blink.
    const int next_blink = time_to_next_blink(app, now);
    const auto message_left = static_cast<std::int32_t>(app.status_until - now);
    return message_left > 0 ? std::min(next_blink, message_left) : next_blink;
}

}  // namespace quorvel::app
