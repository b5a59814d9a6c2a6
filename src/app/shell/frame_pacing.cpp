#include "app/shell/frame_pacing.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <limits>
#include <mutex>
#include <optional>

#include <SDL3/SDL_mouse.h>

#include "app/clipboard/x11_selections.h"
#include "app/input/gamepad.h"
#include "app/prompts/find_bar.h"
#include "app/shell/app.h"
#include "app/views/edit_permission.h"
#include "app/views/view_layout.h"
#include "ui/ui.h"

namespace quorvel::app {
namespace {

/// After an event, the chrome needs a few frames to settle and its menus to open under the pointer.
constexpr Ticks kSettleMs = 350;

/// After a key, what it opened in the chrome, such as a bar, takes a few frames to find its size, and a frame
/// after input has paused for a tenth of a second paints the page that a page key would show next; whatever
/// else the key set going keeps the loop awake by its own account.
constexpr Ticks kSettleAfterKeysMs = 150;

/// For this long after an event of the pointer, a tooltip, a link preview or a long press may still fall
/// due; none follows from a key.
constexpr Ticks kDelayedEffectsMs = 1500;

/// How often work on other threads is looked at while it may end at any moment.
constexpr int kBackgroundStepMs = 50;

/// How long work that is due by the clock, and shows nothing until it is done, may wait for its turn.
constexpr int kClockworkMs = 5000;

constexpr int kUntilAnEvent = std::numeric_limits<std::int32_t>::max();

/// Longer than a pause between the letters of one who types, short enough that the document at rest soon
/// holds its glyphs only once.
constexpr Ticks kLayoutRoomKeptMs = 1500;

/// A caret shows in the views where the focused one can be edited.
bool document_caret_blinks(const App& app)
{
    return !app.media_fullscreen && !browsing(app);
}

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
    // What the chrome works out a slice a frame, such as a long list's filter, goes on at the display's rate.
    const bool chrome_settling = app.ui && app.ui->settling();
    return app.relayout || shows_first_screen(app) || leaves_rows_out(app) || hands_on_little(app) ||
           playing || button_held || touched || keys_queued || chrome_settling || !app.fetches.empty() ||
           stick_cursor_visible(app);
}

/// Pictures being loaded, the first counts of a long document, the text that the find bar searches in one,
/// the bookmarks file that the start reads, the text of a long primary selection that
/// other programs may be waiting for, and a system dialog that may answer at any moment.
bool awaits_other_threads(const App& app)
{
    if (app.image_refresh_pending || app.file_dialog || app.primary_job || find_reads_apart(app) ||
        app.bookmarks_reading.pending())
        return true;
    if (std::ranges::any_of(app.panes, [](const Pane& pane) { return pane.status_counts.made_apart(); }) ||
        std::ranges::any_of(app.buffers,
                            [](const DocBuffer& buffer) { return buffer.first_counts != nullptr; }))
        return true;
    ImageFetchShared& images = *app.image_fetch;
    const std::scoped_lock lock(images.mutex);
    return images.running > 0 || !images.queue.empty();
}

/// Autosaves and checks that are due by the clock, which show nothing until they are done.
bool has_clockwork(const App& app)
{
    const bool draft_due =
        std::ranges::any_of(app.buffers, [](const auto& buffer) { return buffer.autosave_due; });
    return draft_due || app.sheet_memories.unwritten() || !app.subscriptions.empty();
}

/// Whether a view shows pages, whose next letter writes its column's pieces into the room of the spent one.
bool shows_pages(const App& app)
{
    return std::ranges::any_of(app.panes, [](const Pane& pane) { return pane.paged_live; });
}

/// Whether the layout keeps room of a spent layout for the next letter, which is let go once typing pauses:
/// the glyphs of a whole document. The room of a column's pieces is kept for as long as a view shows pages,
/// as the first letter after a pause would otherwise have the system find and clear it anew.
bool keeps_room_while_typing(const App& app)
{
    return app.layout.keeps_whole_room();
}

int milliseconds_until(std::chrono::steady_clock::time_point due)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(due - std::chrono::steady_clock::now());
    return static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, kUntilAnEvent));
}

}  // namespace

int time_to_next_frame(const App& app, Ticks now)
{
    // A view typed into is left with only its caret's blink to come, which is no reason to draw frames.
    const Ticks quiet_for = now - app.last_event;
    const Ticks pointer_quiet_for = now - app.last_other_than_key;
    if (quiet_for < kSettleAfterKeysMs || pointer_quiet_for < kSettleMs || is_in_motion(app))
        return 0;
    if (pointer_quiet_for < kDelayedEffectsMs || awaits_other_threads(app))
        return kBackgroundStepMs;

    // What nobody sees can wait: a view that shows no caret is not woken to blink it.
    int rest = has_clockwork(app) ? kClockworkMs : kUntilAnEvent;
    if (document_caret_blinks(app))
        rest = std::min(rest, time_to_next_blink(app, now));
    // A field of the chrome blinks its cursor to a clock of its own.
    if (const std::optional<int> field = app.ui ? app.ui->text_cursor_steady_ms() : std::nullopt)
        rest = std::min(rest, *field);
    if (const auto message_left = static_cast<std::int32_t>(app.status_until - now); message_left > 0)
        rest = std::min(rest, static_cast<int>(message_left));
    // Another program that stopped reading a selection is let go at its time, though nothing else moves.
    if (const auto expiry = next_selection_expiry())
        rest = std::min(rest, milliseconds_until(*expiry));
    if (keeps_room_while_typing(app))
        rest = std::min(rest,
                        quiet_for < kLayoutRoomKeptMs ? static_cast<int>(kLayoutRoomKeptMs - quiet_for) : 1);
    return rest;
}

void let_go_of_layout_room_at_rest(App& app, Ticks now)
{
    // Once no view shows pages, no column will write into the room of the pieces.
    if (app.layout.keeps_room_of_pieces() && !shows_pages(app))
        app.layout.let_go_of_room_of_pieces();
    if (!keeps_room_while_typing(app) || now - app.last_event < kLayoutRoomKeptMs)
        return;
    app.layout.let_go_of_whole_room();
}

}  // namespace quorvel::app
