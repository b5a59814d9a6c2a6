/*
 * Shows the program's settings and turns clicks into commands. The widgets are drawn from the
 * frame's state, and a click goes to `frame.choose` as a command, with its argument as text where
 * one is needed. The plain on/off settings come from tables, while the UI scale and the search
 * engine have combos of their own. The languages field works on a record that the caller owns.
 * Closing the dialog is a command as well.
 */
#include "ui/panels/preferences_dialog.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>

#include <fmt/format.h>

#include "foundation/text.h"
#include "ui/core/panel_windows.h"
#include "ui/core/ui_state.h"
#include "ui/panels/panel_widgets.h"

namespace quorvel::chrome {
namespace {

using enum UiCommand;

// One checkbox row. `value` is a pointer to member, so the tables can be constant and are tied to
// the live state only while drawing; the settings are members that `UiState` has from
// `UiSettingsState`. Nothing checks that `toggle` flips the same setting that `value` shows, so
// the two must be kept in step by hand.
struct Switch {
    const char* label;
    std::string_view hint;
    bool UiSettingsState::*value;
    UiCommand toggle;
};

constexpr Switch kBrowsingSwitches[] = {
    {"Preview links on hover", "Split view: a link hovered on the left shows on the right",
     &UiState::link_previews, ToggleLinkPreviews},
    {"History clicks go back in the view",
     "A visit still in Back / Forward is stepped to, not visited anew (Shift: the other way)",
     &UiState::history_click_steps, ToggleHistoryClickMode},
    {"Make web addresses clickable", "http:// and https:// text in any document becomes a link",
     &UiState::autolink_web_addresses, MakeWebAddressesClickable},
    {"Show images of image addresses", "A picture under text that is the address of an image file",
     &UiState::image_address_pictures, ShowImagesOfImageAddresses},
    {"Reader mode by default", "Web pages without navigation, sidebars and footers (F9 per view)",
     &UiState::reader_by_default, ToggleReaderDefault},
    {"Paged reading by default", "Ebook style pages instead of scrolling (F8 per view)",
     &UiState::paged_by_default, TogglePagedDefault},
};

constexpr Switch kReadingSwitches[] = {
    {"Footnote overlay", "Notes of on-screen footnote marks at the pane bottom", &UiState::footnote_overlay,
     FootnoteOverlay},
    {"Mark bookmarks in the page", "Wash over bookmarked passages, a ribbon at reading positions",
     &UiState::bookmark_marks, BookmarksInThePage},
    {"Headings on the scrollbar", "A tick on the scrollbar track for each heading of the page",
     &UiState::heading_ticks, HeadingsOnTheScrollbar},
    {"Justify text", "Wrapped body lines fill the column", &UiState::justify, JustifyLines},
};

// Must not be empty, since `scale_combo` takes the minimum over it. The order here is the order in
// the list.
constexpr int kScalePercents[] = {75, 90, 100, 110, 125, 140, 160, 180, 200};

void switches(Frame& frame, const char* title, std::span<const Switch> rows)
{
    ImGui::SeparatorText(title);
    for (const Switch& row : rows) {
        // The command carries no value and just means "flip", so it may be sent only once for a
        // click.
        if (checkbox(row.label, frame.state.*row.value))
            frame.choose(row.toggle);
        dim_text(concat({"  ", row.hint}));
    }
}

void scale_combo(Frame& frame)
{
    // Rounding to whole percents first keeps a factor such as 1.1, which has no exact binary form,
    // from missing its entry.
    const long wanted = std::lround(frame.state.ui_scale * 100);
    // The scale in the state need not be one of the entries, so the nearest one is shown: 130
    // gives 125, which is 5 away, rather than 140, which is 10 away. On a tie such as 95 the
    // earlier entry, 90, wins.
    const int current =
        std::ranges::min(kScalePercents, {}, [wanted](int percent) { return std::abs(percent - wanted); });
    const ComboScope combo{ImGui::BeginCombo("UI scale", fmt::format("{}%", current).c_str())};
    if (!combo)
        return;
    for (const int percent : kScalePercents) {
        // The percentage is sent as a factor in text form: 110 becomes "1.100000".
        if (list_row(fmt::format("{}%", percent), percent == current))
            frame.choose(SetUiScale, fmt::format("{:f}", percent / 100.0));
    }
}

/// The chosen engine, or the first that is on when that one is not.
const UiSearchEngine* default_engine(const UiState& state)
{
    const UiSearchEngine* found = nullptr;
    for (const UiSearchEngine& engine : state.search_engines) {
        // The first enabled engine is taken as a fallback, and a later one replaces it only if it
        // is the chosen one. With A and C on and C chosen, the result goes from A to C; with a
        // chosen engine that is off it stays at A. The result is null when none is on, and
        // otherwise points into the state's list.
        if (engine.enabled && (!found || engine.id == state.search_engine_id))
            found = &engine;
    }
    return found;
}

void default_engine_combo(Frame& frame)
{
    const UiSearchEngine* current = default_engine(frame.state);
    // Shown when no engine is on, and tells an empty list from one whose engines are all off.
    const char* none = frame.state.search_engines.empty() ? "(none)" : "(first on)";
    // The temporary label lives until the end of this declaration, which is long enough for
    // `BeginCombo` to read it.
    const ComboScope combo{
        ImGui::BeginCombo("Default search engine", current ? literal_label(current->name).c_str() : none)};
    if (!combo)
        return;
    for (const UiSearchEngine& engine : frame.state.search_engines) {
        if (!engine.enabled)
            continue;
        // The id comes from the engine and not from its name, so two engines of the same name
        // remain separate rows.
        const IdScope id(engine.id);
        if (list_row(engine.name, &engine == current))
            frame.choose(SelectSearchEngine, engine.id);
        // Applies to the item drawn last, so it has to follow the row directly.
        if (&engine == current)
            ImGui::SetItemDefaultFocus();
    }
}

void search_section(Frame& frame)
{
    ImGui::SeparatorText("Search engines");
    // Holds for the next item only, so it must stay directly before the combo.
    ImGui::SetNextItemWidth(short_field_width(frame));
    default_engine_combo(frame);
    dim_text("Used by the search bar and by \"? query\" in the location bar (Ctrl+L).");
    if (const OpenScope<ImGui::TreePop> tree{ImGui::TreeNode("Engines in the search menu")})
        search_engine_checkboxes(frame);
    dim_text("  Engines that need an API key or refuse anonymous use start off");
}

void sections(Frame& frame, LanguagesField& languages)
{
    switches(frame, "Browsing", kBrowsingSwitches);
    switches(frame, "Reading", kReadingSwitches);

    ImGui::SeparatorText("Interface");
    ImGui::SetNextItemWidth(short_field_width(frame));
    scale_combo(frame);
    dim_text("32 px icons at the platform default; text scales too.");

    search_section(frame);

    ImGui::SeparatorText("Languages");
    languages_field(frame, languages, "prefs_languages");
    dim_text("Preferred languages for web pages, best first (Accept-Language). Reload a page to apply.");

    ImGui::SeparatorText("Accounts and APIs");
    wrapped_text("API keys are managed in a separate dialog, not in view.conf or a document.");
    if (button("Credentials…"))
        frame.choose(Credentials);
}

}  // namespace

void preferences_dialog(Frame& frame, LanguagesField& languages)
{
    if (!frame.state.show_preferences)
        return;
    centre_next_dialog(frame, {520, 560}, ImGuiCond_FirstUseEver);
    // Starts out true in every frame; the Close button clears it, and the dialog window is handed
    // it too.
    bool open = true;
    if (const WindowScope dialog = begin_panel_dialog(frame, "Preferences", open, theme::Tint::Lavender)) {
        sections(frame, languages);
        ImGui::Spacing();
        dim_text("Display preferences are saved to view.conf.");
        if (button("Close"))
            open = false;
    }
    // Stands outside the window's scope, so the request is passed on even if the contents were not
    // drawn. The early return above ensures that it is sent only while the dialog is showing.
    if (!open)
        frame.choose(Preferences);
}

}  // namespace quorvel::chrome
