#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/shell/ids.h"
#include "audio/audio_load.h"
#include "audio/audio_output.h"
#include "audio/byte_feed.h"
#include "audio/media_playback.h"
#include "audio/media_source.h"
#include "store/visit_basics.h"

struct SDL_Texture;

// Times are in seconds.

namespace quorvel::app {

enum class AudioState : std::uint8_t { Idle, Loading, Playing, Paused, Ended, Failed };

/// A bookmarked time, or stretch of time, of what is playing.
struct MediaMark {
    double start = 0;
    double end = -1;        ///< Not after the start for a single time.
    std::string address{};  ///< Of its bookmark.
};

/// The control of the media panel that the pointer is dragging.
enum class MediaDrag : std::uint8_t { None, Seek, Volume, MarkA, MarkB };

struct TextureCloser {
    void operator()(SDL_Texture* texture) const;
};
using TexturePtr = std::unique_ptr<SDL_Texture, TextureCloser>;

/// The one player of the program. It plays one item at a time, and the clips of a reading aloud.
struct AudioPlayer {
    using Mark = MediaMark;

    AudioState state = AudioState::Idle;
    std::string address;  ///< Without its fragment; a local path for a file.
    std::string content_type;
    std::string title;
    std::string error;
    double duration = 0;  ///< 0 when not known.
    std::string status;   ///< Describes the stream.

    float volume = 1;
    int speed = 100;  ///< In percent.
    MediaDrag drag = MediaDrag::None;
    int drag_x = -1;  ///< Where the drag was last applied.

    std::shared_ptr<AudioShared> out;  ///< Null while there is no stream.
    std::shared_ptr<AudioLoad> load;   ///< A local file being read and decoded.
    std::shared_ptr<ByteFeed> feed;    ///< The bytes of a remote item.
    std::shared_ptr<MediaPlayback> media;

    VideoFrame frame;
    TexturePtr texture;
    int texture_w = 0;
    int texture_h = 0;
    int video_w = 0;  ///< 0 for sound alone.
    int video_h = 0;
    double frame_time = -1;  ///< Of the picture last shown.
    double frame_step = 0;   ///< Between pictures; 0 when not known.
    double step_target = -1;

    VisitId visit = 0;
    double start_at = -1;  ///< Where to go once the item has opened.

    bool section = false;  ///< The markers A and B are set.
    double section_a = 0;
    double section_b = 0;
    bool section_paused = false;  ///< Playing stopped itself at B.
    bool loop = false;            ///< Of the section if there is one, or else of the whole.
    double last_position = -1;    ///< Seen by the last frame's look for B.

    std::vector<Mark> marks;    ///< In order of time.
    std::string file_bookmark;  ///< The address of a bookmark of the whole, if it has one.
    std::uint64_t marks_stamp = 0;
    std::string marks_address;
    bool marks_valid = false;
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
    bool media_window_was_fullscreen = false;  ///< Before the video took the screen.
    bool media_cursor_hidden = false;
    double media_last_activity = 0;  ///< Of the pointer in full screen, on the steady clock.
    Ticks media_video_click = 0;     ///< Of the last click on the picture; 0 for none.
};

}  // namespace quorvel::app
