#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foundation/view_settings.h"
#include "ui/core/panel_layer.h"

// What the chrome is told about the window as a whole.

namespace quorvel {

struct UiPointerState {
    float pointer_x = 0;
    float pointer_y = 0;
    bool pointer_outside = false;               ///< The pointer has left the window.
    std::optional<UiPanelLayer> pointer_layer;  ///< Of the tool or document window under the pointer.

    bool gamepad = false;       ///< A gamepad is open.
    bool stick_drives = false;  ///< The stick's cursor is the pointer in this frame.
    float stick_x = 0;
    float stick_y = 0;
    std::array<bool, 2> stick_buttons{};  ///< Left and right.

    /// The program's clock, in milliseconds, by which a tip under a resting pointer falls due.
    std::uint64_t clock_ms = 0;
};

/// Which bars, tiles and windows are shown.
struct UiWindowState {
    std::vector<UiPanelLayer> panel_order;  ///< Backmost first.
    PanelSet hidden_panels;                 ///< Open, but rolled up or in a hidden dock.
    PanelSet left_edge_panels;              ///< In the left dock.

    bool content_only = false;   ///< The person has hidden the menus and bars.
    bool chrome_hidden = false;  ///< They are not drawn, for that reason or for a full-screen video.
    bool virtual_keyboard = false;
    bool can_move_window_to_tab = false;  ///< There is a document window.

    bool split = false;
    bool stacked = false;  ///< The tiles lie one above the other.
    bool trail_tiles = false;
    bool compare_tiles = false;
    bool can_compare_tiles = false;  ///< The tiles show different documents.
    bool structure_highlight = false;

    bool show_outline = false;
    bool show_backlinks = false;
    bool show_site_map = false;
    bool show_page_navigation = false;
    bool show_history_panel = false;
    bool show_downloads_panel = false;
    bool show_revisions_panel = false;
    bool show_media_panel = false;
    bool show_speech_panel = false;
    bool show_help_panel = false;  ///< The hover help.
    bool show_keyboard_reference = false;
    bool show_preferences = false;
    bool show_credentials = false;

    bool show_download_prompt = false;
    std::string download_prompt_address;
};

/// The view settings that menus and the preferences show.
struct UiSettingsState {
    float line_spacing = 1.3f;
    float margins = 5;    ///< In percent of the pane's width.
    int text_width = 0;   ///< In characters; 0 is the full width.
    int image_width = 0;  ///< In percent of the text width.
    int page_columns = 0;
    float ui_scale = 1;
    ZoomScope zoom_scope = ZoomScope::Site;
    std::string preferred_languages;  ///< Language tags, the best first.

    bool justify = false;
    bool footnote_overlay = false;
    bool bookmark_marks = true;
    bool heading_ticks = true;
    bool list_columns = true;
    bool link_previews = false;
    bool history_click_steps = false;
    bool autolink_web_addresses = false;
    bool image_address_pictures = false;
    bool reader_by_default = false;
    bool paged_by_default = false;
    bool auto_updates = false;
};

}  // namespace quorvel
