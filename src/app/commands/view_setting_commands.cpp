/*
 * Carries out the menu and key commands that change how pages look or behave. A command enters
 * through run_view_setting_command, which either handles it in its own switch or hands it to
 * flip_switch, which looks it up in a table of on/off settings. The handlers write straight into
 * app.view_settings, then either save it or apply it with a new layout, and most finish with a
 * status line. Settings that are defaults for every view take a longer path, because panes that
 * made their own choice must be left as they are.
 */
#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include <fmt/format.h>

#include "app/commands/command_families.h"
#include "app/commands/command_steps.h"
#include "app/reading/sheet_view.h"
#include "app/shell/app.h"
#include "app/shell/platform_hooks.h"
#include "app/shell/status_message.h"
#include "app/views/side_panels.h"
#include "app/views/text_zoom.h"
#include "app/views/view_modes.h"
#include "app/views/view_places.h"
#include "app/views/view_slots.h"
#include "app/views/view_style.h"
#include "foundation/numbers.h"

namespace quorvel::app {
namespace {

/// What a setting needs besides being saved.
enum class Effect { ReadWhenUsed, NewLayout };

/// A setting that a command switches on and off, and what the status line says of each.
struct Switch {
    // Also the lookup key: flip_switch takes the first row whose command matches, so a second row
    // for the same command would not be reached.
    UiCommand command;
    // A pointer to member, so that the constant table can name a field while flip_switch applies
    // it to the live settings in app.
    bool ViewSettings::*setting;
    // Chooses between a plain save and apply_view_settings, so a setting that changes the shape of
    // laid-out text needs NewLayout here.
    Effect effect;
    std::string_view on;
    std::string_view off;
};

// A row is all that a new plain switch needs, since run_view_setting_command sends every command
// without a case of its own here. A command that has a case there does not reach this table.
constexpr auto kSwitches = std::to_array<Switch>({
    {UiCommand::AutomaticListColumns, &ViewSettings::auto_list_columns, Effect::NewLayout,
     "Automatic list columns enabled", "Automatic list columns disabled"},
    {UiCommand::MakeWebAddressesClickable, &ViewSettings::auto_links, Effect::NewLayout,
     "Web addresses in text are links", "Web addresses in text are plain text"},
    {UiCommand::ShowImagesOfImageAddresses, &ViewSettings::auto_images, Effect::NewLayout,
     "Image addresses in text show the image", "Image addresses in text show only the address"},
    {UiCommand::FootnoteOverlay, &ViewSettings::footnotes, Effect::ReadWhenUsed, "Footnote overlay on",
     "Footnote overlay off"},
    {UiCommand::BookmarksInThePage, &ViewSettings::bookmark_marks, Effect::ReadWhenUsed,
     "Bookmarks marked in the page", "Bookmarks not marked in the page"},
    {UiCommand::HeadingsOnTheScrollbar, &ViewSettings::heading_ticks, Effect::ReadWhenUsed,
     "Headings marked on the scrollbar", "Headings not marked on the scrollbar"},
    {UiCommand::ToggleLinkPreviews, &ViewSettings::hover_preview, Effect::ReadWhenUsed,
     "Link previews on hover on", "Link previews on hover off"},
    {UiCommand::ToggleHistoryClickMode, &ViewSettings::history_rewinds, Effect::ReadWhenUsed,
     "History clicks go back to the visit", "History clicks open the page as a new visit"},
});

/// False when the command is none of the switches.
bool flip_switch(App& app, UiCommand command)
{
    const auto found = std::ranges::find(kSwitches, command, &Switch::command);
    if (found == kSwitches.end())
        return false;
    // The flipped value is kept because it picks the message below, after the setting has been
    // saved or applied.
    const bool on = flip(app.view_settings.*found->setting);
    if (found->effect == Effect::NewLayout)
        apply_view_settings(app, true);
    else
        save_view_settings(app.view_settings);
    flash_status(app, on ? found->on : found->off);
    return true;
}

// Any name other than the three known ones, the empty one included, leaves the choice to
// zoom_key_target, so a command without an argument acts on the same target as the zoom keys.
ZoomTarget named_zoom_target(const App& app, std::string_view name)
{
    if (name == "context")
        return ZoomTarget::Context;
    if (name == "help")
        return ZoomTarget::Help;
    return name == "view" ? ZoomTarget::View : zoom_key_target(app);
}

/// No steps go back to the base size.
void zoom(App& app, std::string_view target_name, int steps)
{
    const ZoomTarget target = named_zoom_target(app, target_name);
    Pane& pane = focused_pane(app);
    // Only a sheet that is already laid out is zoomed about a point. All other targets, and a view
    // whose sheet is not laid out, take the general path below.
    if (target == ZoomTarget::View && pane.sheet.laid_out) {
        // The middle of the pane is the fixed point, as a command has no pointer position to zoom
        // about. A pane at x 100 that is 800 wide gives 500.
        const int centre_x = pane.view_x + pane.view_w / 2;
        const int centre_y = pane.view_y + pane.view_h / 2;
        sheet_zoom(app, pane, steps, static_cast<float>(centre_x), static_cast<float>(centre_y));
    } else if (steps == 0) {
        // Zero has to be told apart here: on this path going back to the base size is a call of
        // its own, while sheet_zoom takes the zero as it is.
        reset_zoom(app, target, kNoView);
    } else {
        zoom_in_target(app, target, kNoView, steps);
    }
}

ZoomScope named_zoom_scope(std::string_view name)
{
    const ZoomScope scope = parse_zoom_scope(name);
    // Turning the parsed scope back into its name shows whether the text was really recognised.
    // Where the two names differ, the scope falls to Shared instead of whatever parse_zoom_scope
    // answered.
    return zoom_scope_name(scope) == name ? scope : ZoomScope::Shared;
}

// The name is used only for the message; the factor is what the settings keep.
void set_line_spacing(App& app, float factor, std::string_view name)
{
    app.view_settings.line_spacing = factor;
    apply_view_settings(app, true);
    flash_status(app, fmt::format("Line spacing: {}", name));
}

/// Stores a number, if there is one. Afterwards the setting holds it as far as its range allows.
template <typename Number>
bool store(App& app, Number& setting, std::optional<Number> number)
{
    // Text that gave no number changes nothing, and the false answer also keeps the callers from
    // announcing a value.
    if (!number)
        return false;
    // The number goes in as it was parsed. Callers build their message from the setting after this
    // call, not from the argument, so that it shows the value that was kept.
    setting = *number;
    apply_view_settings(app, true);
    return true;
}

void set_text_width(App& app, std::string_view argument)
{
    // A reference, not a copy: store changes the setting through it, and the message then reads
    // the new value. An argument of 72 kept as it is gives "Text width: 72 characters", and a kept
    // 0 gives "Text width: full".
    int& width = app.view_settings.measure_chars;
    if (store(app, width, parse_int(argument)))
        flash_status(app, width > 0 ? fmt::format("Text width: {} characters", width) : "Text width: full");
}

void toggle_justification(App& app)
{
    const bool on = flip(app.view_settings.justify);
    apply_view_settings(app, true);
    // A width of 0 means the full width, so the message suggests a narrower column. With any other
    // width, or when justification goes off, the short message is enough.
    if (on && app.view_settings.measure_chars == 0)
        flash_status(app, "Justify on — Layout→Text width 72 for book-like width");
    else
        flash_status(app, on ? "Justify on" : "Justify off");
}

void toggle_auto_updates(App& app)
{
    const bool on = flip(app.view_settings.auto_updates);
    save_view_settings(app.view_settings);
    // The platform is told as well as the settings, since the saved value alone would not reach it
    // during this run.
    platform_auto_updates(on);
    flash_status(app, on ? "Automatic update checks on" : "Automatic update checks off");
}

/// Flips a setting that holds for every view that has made no choice of its own, and answers its new value.
bool flip_default(App& app, bool& setting, std::optional<bool> Pane::*own_choice)
{
    // Comes before the flip, while the views still follow the old default.
    keep_views_afresh(app);
    flip(setting);
    save_view_settings(app.view_settings);
    for (Pane& pane : app.panes)
        if (!(pane.*own_choice).has_value())
            pane.height_hints.clear();
    app.relayout = true;
    return setting;
}

void toggle_reader_default(App& app)
{
    const bool on = flip_default(app, app.view_settings.reader_mode, &Pane::reader);
    // Reader mode can change what the outline should list, so an open outline is refreshed after
    // the flip. A closed one is left alone.
    if (app.tool(WindowKind::Outline).open)
        refresh_outline(app);
    flash_status(app, on ? "Reader mode is the default" : "Whole pages are the default");
}

void toggle_paged_default(App& app)
{
    const bool on = flip_default(app, app.view_settings.paged, &Pane::paged);
    flash_status(app, on ? "Paged reading is the default" : "Scrolling is the default");
}

void set_page_columns(App& app, std::string_view argument)
{
    const auto columns = parse_int(argument);
    if (!columns)
        return;
    // As with the other defaults, the views are kept before the setting changes.
    keep_views(app);
    // Clamped here because this path saves without going through apply_view_settings. A number
    // outside kPageColumnsRange becomes the nearer end of it.
    app.view_settings.page_columns = std::clamp(*columns, kPageColumnsRange.min, kPageColumnsRange.max);
    save_view_settings(app.view_settings);
    app.relayout = true;
}

}  // namespace

// The answer tells whether the command belongs to this family, not whether anything changed:
// SetMargins with text that is no number changes nothing and still answers true.
bool run_view_setting_command(App& app, UiCommand command, const std::string& argument)
{
    using enum UiCommand;
    ViewSettings& settings = app.view_settings;
    switch (command) {
    case ZoomIn: zoom(app, argument, 1); break;
    case ZoomOut: zoom(app, argument, -1); break;
    case ResetZoom: zoom(app, argument, 0); break;
    case SetZoomScope: set_zoom_scope(app, named_zoom_scope(argument)); break;
    case LineSpacingTight: set_line_spacing(app, 1.1f, "tight"); break;
    case LineSpacingNormal: set_line_spacing(app, 1.3f, "normal"); break;
    case LineSpacingRelaxed: set_line_spacing(app, 1.55f, "relaxed"); break;
    case LineSpacingLoose: set_line_spacing(app, 1.8f, "loose"); break;
    case SetImageWidth:
        if (store(app, settings.image_width_pct, parse_int(argument)))
            flash_status(app, fmt::format("Image width: {}%", settings.image_width_pct));
        break;
    case SetMargins:
        if (store(app, settings.margin_pct, parse_float(argument)))
            flash_status(app, fmt::format("Margins: {:g}%", settings.margin_pct));
        break;
    case SetTextWidth: set_text_width(app, argument); break;
    case SetPageColumns: set_page_columns(app, argument); break;
    case FocusCurrentSection: toggle_section_focus_mode(app); break;
    case JustifyLines: toggle_justification(app); break;
    case PlatformCheckForUpdate: platform_check_for_update(); break;
    case ToggleAutoUpdates: toggle_auto_updates(app); break;
    case ToggleReaderDefault: toggle_reader_default(app); break;
    case TogglePagedDefault: toggle_paged_default(app); break;
    // Must stay the last resort, as flip_switch answers false for a command it does not know, and
    // that false is what lets the caller see that the command was not taken.
    default: return flip_switch(app, command);
    }
    return true;
}

}  // namespace quorvel::app
