/*
 * Fills the parts of the chrome's state that mirror plain switches: which windows are shown, how
 * the tiles are arranged, and the view settings. fill_window_state writes its flags directly, uses
 * a table for the tool windows, and ends by sorting the panels of the float stack into the hidden
 * and left-edge sets. fill_settings_state depends on nothing but the ViewSettings it is given.
 */
#include <utility>

#include "app/chrome_state/state_areas.h"
#include "app/views/view_slots.h"
#include "app/windows/dock_layout.h"
#include "app/windows/window_hit_test.h"
#include "app/windows/window_stack.h"
#include "foundation/text.h"

namespace quorvel::app {
namespace {

// Pairs a tool window with the member that reports it as open. The loop in fill_window_state
// writes through these member pointers, so a further flag of this sort needs just a row here.
constexpr std::pair<WindowKind, bool UiWindowState::*> kShownFlags[] = {
    {WindowKind::Outline, &UiWindowState::show_outline},
    {WindowKind::Backlinks, &UiWindowState::show_backlinks},
    {WindowKind::Sitemap, &UiWindowState::show_site_map},
    {WindowKind::Page, &UiWindowState::show_page_navigation},
    {WindowKind::History, &UiWindowState::show_history_panel},
    {WindowKind::Downloads, &UiWindowState::show_downloads_panel},
    {WindowKind::Revisions, &UiWindowState::show_revisions_panel},
    {WindowKind::Media, &UiWindowState::show_media_panel},
    {WindowKind::Speech, &UiWindowState::show_speech_panel},
    {WindowKind::HoverHelp, &UiWindowState::show_help_panel},
    {WindowKind::Help, &UiWindowState::show_keyboard_reference},
};

void fill_panel_sets(App& app, UiWindowState& state)
{
    for (const FloatWindow* window : float_stack(app, true)) {
        if (window->kind == WindowKind::Document)
            continue;
        const UiPanelLayer layer = float_ui_layer(app, *window);
        // Rolling up counts as hiding only for a panel docked at an edge. A shaded window that
        // floats or fills is not put in hidden_panels for that reason, though dock_hidden is asked
        // about it all the same.
        const bool rolled_up = window->shaded && window->dock != Dock::Floating && window->dock != Dock::Fill;
        if (rolled_up || dock_hidden(app, window->dock))
            state.hidden_panels.insert(layer);
        // The two sets are independent, so a rolled-up panel on the left is in both.
        if (window->dock == Dock::Left)
            state.left_edge_panels.insert(layer);
    }
}

}  // namespace

void fill_window_state(App& app, UiWindowState& state)
{
    state.content_only = app.chrome_hidden;
    // Full-screen media hides the chrome too, without turning content_only on.
    state.chrome_hidden = app.chrome_hidden || app.media_fullscreen;
    state.virtual_keyboard = app.virtual_keyboard;
    state.can_move_window_to_tab = !app.soft_windows.empty();

    state.split = app.split;
    state.stacked = app.tile_axis == TileAxis::Rows;
    state.trail_tiles = app.split && app.tile_mode == TileMode::Trail;
    state.compare_tiles = app.tile_compare;
    state.can_compare_tiles = !shared_doc(app) && app.panes[kMainView].buffer != app.panes[kSplitView].buffer;
    state.structure_highlight = app.structure_highlight;

    for (const auto& [kind, shown] : kShownFlags)
        state.*shown = app.tool(kind).open;
    state.show_preferences = app.show_preferences;
    state.show_credentials = app.show_credentials;
    state.show_download_prompt = app.download_prompt;
    state.download_prompt_address = app.download_prompt_address;
    fill_panel_sets(app, state);
}

void fill_settings_state(const ViewSettings& settings, UiSettingsState& state)
{
    // The whole struct is replaced, so a member not named here falls back to its default. The
    // names must keep the order in which UiSettingsState declares them. Languages such as en and
    // de are joined into the one string "en, de".
    state = {
        .line_spacing = settings.line_spacing,
        .margins = settings.margin_pct,
        .text_width = settings.measure_chars,
        .image_width = settings.image_width_pct,
        .page_columns = settings.page_columns,
        .ui_scale = settings.ui_scale,
        .zoom_scope = settings.zoom_scope,
        .preferred_languages = join(settings.languages, ", "),
        .justify = settings.justify,
        .footnote_overlay = settings.footnotes,
        .bookmark_marks = settings.bookmark_marks,
        .heading_ticks = settings.heading_ticks,
        .list_columns = settings.auto_list_columns,
        .link_previews = settings.hover_preview,
        .history_click_steps = settings.history_rewinds,
        .autolink_web_addresses = settings.auto_links,
        .image_address_pictures = settings.auto_images,
        .reader_by_default = settings.reader_mode,
        .paged_by_default = settings.paged,
        .auto_updates = settings.auto_updates,
    };
}

}  // namespace quorvel::app
