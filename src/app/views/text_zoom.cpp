/*
 * Turns zoom steps into pixel sizes and picks the fonts that views and panels are laid out with. A
 * step is an offset from the shared body size; it is kept by tab, site or panel, while the shared
 * scope moves the base sizes themselves and leaves views at zero steps. A change reads the
 * target's steps, clamps them through the sizes they give, stores them where the scope says and
 * reports the result. Font sets for other sizes are loaded on first use and kept by size, before
 * the document style scales them.
 */
#include "app/views/text_zoom.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "app/shell/app.h"
#include "app/shell/status_message.h"
#include "app/views/side_panels.h"
#include "app/views/view_places.h"
#include "app/views/view_slots.h"
#include "app/views/view_style.h"
#include "foundation/text.h"
#include "store/site_zoom_file.h"

namespace quorvel::app {
namespace {

constexpr SettingRange<int> kBodyPx{10, 48};
constexpr SettingRange<int> kHeadingPx{14, 64};
constexpr std::string_view kLocalSite = "local";

Pane& zoomed_pane(App& app, int view)
{
    return is_view_slot(view) ? app.panes[view] : focused_pane(app);
}

// Counts steps back from the clamped size, so that they don't pile up past the range. With a body
// of 17, 30 steps and 5 more ask for 52, get 48 and so return 31; one step back then shows at
// once.
int stepped(const FontsState& fonts, int steps, int delta)
{
    return zoomed_sizes(fonts, steps + delta).body_px - fonts.body_px;
}

/// Makes a change, and keeps the reading place in the views whose text size it changes.
template <typename Change>
void rezoom_views(App& app, Change change)
{
    const auto size_in = [&](int view) { return zoomed_sizes(app, view_zoom(app, app.panes[view])); };
    const std::vector<int> views = live_views(app);
    std::array<ZoomSizes, kViewCount> before;
    for (int view : views)
        before[view] = size_in(view);
    change();
    for (int view : views) {
        // Sizes are compared, not steps, so a view that ends at the same size under another scope
        // or at a limit is left alone.
        if (size_in(view) != before[view]) {
            keep_view_through_change(app, app.panes[view]);
            app.relayout = true;
        }
    }
}

void set_panel_zoom(App& app, ZoomTarget target, int steps)
{
    (target == ZoomTarget::Context ? app.view_settings.context_zoom : app.view_settings.help_zoom) = steps;
    invalidate_side_layouts(app);
    persist_view_settings(app.view_settings);
}

// The shared scope must not get here, as its steps would be stored under a site. Tab steps live in
// the buffer, so two views of one buffer zoom together.
void set_view_zoom(App& app, const Pane& pane, int steps)
{
    if (app.view_settings.zoom_scope == ZoomScope::Tab) {
        if (DocBuffer* buffer = find_buf(app, pane.buffer))
            buffer->zoom_steps = steps;
        return;
    }
    // Zero is kept as no entry, which view_zoom reads as zero again.
    if (steps == 0)
        app.site_zooms.erase(zoom_site_key(app, pane));
    else
        app.site_zooms[zoom_site_key(app, pane)] = steps;
    write_site_zooms(app.site_zooms);
}

bool load_zoomed(App& app, FontSet& fonts, ZoomSizes sizes, const FontFamilies& families)
{
    return fonts.load(app.sdl_renderer, body_font_path(app), sizes.body_px, sizes.heading_px, families);
}

}  // namespace

std::string zoom_site_key(App& app, const Pane& pane)
{
    const DocBuffer* buffer = find_buf(app, pane.buffer);
    const std::vector<std::string> keys = buffer ? style_pin_keys(buffer->path) : std::vector<std::string>{};
    return keys.empty() ? std::string(kLocalSite) : keys.front();
}

int view_zoom(App& app, const Pane& pane)
{
    if (app.view_settings.zoom_scope == ZoomScope::Site) {
        const auto found = app.site_zooms.find(zoom_site_key(app, pane));
        return found == app.site_zooms.end() ? 0 : found->second;
    }
    const DocBuffer* buffer = find_buf(app, pane.buffer);
    return buffer && app.view_settings.zoom_scope == ZoomScope::Tab ? buffer->zoom_steps : 0;
}

int panel_zoom(const App& app, ZoomTarget target)
{
    if (target == ZoomTarget::View)
        return 0;
    return target == ZoomTarget::Context ? app.view_settings.context_zoom : app.view_settings.help_zoom;
}

int target_zoom(App& app, ZoomTarget target, int view)
{
    return target == ZoomTarget::View ? view_zoom(app, zoomed_pane(app, view)) : panel_zoom(app, target);
}

// A panel takes the zoom keys only while it is open as well as focused; help and hover help share
// one zoom.
ZoomTarget zoom_key_target(const App& app)
{
    if (app.key_focus == KeyFocus::Context && app.tool(WindowKind::Context).open)
        return ZoomTarget::Context;
    const WindowKind kind = app.key_focus_kind;
    const bool help = kind == WindowKind::Help || kind == WindowKind::HoverHelp;
    return app.key_focus == KeyFocus::OtherTool && help && app.tool(kind).open ? ZoomTarget::Help
                                                                               : ZoomTarget::View;
}

// The percentage is that of the clamped size before the style's scale: 20 px against a default of
// 17 gives 118.
int zoom_percent_of(App& app, ZoomTarget target, int view)
{
    if (app.default_body_px <= 0)
        return 100;
    const int body_px = zoomed_sizes(app, target_zoom(app, target, view)).body_px;
    return static_cast<int>(std::lround(body_px * 100.0 / app.default_body_px));
}

std::string zoom_owner_label(App& app, ZoomTarget target, int view)
{
    if (target != ZoomTarget::View)
        return target == ZoomTarget::Context ? "Context panel" : "Help";
    if (app.view_settings.zoom_scope != ZoomScope::Site)
        return app.view_settings.zoom_scope == ZoomScope::Tab ? "this tab" : "all pages";
    const std::string key = zoom_site_key(app, zoomed_pane(app, view));
    // The key for local files has no colon, so it fails to split and gets the fixed label.
    const std::optional<TextHalves> kind_and_name = split_once(key, ':');
    return kind_and_name ? std::string(kind_and_name->after) : "local files";
}

void show_zoom(App& app, ZoomTarget target, int view)
{
    flash_status(app, fmt::format("Zoom {} % · {}", zoom_percent_of(app, target, view),
                                  zoom_owner_label(app, target, view)));
}

void zoom_in_target(App& app, ZoomTarget target, int view, int delta)
{
    if (delta == 0)
        return;
    const int old_steps = target_zoom(app, target, view);
    const int steps = stepped(app, old_steps, delta);
    if (target == ZoomTarget::View && app.view_settings.zoom_scope == ZoomScope::Shared)
        zoom_by(app, delta);
    else if (steps == old_steps)
        return;
    else if (target == ZoomTarget::View)
        rezoom_views(app, [&] { set_view_zoom(app, zoomed_pane(app, view), steps); });
    else
        set_panel_zoom(app, target, steps);
    show_zoom(app, target, view);
}

// Steps of the target's own go first, and only a view without them resets the shared size. With a
// body of 20, a default of 17 and 4 tab steps, one reset leads to 20 and the next asks for 17.
void reset_zoom(App& app, ZoomTarget target, int view)
{
    if (const int steps = target_zoom(app, target, view); steps != 0)
        zoom_in_target(app, target, view, -steps);
    else if (target == ZoomTarget::View)
        zoom_by(app, app.default_body_px - app.body_px);
    show_zoom(app, target, view);
}

void set_zoom_scope(App& app, ZoomScope scope)
{
    if (scope == app.view_settings.zoom_scope)
        return;
    // Steps stored under the old scope stay there and apply again when it is chosen again.
    rezoom_views(app, [&] { app.view_settings.zoom_scope = scope; });
    persist_view_settings(app.view_settings);
    show_zoom(app, ZoomTarget::View, app.focus);
}

void load_site_zooms(App& app)
{
    app.site_zooms = read_site_zooms();
}

// Headings move two pixels a step: 17 and 26 become 20 and 32 at 3 steps. Each size stops at its
// own limit, so from there headings stay at 64 after 19 steps while the body grows until 31.
ZoomSizes zoomed_sizes(const FontsState& fonts, int steps)
{
    // Bounds steps of any origin before the sums below, which could otherwise overflow.
    steps = std::clamp(steps, -kBodyPx.max, kBodyPx.max);
    return {std::clamp(fonts.body_px + steps, kBodyPx.min, kBodyPx.max),
            std::clamp(fonts.heading_px + 2 * steps, kHeadingPx.min, kHeadingPx.max)};
}

void set_styled_sizes(FontSet& fonts, ZoomSizes sizes, const DocStyle& style)
{
    constexpr int kMinBodyPx = 8;
    const auto times = [](int px, float scale) {
        return static_cast<int>(std::lround(static_cast<float>(px) * scale));
    };
    const int body = std::max(kMinBodyPx, times(sizes.body_px, style.body_scale));
    // A heading scale applies to the body size already scaled; without one, the heading's own size
    // takes the body scale.
    fonts.set_sizes(body, style.heading_scale > 0 ? times(body, style.heading_scale)
                                                  : times(sizes.heading_px, style.body_scale));
}

FontSet& zoom_fonts(App& app, int steps)
{
    const ZoomSizes sizes = zoomed_sizes(app, steps);
    if (steps == 0 || sizes == ZoomSizes{app.body_px, app.heading_px})
        return app.fonts;
    if (const auto found = app.zoomed_fonts.find(sizes); found != app.zoomed_fonts.end())
        return *found->second;
    auto fonts = std::make_unique<FontSet>();
    // A failed load is not kept, so the next call tries again, and meanwhile the text has the
    // shared size.
    if (!load_zoomed(app, *fonts, sizes, app.style.fonts))
        return app.fonts;
    set_styled_sizes(*fonts, sizes, app.style);
    return *(app.zoomed_fonts[sizes] = std::move(fonts));
}

FontSet& view_fonts(App& app, const Pane& pane)
{
    return zoom_fonts(app, view_zoom(app, pane));
}

FontSet& panel_fonts(App& app, ZoomTarget target)
{
    return zoom_fonts(app, panel_zoom(app, target));
}

// Reloads the sets in place, so references handed out by zoom_fonts stay valid.
void refresh_zoom_fonts(App& app, bool reload)
{
    for (auto& [sizes, fonts] : app.zoomed_fonts) {
        // If the style's families fail to load, the set is loaded again with none named.
        if (reload && !load_zoomed(app, *fonts, sizes, app.style.fonts))
            load_zoomed(app, *fonts, sizes, {});
        set_styled_sizes(*fonts, sizes, app.style);
    }
}

FontScope::FontScope(App& app, FontSet& fonts) : app_(app)
{
    app_.layout.set_fonts(fonts);
}

// Puts back the shared fonts, not those set before, so a scope nested in another ends the outer
// one's effect too.
FontScope::~FontScope()
{
    app_.layout.set_fonts(app_.fonts);
}

}  // namespace quorvel::app
