#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/shell/ids.h"
#include "document/node_table.h"
#include "foundation/files.h"
#include "foundation/string_map.h"
#include "store/annotation_layers.h"

namespace quorvel::app {

/// The other addresses of the focused page, as they were made for the addresses in `made_for` and, for a
/// search, the engines of that generation.
struct PageForms {
    std::string made_for;
    std::uint64_t engines_generation = 0;
    std::string alternate_view;
    bool native_view = false;
    std::string web_page;
    std::string browser;
    std::string up;
    bool archived_view = false;
    std::string archive;
};

/// Whether the focused page can be watched, as it was found for the page's address and, where a search is
/// watched, for the engines' file as it was then.
struct PageSubscription {
    std::string made_for;
    std::optional<FileStamp> engines_file;
    std::string source;
    bool subscribable = false;
};

/// Which engines search the focused page's site, as they were found for its address and the engines of
/// that generation.
struct PageEngines {
    std::string made_for;
    std::uint64_t engines_generation = 0;
    bool service_bar_shown = false;
    std::string site;         ///< Among those that are on, unless the page's service bar offers it already.
    bool site_known = false;  ///< Whether any engine, on or off, searches the page's site.
};

/// Answers that the chrome wants in every frame and that cost too much to find so often.
struct ChromeCaches {
    std::string source_path;
    bool source_can_be_copied = false;

    std::string folder_address;
    bool is_folder = false;

    PageForms page_forms;
    PageSubscription page_subscription;
    PageEngines page_engines;

    StringMap<std::uint32_t> service_colors;  ///< Of tabs, by their service address.
    StringMap<std::string> tab_names;         ///< By the tab's path.
    StringMap<std::string> icon_sources;      ///< The address whose site gives the icon, by the page's.

    std::string history_layer;
    std::string history_revision;
    std::vector<AnnotationLayerRevision> layer_history;

    Ticks matrix_checked = 0;  ///< 0 for never.
    bool matrix_signed_in = false;

    int stick_sent_x = -1;  ///< Where the stick's cursor was last reported as the pointer.
    int stick_sent_y = -1;
};

/// Which parts of the chrome are shown, and how much room they took in the last frame.
struct ChromeState {
    bool chrome_hidden = false;
    bool virtual_keyboard = false;
    bool show_preferences = false;
    bool show_credentials = false;
    float keyboard_h = 0;

    std::uint64_t style_generation = 0;  ///< Rises when a style sheet is saved.
    std::uint64_t notes_generation = 0;  ///< Rises when a note is attached.
    std::string selected_annotation;

    ChromeCaches chrome_caches;
};

}  // namespace quorvel::app
