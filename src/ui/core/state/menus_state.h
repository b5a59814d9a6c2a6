#pragma once

#include <cstddef>
#include <string>
#include <vector>

// What the context menus were opened on. A text that does not apply is empty.

namespace quorvel {

struct ContextAuthor {
    std::string name{};
    std::string ref{};
    std::size_t passages = 0;
    bool can_message = false;
    bool highlighted = false;
};

/// The place in a page that was clicked with the right button.
struct UiPageMenuState {
    std::string context_link;         ///< As it is written.
    std::string context_link_target;  ///< The address that it opens.
    bool context_link_downloadable = false;
    std::string context_image;
    std::string context_handle;       ///< A hashtag or an account's handle.
    std::string context_handle_kind;  ///< "tag" for a hashtag.
    std::string comment_link;
    std::string comment_web_link;
    bool can_reply = false;
    bool can_read_aloud_here = false;
    std::vector<std::string> quote_links;
    std::vector<ContextAuthor> context_authors;

    std::vector<std::string> context_blocks;  ///< The labels of the enclosing blocks.
    int context_section = -1;                 ///< The first section among them.
    int context_article = -1;
};

/// The row of a list that was clicked with the right button.
struct UiRowMenuState {
    std::string menu_bookmark_address;
    std::string menu_bookmark_cut_address;  ///< Shows the bookmarked passage alone.
    std::string menu_bookmark_label;
    std::string menu_bookmark_folder;

    std::string menu_download_name;
    std::string menu_download_path;
    std::string menu_download_link;
    bool menu_download_running = false;
    bool menu_download_exists = false;

    std::string menu_history_address;
    std::string menu_history_label;
    bool menu_history_has_visit = false;
    bool menu_history_steps = true;  ///< A plain click steps back to the visit.

    bool menu_revision = false;
    bool menu_revision_selected = false;  ///< It is the one chosen for comparison.
    bool menu_revision_other_selected = false;
};

/// The player and the reading aloud, as the menu bar shows them.
struct UiPlaybackState {
    bool media_loaded = false;
    bool media_playing = false;
    bool media_has_video = false;
    bool media_ab_markers = false;
    bool media_loop = false;
    int media_speed = 100;  ///< In percent.
    bool video_fullscreen = false;
    bool player_controls_hidden = false;

    bool speech_active = false;  ///< There is something to pause, skip or stop.
    bool speech_playing = false;
};

/// The menus of the media and speech panels. Only one menu's members are set at a time.
struct UiMediaMenuState {
    std::string menu_speech_title;
    std::string menu_speech_address;
    bool menu_speech_text_shown = false;  ///< The view is not following the page.

    int menu_speech_rate = 0;  ///< In percent; not 0 for the menu of rates.

    bool menu_voices = false;  ///< The menu of voices.
    bool menu_voices_loading = false;
    std::string menu_voices_error;
    std::vector<std::string> menu_voice_names;
    std::string menu_voice;  ///< Empty for the default voice.
    bool menu_author_voices = false;

    bool menu_speed_only = false;  ///< The menu of speeds.
    int menu_speed = 0;            ///< In percent.

    std::string menu_media_title;  ///< Not empty for the menu of a point in time.
    std::string menu_media_time;
    bool menu_media_time_bookmarked = false;
    bool menu_media_file_bookmarked = false;
    bool menu_media_seekable = false;
    bool menu_media_ab = false;
    bool menu_media_loop = false;
    bool menu_media_video = false;
    bool menu_media_fullscreen = false;
    bool menu_media_controls_hidden = false;
    std::string menu_media_section;  ///< The marked section around that point.
    bool menu_media_section_bookmarked = false;
    bool menu_media_section_is_ab = false;
};

}  // namespace quorvel
