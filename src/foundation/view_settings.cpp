/*
 * Reads and writes `view.conf` as `key=value` lines, driven by one table that ties each key to a
 * member of `ViewSettings`. Loading feeds the lines to a `SettingsReader`, which lays them over
 * the defaults, and then clamps the result; saving clamps a copy and writes a line for each row of
 * the table. `std::visit` picks the `read_value` or `value_text` overload by the member's type, so
 * a member of a new type needs both overloads and a place in the variant. Keys outside the table
 * are tried as settings of older files.
 */
#include "foundation/view_settings.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <concepts>
#include <cstddef>
#include <span>
#include <system_error>
#include <variant>

#include <fmt/core.h>

#include "foundation/ascii.h"
#include "foundation/atomic_file.h"
#include "foundation/files.h"
#include "foundation/text.h"
#include "foundation/user_dirs.h"

namespace quorvel {
namespace {

using StringList = std::vector<std::string>;

template <typename... Types>
using FieldOfType = std::variant<Types ViewSettings::*...>;

// Whether a key with nothing after its `=` empties the field or leaves it as it was; a lone
// `style=` keeps "default".
enum class EmptyValue { Taken, Ignored };

struct Setting {
    std::string_view key;
    FieldOfType<bool, int, float, std::string, StringList, ZoomScope> field;
    EmptyValue empty_value = EmptyValue::Taken;
};

/// In the order of the file.
constexpr auto kSettings = std::to_array<Setting>({
    {"line_spacing", &ViewSettings::line_spacing},
    {"margin_pct", &ViewSettings::margin_pct},
    {"margin_y", &ViewSettings::margin_y},
    {"measure_chars", &ViewSettings::measure_chars},
    {"image_width_pct", &ViewSettings::image_width_pct},
    {"justify", &ViewSettings::justify},
    {"footnotes", &ViewSettings::footnotes},
    {"zoom_scope", &ViewSettings::zoom_scope},
    {"context_zoom", &ViewSettings::context_zoom},
    {"help_zoom", &ViewSettings::help_zoom},
    {"bookmark_marks", &ViewSettings::bookmark_marks},
    {"heading_ticks", &ViewSettings::heading_ticks},
    {"hover_preview", &ViewSettings::hover_preview},
    {"history_rewinds", &ViewSettings::history_rewinds},
    {"auto_links", &ViewSettings::auto_links},
    {"speech_follow", &ViewSettings::speech_follow},
    {"speech_rate", &ViewSettings::speech_rate},
    {"speech_voice", &ViewSettings::speech_voice},
    {"speech_author_voices", &ViewSettings::speech_author_voices},
    {"auto_list_columns", &ViewSettings::auto_list_columns},
    {"auto_images", &ViewSettings::auto_images},
    {"auto_updates", &ViewSettings::auto_updates},
    {"reader_mode", &ViewSettings::reader_mode},
    {"paged", &ViewSettings::paged},
    {"page_columns", &ViewSettings::page_columns},
    {"style", &ViewSettings::style, EmptyValue::Ignored},
    {"style_colors", &ViewSettings::style_colors},
    {"style_fonts", &ViewSettings::style_fonts},
    {"search_engine", &ViewSettings::search_engine, EmptyValue::Ignored},
    {"search_on", &ViewSettings::search_on},
    {"search_off", &ViewSettings::search_off},
    {"languages", &ViewSettings::languages},
    {"ui_scale", &ViewSettings::ui_scale},
});

constexpr std::string_view kHeader = "# quorvel preferences (not document format)\n";
// Indexed by the value of `ZoomScope`, so the names must stay in the order of its enumerators.
constexpr std::array<std::string_view, 3> kZoomScopeNames = {"shared", "site", "tab"};

// Older files gave the margins and the text width in pixels; those become the nearest step on offer.
constexpr float kPixelsPerMarginPercent = 6.4f;
constexpr float kPixelsPerCharacter = 10.0f;

// A NaN comes through `std::clamp` unchanged, since it compares false with both ends;
// `ViewSettings::clamp` replaces it beforehand.
template <typename Number>
void clamp_into(Number& value, SettingRange<Number> range)
{
    value = std::clamp(value, range.min, range.max);
}

/// Reads the number that `text` starts with. One that `field` cannot hold is refused, not saturated.
template <typename Number>
requires std::same_as<Number, int> || std::same_as<Number, float>
bool read_value(std::string_view text, Number& field)
{
    // `std::from_chars` takes neither leading spaces nor a plus sign, so both are removed first;
    // "+-5" would then pass as -5 and is refused. Text after the number is ignored, so "5px" gives
    // 5.
    text = trimmed_left(text, kAsciiSpaces);
    if (consume_prefix(text, "+") && text.starts_with('-'))
        return false;
    return std::from_chars(text.data(), text.data() + text.size(), field).ec == std::errc{};
}

bool read_value(std::string_view text, bool& field)
{
    field = is_one_of(text, {"1", "true", "yes"});
    return true;
}

bool read_value(std::string_view text, std::string& field)
{
    field = text;
    return true;
}

bool read_value(std::string_view text, StringList& field)
{
    // Emptied first, so that a key given twice keeps its last list instead of joining both. Blank
    // items drop out: "a, ,b" gives two names.
    field.clear();
    for (std::string_view item : split(text, ',')) {
        if (!is_blank(item))
            field.emplace_back(trimmed(item));
    }
    return true;
}

bool read_value(std::string_view text, ZoomScope& field)
{
    field = parse_zoom_scope(text);
    return true;
}

// `steps` must ascend, as its last entry serves as the upper bound; of two steps equally near, the
// smaller wins.
int nearest_step(float value, std::span<const int> steps)
{
    // Far enough out, every step would seem equally distant.
    const float bounded = std::min(value, static_cast<float>(steps.back()));
    return std::ranges::min(steps, {},
                            [bounded](int step) { return std::abs(bounded - static_cast<float>(step)); });
}

/// Lays the lines of a file over the defaults.
class SettingsReader {
public:
    void read_line(std::string_view line)
    {
        if (line.starts_with('#') || line.starts_with(';'))
            return;
        if (const auto halves = split_once(line, '='))
            read_entry(*halves);
    }

