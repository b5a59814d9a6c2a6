#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "store/visit_basics.h"

// Times are in seconds.

namespace quorvel::app {

enum class AudioState : std::uint8_t { Idle, Loading, Playing, Paused, Ended, Failed };

/// A bookmarked time, or stretch of time, of what is playing.
struct MediaMark {
    double start = 0;
    double end = -1;        ///< Not after the start for a single time.
    std::string address{};  ///< Of its bookmark.
};

struct AudioPlayer {
    AudioState state = AudioState::Idle;
    std::string address;  ///< Without its fragment.
    std::string content_type;
    std::string title;
    std::string status;  ///< Describes the stream.
    std::string error;
    double duration = 0;  ///< 0 when not known.
    int video_w = 0;      ///< 0 for sound alone.
    int video_h = 0;
    VisitId visit = 0;

    float volume = 1;
    int speed = 100;    ///< In percent.
    bool loop = false;  ///< Of the section if there is one, or else of the whole.

    bool section = false;  ///< The markers A and B are set.
    double section_a = 0;
    double section_b = 0;

    std::vector<MediaMark> marks;  ///< In order of time.
    std::string file_bookmark;     ///< The address of a bookmark of the whole, if it has one.
};

/// The names of the speech engine's voices, shared with the thread that asks for them.
struct SpeechVoiceLoad {
    std::atomic<bool> done = false;  ///< Set last.
    std::atomic<bool> cancel = false;
    std::vector<std::string> voices;
    std::string default_voice;
    std::string error;
};

/// What the open menu of the media or the speech panel acts on.
struct MediaMenu {
    enum class Speech : std::uint8_t { None, Rate, Voice };

    Speech settings = Speech::None;
    bool speed_menu = false;
    std::shared_ptr<SpeechVoiceLoad> voices;

    bool has_time = false;
    double time = 0;
    std::string time_label;  ///< The address of the bookmark at that time, if there is one.

    double from = 0;  ///< With `to`, a section; both 0 for none.
    double to = 0;
    std::string section_label;  ///< The address of its bookmark, if it has one.
};

struct MediaState {
    AudioPlayer audio;
    MediaMenu media_menu;
    bool media_fullscreen = false;
    bool media_controls_hidden = false;
};

}  // namespace quorvel::app
