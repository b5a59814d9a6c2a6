#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

/// Which pages share one text zoom.
enum class ZoomScope { Shared, Site, Tab };

/// "shared", "site" or "tab".
std::string_view zoom_scope_name(ZoomScope scope);

/// The scope of that name; any other text is `ZoomScope::Site`.
ZoomScope parse_zoom_scope(std::string_view name);

/// The values a setting may take, both ends included.
template <typename Number>
struct SettingRange {
    Number min;
    Number max;
};

constexpr SettingRange<float> kLineSpacingRange{1.0f, 2.5f};
constexpr SettingRange<float> kMarginPctRange{0.0f, 40.0f};
constexpr SettingRange<float> kMarginYRange{0.0f, 120.0f};
constexpr SettingRange<int> kMeasureCharsRange{20, 400};
constexpr SettingRange<int> kImageWidthPctRange{20, 100};
constexpr SettingRange<int> kSpeechRateRange{50, 250};
constexpr SettingRange<int> kPageColumnsRange{0, 3};
constexpr SettingRange<float> kUiScaleRange{0.65f, 2.0f};
constexpr SettingRange<int> kPanelZoomRange{-40, 40};

/// The margins, in percent, and the text widths, in characters, that the menus offer.
constexpr int kMarginSteps[] = {2, 5, 10, 15, 20, 25, 30};
constexpr int kMeasureSteps[] = {60, 72, 90, 120, 160, 200, 300};
constexpr int kSpeechRates[] = {50, 75, 100, 125, 150, 175, 200, 250};
constexpr int kImageWidthSteps[] = {20, 40, 60, 80, 100};

/// The reader's preferences that outlive a run. Each field is named after its key in `view.conf`.
struct ViewSettings {
    float line_spacing = 1.3f;  ///< Line height factor.
    float margin_pct = 5.0f;    ///< Side margins of a page.
    float margin_y = 24.0f;     ///< Top and bottom margin, in pixels.
    int measure_chars = 0;      ///< Text width in characters; 0 is the full width.
    int image_width_pct = 60;
    bool justify = false;
    bool footnotes = true;       ///< Show the notes of visible footnote marks at the bottom of the view.
    bool bookmark_marks = true;  ///< Mark bookmarked passages in the margin.
    bool heading_ticks = true;   ///< A tick on the scrollbar for each heading.
    bool hover_preview = false;  ///< Preview the link under the pointer.
    bool history_rewinds =
        true;                 ///< A click in the history goes back to that visit instead of making a new one.
    bool auto_links = true;   ///< Show web addresses in text as links.
    bool auto_images = true;  ///< Show the pictures that addresses in text name.
    bool auto_list_columns = true;
    bool speech_follow = true;  ///< The view follows the sentence being read aloud.
    int speech_rate = 100;      ///< In percent.
    std::string speech_voice;   ///< Empty for the default voice.
    bool speech_author_voices = true;
    bool auto_updates = false;
    bool reader_mode = false;  ///< Web pages open in reader mode rather than whole.
    bool paged = false;        ///< Documents open paged rather than scrolling.
    int page_columns = 0;      ///< 0 lets the paged view choose.
    std::string style = "default";
    std::string style_colors;  ///< The sheet layered over `style` for colours, if any.
    std::string style_fonts;   ///< The sheet layered over `style` for fonts, if any.
    std::string search_engine = "wikipedia";
    std::vector<std::string> search_on;   ///< Engines put into the search menu.
    std::vector<std::string> search_off;  ///< Engines taken out of it.
    std::vector<std::string> languages;
    float ui_scale = 1.0f;
    ZoomScope zoom_scope = ZoomScope::Site;
    int context_zoom = 0;  ///< Zoom steps of the context panel.
    int help_zoom = 0;     ///< Zoom steps of the help panel.

    /// Brings every number into its range.
    void clamp();

    bool operator==(const ViewSettings&) const = default;
};

/// `view.conf` in the configuration directory; empty when that is unresolved.
std::string view_settings_path();

/// Sets `out` to the stored settings, skipping bad lines. False, with the defaults, when there is no file to
/// read.
bool load_view_settings(ViewSettings& out);

/// Stores a clamped copy of the settings. Under `no_save` it writes nothing and succeeds.
bool save_view_settings(const ViewSettings& settings);

}  // namespace quorvel