    const ViewSettings& settings() const { return settings_; }

private:
    static std::string_view unpadded(std::string_view text)
    {
        return trimmed_left(trimmed_right(text, " \t\r"));
    }

    // A key of the table never reaches the old settings, even where its value cannot be read.
    void read_entry(TextHalves entry)
    {
        const std::string_view key = unpadded(entry.before);
        const std::string_view value = unpadded(entry.after);
        if (const auto setting = std::ranges::find(kSettings, key, &Setting::key); setting != kSettings.end())
            read_setting(*setting, value);
        else if (float pixels = 0; read_value(value, pixels))
            convert_old_setting(key, pixels);
    }

    void read_setting(const Setting& setting, std::string_view value)
    {
        if (value.empty() && setting.empty_value == EmptyValue::Ignored)
            return;
        // A value that cannot be read leaves the flags alone, so an old key may still supply the
        // setting. The flags make the new key win in either order: it overwrites an old one above
        // it and blocks one below.
        if (std::visit([&](auto field) { return read_value(value, settings_.*field); }, setting.field)) {
            has_margin_ |= setting.key == "margin_pct";
            has_measure_ |= setting.key == "measure_chars";
        }
    }

    // A `max_content_width` of 640 makes 64 characters, whose nearest step is 60; a `margin_x` of
    // 110 makes about 17.2 percent, whose nearest is 15. A width below one pixel becomes 0, the
    // full width.
    void convert_old_setting(std::string_view key, float pixels)
    {
        if (key == "margin_x" && !has_margin_)
            settings_.margin_pct =
                static_cast<float>(nearest_step(pixels / kPixelsPerMarginPercent, kMarginSteps));
        else if (key == "max_content_width" && !has_measure_)
            settings_.measure_chars =
                pixels < 1 ? 0 : nearest_step(pixels / kPixelsPerCharacter, kMeasureSteps);
    }

