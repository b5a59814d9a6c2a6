/*
 * Loads and installs document styles, and passes the fonts, text sizes and layout settings that go
 * with them to the app. A chosen, reloaded or pinned style goes through set_style, which loads it
 * first and calls install_style only on success. A preview calls install_style directly and parks
 * the real style in `saved_style`, so while that holds a value, `style` is merely what is on show.
 * Sizes and view settings can also be applied alone, without a change of style.
 */
#include "app/views/view_style.h"

#include <algorithm>
#include <iostream>

#include <fmt/format.h>

#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/shell/status_message.h"
#include "app/views/side_panels.h"
#include "app/views/text_zoom.h"
#include "app/views/view_places.h"
#include "app/views/view_slots.h"

namespace quorvel::app {
namespace {

/// What the person chose, whatever is being previewed.
StyleChoice current_style_choice(const StyleState& state)
{
    // While a menu item is previewed, `style` is the preview and the person's own choice sits in
    // `saved_style`.
    const DocStyle& style = state.saved_style ? *state.saved_style : state.style;
    return {style.name, style.colors_sheet, style.fonts_sheet};
}

// Works from `app.style.fonts`, so the new style must already be installed. When loading fails,
// the families are cleared in the style itself. A later install of the same sheet then sees a
// difference and tries its fonts again.
void reload_fonts(App& app)
{
    // Reads the style anew at each call: once the families are cleared, body_font_path may give
    // `font_env_path` instead.
    const auto load = [&] {
        return app.fonts.load(app.sdl_renderer, body_font_path(app), app.body_px, app.heading_px,
                              app.style.fonts);
    };
    if (!load()) {
        std::cerr << "Style fonts failed to load; using defaults\n";
        app.style.fonts = {};
        load();
    }
    refresh_zoom_fonts(app, true);
}

void install_style(App& app, DocStyle style)
{
    keep_views(app);
    // Both comparisons need the old style, so they come before the move.
    const bool new_fonts = style.fonts != app.style.fonts;
    const bool new_sizes =
        style.body_scale != app.style.body_scale || style.heading_scale != app.style.heading_scale;
    app.style = std::move(style);
    if (new_fonts)
        reload_fonts(app);
    // New fonts need this too, because they were loaded at the plain `body_px` and `heading_px`,
    // without the style's scales.
    if (new_fonts || new_sizes)
        apply_font_sizes(app);
    // Runs even when only colours differ, so that the views are laid out again. The settings
    // themselves have not changed, so nothing is stored.
    apply_view_settings(app, false);
}

/// A style that cannot be loaded is reported, and changes nothing.
bool set_style(App& app, const StyleChoice& choice)
{
    DocStyle style;
    if (std::string error; !load_style(choice, style, &error)) {
        flash_status(app, "Style: " + error);
        return false;
    }
    for (const std::string& warning : style.warnings)
        std::cerr << "style warning: " << warning << '\n';
    // Leaving the menu must not bring back the style from before this choice.
    app.saved_style.reset();
    install_style(app, std::move(style));
    return true;
}

// The result refers either to an entry of `state.styles` or to `name` itself, so it must not
// outlive them, and a temporary `name` is good only within the same expression.
const std::string& sheet_display_name(const StyleState& state, const std::string& name)
{
    const auto found = std::ranges::find(state.styles, name, &StyleEntry::name);
    return found == state.styles.end() ? name : found->display_name;
}

std::string style_message(const StyleState& state)
{
    const DocStyle& style = state.style;
    std::string message = "Style: " + style.display_name;
    if (!style.colors_sheet.empty())
        message += " · colours: " + sheet_display_name(state, style.colors_sheet);
    if (!style.fonts_sheet.empty())
        message += " · fonts: " + sheet_display_name(state, style.fonts_sheet);
    if (!style.warnings.empty())
        message += fmt::format(" ({} warning(s), see stderr)", style.warnings.size());
    return message;
}

/// Replaces one of the three names of the choice, and the setting that stores it.
void choose_sheet(App& app, std::string StyleChoice::*part, std::string& setting, std::string name)
{
    // Starting from the real choice rather than the preview keeps a hovered sheet out of the other
    // two names.
    StyleChoice choice = current_style_choice(app);
    choice.*part = name;
    if (!set_style(app, choice))
        return;
    // `setting` is a member of `app.view_settings`, so it must be assigned before those are
    // stored. After a failed load it keeps its old value.
    setting = std::move(name);
    persist_view_settings(app.view_settings);
    flash_status(app, style_message(app));
}

// Changes the one name that the command stands for and keeps the other two, so hovering over a
// colours item still shows the chosen base and fonts. Any other command gives the present choice
// back.
StyleChoice choice_of_item(const StyleState& state, UiCommand command, const std::string& name)
{
    StyleChoice choice = current_style_choice(state);
    if (command == UiCommand::ApplyStyle)
        choice.base = name;
    else if (command == UiCommand::ApplyStyleLayer1)
        choice.colors = name;
    else if (command == UiCommand::ApplyStyleLayer2)
        choice.fonts = name;
    return choice;
}

// Turns percentages into fractions and scales the pixel margins: an image width of 80 becomes 0.8,
// and at a scale of 1.5 the least margin is 12.
LayoutSettings layout_settings(const ViewSettings& view, float ui_scale)
{
    constexpr float kMinMargin = 8;
    return {
        .min_margin = kMinMargin * ui_scale,
        .margin_fraction = view.margin_pct / 100,
        .margin_y = view.margin_y * ui_scale,
        .line_spacing = view.line_spacing,
        .measure_chars = view.measure_chars,
        .image_fraction = static_cast<float>(view.image_width_pct) / 100,
        .justify = view.justify,
        .auto_links = view.auto_links,
        .auto_images = view.auto_images,
        .auto_list_columns = view.auto_list_columns,
        .ui_scale = ui_scale,
    };
}

}  // namespace

void apply_style(App& app, const std::string& name)
{
    choose_sheet(app, &StyleChoice::base, app.view_settings.style,
                 name.empty() ? std::string(kDefaultStyleName) : name);
}

// The sheet is first loaded by itself and thrown away, so that a bad name is reported before the
// combined style is touched. An empty name skips this check. Any group but `Colors` counts as
// fonts.
void apply_style_layer(App& app, StyleGroup layer, const std::string& name)
{
    DocStyle sheet;
    if (std::string error; !name.empty() && !load_style(std::string_view(name), sheet, &error))
        flash_status(app, "Style: " + error);
    else if (layer == StyleGroup::Colors)
        choose_sheet(app, &StyleChoice::colors, app.view_settings.style_colors, name);
    else
        choose_sheet(app, &StyleChoice::fonts, app.view_settings.style_fonts, name);
}

void reload_styles(App& app)
{
    app.styles = list_styles();
    // The sheets may have changed on disk, so a pinned style that failed before may be tried
    // again.
    app.failed_style.reset();
    if (set_style(app, current_style_choice(app)))
        flash_status(app, "Reloaded style sheets");
}

void preview_style(App& app, const std::optional<std::pair<UiCommand, std::string>>& hovered)
{
    std::optional<StyleChoice> choice;
    if (hovered)
        choice = choice_of_item(app, hovered->first, hovered->second);
    // The last hovered choice is remembered even if it did not load, so repeated calls for the
    // same item neither load nor install anything.
    if (choice == app.previewed_style)
        return;
    app.previewed_style = choice;

    if (DocStyle style; choice && load_style(*choice, style)) {
        // Only the first preview saves the real style; moving on to the next item must not save a
        // preview over it.
        if (!app.saved_style)
            app.saved_style = app.style;
        install_style(app, std::move(style));
    } else if (app.saved_style) {
        // Reached when nothing is hovered, and also when the hovered style cannot be loaded. The
        // exchange empties `saved_style`, which ends the preview.
        install_style(app, *std::exchange(app.saved_style, std::nullopt));
    }
}

// A pin only changes what is shown; the stored settings keep the person's own base, which returns
// on a page without a pin.
void sync_pinned_style(App& app)
{
    const ViewSettings& settings = app.view_settings;
    const StyleChoice wanted{style_for_url(app.style_pins, path_of(app, focused_pane(app)), settings.style),
                             settings.style_colors, settings.style_fonts};
    // Remembering the failed choice keeps repeated calls from loading and reporting it again and
    // again.
    if (wanted == current_style_choice(app) || wanted == app.failed_style)
        return;
    if (DocStyle base; load_style(std::string_view(wanted.base), base)) {
        // Forgetting the hovered item lets the next preview_style call show it again over the new
        // style.
        app.previewed_style.reset();
        set_style(app, wanted);
    }
    // Covers both failures: a base that did not load, which is passed over silently, and a layer
    // that set_style has reported.
    app.failed_style = wanted == current_style_choice(app) ? std::nullopt : std::optional(wanted);
}

// An explicit `font_path` wins. `font_env_path` counts only when there is none and the style names
// no body family; with a family, the empty `font_path` is the result.
std::string body_font_path(const App& app)
{
    return app.font_path.empty() && app.style.fonts.body.empty() ? app.font_env_path : app.font_path;
}

void zoom_by(App& app, int steps)
{
    if (steps == 0)
        return;
    // The places must be noted while the views still have their old sizes.
    for (int view : live_views(app))
        keep_view_through_change(app, app.panes[view]);
    const ZoomSizes sizes = zoomed_sizes(app, steps);
    app.body_px = sizes.body_px;
    app.heading_px = sizes.heading_px;
    apply_font_sizes(app);
    app.relayout = true;
}

void apply_font_sizes(App& app)
{
    set_styled_sizes(app.fonts, {app.body_px, app.heading_px}, app.style);
    refresh_zoom_fonts(app, false);
    invalidate_side_layouts(app);
}

void apply_view_settings(App& app, bool save)
{
    keep_views(app);
    // Clamping comes first, so that neither the layout engine nor the stored file gets a value out
    // of range.
    app.view_settings.clamp();
    app.layout.settings = layout_settings(app.view_settings, app.ui_scale);
    // Done for panes off screen as well, since hints from the old settings would be wrong when
    // they are shown.
    for (Pane& pane : app.panes)
        pane.height_hints.clear();
    app.relayout = true;
    invalidate_side_layouts(app);
    if (save)
        persist_view_settings(app.view_settings);
}

// A failure is only reported; the settings stay in force in memory.
void persist_view_settings(const ViewSettings& settings)
{
    if (!save_view_settings(settings))
        std::cerr << "Could not persist view settings to " << view_settings_path() << '\n';
}

}  // namespace quorvel::app
