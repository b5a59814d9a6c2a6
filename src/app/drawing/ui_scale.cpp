/*
 * Carries a change of interface scale through window geometry, fonts, view settings and the ImGui
 * layer, and holds two small helpers for the chrome and the page background. A change is requested
 * by setting a pending flag, which apply_ui_scale takes and clears, so further calls do nothing
 * until it is set again. Stored pixel sizes are multiplied by the ratio of new to old scale, so
 * each must be rescaled exactly once per change.
 */
#include "app/drawing/ui_scale.h"

#include <cmath>
#include <iostream>
#include <utility>

#include <SDL3/SDL_render.h>

#include "app/shell/app.h"
#include "app/shell/status_message.h"
#include "app/views/view_places.h"
#include "app/views/view_style.h"
#include "ui/core/chrome_metrics.h"
#include "ui/core/theme_drawing.h"
#include "ui/ui.h"

namespace quorvel::app {
namespace {

constexpr float kSmallestChange = 0.001F;

Rect scaled_rect(const Rect& rect, float ratio)
{
    return {scaled(rect.x, ratio), scaled(rect.y, ratio), scaled(rect.w, ratio), scaled(rect.h, ratio)};
}

void rescale_windows(WindowsState& windows, float ratio)
{
    for (FloatWindow& window : windows.tool_windows) {
        window.geom = scaled_rect(window.geom, ratio);
        window.free_geom = scaled_rect(window.free_geom, ratio);
    }
    for (int& size : windows.dock_sizes)
        size = scaled(size, ratio);
}

void rescale_fonts(FontsState& fonts, float ratio)
{
    for (int* size : {&fonts.body_px, &fonts.heading_px, &fonts.default_body_px})
        *size = scaled(*size, ratio);
    // These sizes are set outright rather than multiplied, so rounding does not build up in them
    // over repeated changes.
    fonts.ui_font.set_size(kUiFontPx);
    fonts.ui_bold_font.set_size(kUiFontPx);
    fonts.ui_small_font.set_size(kUiSmallFontPx);
    fonts.ui_small_bold_font.set_size(kUiSmallFontPx);
}

// Reads app.ui_scale, so the new scale must be stored first. A failed start is only reported, and
// the caller carries on.
void restart_chrome(App& app)
{
    app.ui->shutdown();
    if (!app.ui->init(app.window, app.sdl_renderer, app.ui_scale))
        std::cerr << "Warning: ImGui UI failed to reinitialize after scale change\n";
}

void persist_ui_scale(const ViewSettings& settings)
{
    if (!save_view_settings(settings))
        std::cerr << "Could not persist UI scale to " << view_settings_path() << '\n';
}

}  // namespace

void apply_ui_scale(App& app)
{
    if (!std::exchange(app.ui_scale_pending, false))
        return;
    app.view_settings.clamp();
    persist_ui_scale(app.view_settings);
    const float scale = app.view_settings.ui_scale * app.display_scale;
    // app.ui_scale holds the setting times the display scale: going from 2 to a setting of 1.5 on
    // a display scale of 2 gives 3, a ratio of 1.5. The setting is already saved by now, even if
    // nothing needs resizing.
    const float ratio = scale / app.ui_scale;
    if (std::abs(ratio - 1) < kSmallestChange)
        return;

    keep_views(app);
    app.ui_scale = scale;
    set_chrome_scale(scale);
    rescale_windows(app, ratio);
    rescale_fonts(app, ratio);
    apply_font_sizes(app);
    apply_view_settings(app, false);
    restart_chrome(app);
    flash_status(app, "UI scale updated");
}

void toggle_chrome(App& app)
{
    app.chrome_hidden = !app.chrome_hidden;
    flash_status(app, app.chrome_hidden ? "Menus and toolbars hidden — F11 shows them"
                                        : "Menus and toolbars shown");
}

void fill_doc_paper(App& app, const SDL_Rect& rect)
{
    // Without blending, SDL writes the colour over the old pixels instead of mixing with them.
    SDL_SetRenderDrawBlendMode(app.sdl_renderer, SDL_BLENDMODE_NONE);
    theme::fill(app.sdl_renderer, rect, app.style.background);
}

}  // namespace quorvel::app