    ViewSettings settings_;
    bool has_margin_ = false;
    bool has_measure_ = false;
};

std::string value_text(bool value)
{
    return value ? "1" : "0";
}

std::string value_text(int value)
{
    return std::to_string(value);
}

// At most six significant digits, without trailing zeros: 1.3f is written as "1.3".
std::string value_text(float value)
{
    return fmt::format("{:g}", value);
}

std::string value_text(const std::string& value)
{
    // Names come from file names and from outside; a line feed in one must not start another setting.
    return replace_bytes(value, "\n", ' ');
}

// An empty list gives an empty value, which `read_value` turns back into an empty list.
std::string value_text(const StringList& items)
{
    std::string text;
    for (const std::string& item : items)
        text += (text.empty() ? "" : ",") + value_text(item);
    return text;
}

std::string value_text(ZoomScope scope)
{
    return std::string(zoom_scope_name(scope));
}

// Settings that equal their defaults are written too, so a saved file keeps its values when a
// default changes.
std::string settings_text(const ViewSettings& settings)
{
    std::string text(kHeader);
    for (const Setting& setting : kSettings) {
        const std::string value =
            std::visit([&](auto field) { return value_text(settings.*field); }, setting.field);
        text += concat({setting.key, "=", value, "\n"});
    }
    return text;
}

}  // namespace

std::string_view zoom_scope_name(ZoomScope scope)
{
    return kZoomScopeNames.at(static_cast<std::size_t>(scope));
}

// `Site` is not looked for, being the answer to everything that is neither "shared" nor "tab",
// empty text included.
ZoomScope parse_zoom_scope(std::string_view name)
{
    for (ZoomScope scope : {ZoomScope::Shared, ZoomScope::Tab}) {
        if (name == zoom_scope_name(scope))
            return scope;
    }
    return ZoomScope::Site;
}

void ViewSettings::clamp()
{
    // NaN has to go before the clamping, which would let it through. An infinite margin or line
    // spacing is clamped to an end of its range, but an infinite `ui_scale` goes back to its
    // default of 1.
    const ViewSettings defaults;
    for (auto field : {&ViewSettings::line_spacing, &ViewSettings::margin_pct, &ViewSettings::margin_y}) {
        if (std::isnan(this->*field))
            this->*field = defaults.*field;
    }
    if (!std::isfinite(ui_scale))
        ui_scale = defaults.ui_scale;

    clamp_into(line_spacing, kLineSpacingRange);
    clamp_into(margin_pct, kMarginPctRange);
    clamp_into(margin_y, kMarginYRange);
    clamp_into(image_width_pct, kImageWidthPctRange);
    clamp_into(speech_rate, kSpeechRateRange);
    clamp_into(page_columns, kPageColumnsRange);
    clamp_into(ui_scale, kUiScaleRange);
    clamp_into(context_zoom, kPanelZoomRange);
    clamp_into(help_zoom, kPanelZoomRange);
    // Zero stands outside the range as the full width: -5 becomes 0, while 10 rises to 20.
    if (measure_chars > 0)
        clamp_into(measure_chars, kMeasureCharsRange);
    else
        measure_chars = 0;
}

std::string view_settings_path()
{
    return user_path(DirKind::Config, "view.conf");
}

bool load_view_settings(ViewSettings& out)
{
    const FileContents file = read_file(view_settings_path());
    SettingsReader reader;
    for (std::string_view line : split_lines(file.bytes))
        reader.read_line(line);
    // Clamped once after the last line, since the reader stores numbers as they come.
    out = reader.settings();
    out.clamp();
    return file.status == ReadStatus::Ok;
}

bool save_view_settings(const ViewSettings& settings)
{
    if (no_save())
        return true;
    ViewSettings clamped = settings;
    clamped.clamp();
    const std::string path = view_settings_path();
    return !path.empty() && write_file_atomic(path, settings_text(clamped));
}

}  // namespace quorvel
