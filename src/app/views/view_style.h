#pragma once

#include <optional>
#include <string>
#include <utility>

#include "foundation/view_settings.h"
#include "style/doc_style.h"
#include "ui/core/ui_command.h"

namespace quorvel::app {

struct App;

/// Makes a sheet the base of the style, and remembers that. An empty name is the default style.
void apply_style(App& app, const std::string& name);
/// Lays the `Colors` or the `Fonts` of a sheet over the base. An empty name takes the layer away.
void apply_style_layer(App& app, StyleGroup layer, const std::string& name);
void reload_styles(App& app);
/// Shows the style that the hovered menu item would choose; without one, the real style again.
void preview_style(App& app, const std::optional<std::pair<UiCommand, std::string>>& hovered);
/// Switches to the style that is pinned to the focused page, or back to the chosen one.
void sync_pinned_style(App& app);

/// The file of the body font; empty when the style's families decide.
std::string body_font_path(const App& app);
/// Changes the text size that all views share.
void zoom_by(App& app, int steps);
/// Brings all document fonts to the present sizes and the style's scales.
void apply_font_sizes(App& app);
/// Hands the view settings to the layout engine, and stores them if asked to.
void apply_view_settings(App& app, bool save);
/// Stores them, or says on standard error that it could not.
void persist_view_settings(const ViewSettings& settings);

}  // namespace quorvel::app
