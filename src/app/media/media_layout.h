#pragma once

#include <cstdint>
#include <optional>

#include <SDL3/SDL_rect.h>

// The geometry of the media panel, and of the speech panel that borrows its controls, for one frame. A
// rectangle of width 0 is absent, and never hit.

namespace quorvel::app {

struct App;
struct AudioPlayer;
struct MediaMark;
struct FloatWindow;

struct MediaLayout {
    bool speech = false;
    SDL_Rect area{};  ///< The whole window in full screen.
    SDL_Rect video{};
    int content_h = 0;  ///< From the top of `area` to below the buttons.
    int pad = 0;
    int title_y = 0;  ///< Baselines.
    int status_y = 0;
    int time_y = 0;
    SDL_Rect controls{};  ///< In full screen, the strip of texts and controls.
    SDL_Rect seek{};
    SDL_Rect back{};
    SDL_Rect play{};
    SDL_Rect forward{};
    SDL_Rect stop{};
    SDL_Rect ab{};
    SDL_Rect loop{};
    SDL_Rect speed{};
    SDL_Rect volume{};
    SDL_Rect speech_speed{};
    SDL_Rect voice{};
    SDL_Rect follow{};
    SDL_Rect text_box{};
    int text_lines = 0;
    SDL_Rect fullscreen{};
    SDL_Rect bookmark{};
    SDL_Rect tab_a{};
    SDL_Rect tab_b{};
    int label_x = 0;  ///< Of "Vol", or of the speaker.
    int label_y = 0;
};

enum class MediaPart : std::uint8_t {
    None,
    Video,
    Back,
    PlayPause,
    Forward,
    Stop,
    Section,
    Loop,
    Seek,
    Volume,
    Bookmark,
    MarkA,
    MarkB,
    Fullscreen,
    Speed,
    SpeechSpeed,
    Voice,
    Follow,
};

/// The sizes that both panels are laid out with, from the UI font.
struct PanelMetrics {
    int lh = 1;   ///< Line height.
    int asc = 0;  ///< Ascender.
    int pad = 8;
    int bh = 10;  ///< Of a bar.
    int rh = 12;  ///< Of the row of tabs, and the room for the speaker.
    int b = 0;    ///< Of a button.
};

PanelMetrics panel_metrics(const App& app);

MediaLayout media_layout(App& app, bool speech);
MediaLayout speech_layout(App& app);

/// The player that a panel shows: the App's while it serves that panel, or else one that plays nothing.
const AudioPlayer& panel_audio(const App& app, bool speech);

/// Whether the controls show over a full-screen video.
bool controls_shown(const App& app, const MediaLayout& layout);

/// The part of a panel under a window point.
MediaPart media_part_at(App& app, const MediaLayout& layout, int x, int y);

/// The mark whose tick on the bar lies nearest to x, within 5 pixels; null for none.
const MediaMark* mark_near(const AudioPlayer& player, const SDL_Rect& bar, int x);

/// Whether a panel's window shows its content: open, and not rolled up in a dock.
bool panel_usable(const FloatWindow& window);

/// Left and top edges inside, right and bottom outside.
bool contains(const SDL_Rect& rect, int x, int y);

/// A point's share of a bar, from 0 to 1.
double bar_fraction(const SDL_Rect& bar, int x);

}  // namespace quorvel::app
