#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/drawing/pane_raster.h"
#include "app/drawing/view_caches.h"

namespace quorvel::app {

struct App;
struct Pane;

/// Draws all that lies over a view's document: marks, feedback for the pointer, and the caret.
void draw_pane_overlays(App& app, int view);

SpeechPaint speech_paint(App& app, int view);
/// The bars beside what is new in the view's page.
const std::vector<FreshBar>& fresh_bars(App& app, Pane& pane);
/// Whether the reply editor is open for a message of the view's page.
bool is_reply_target(App& app, Pane& pane);
/// The colour of a service's tabs; 0 for an address of no service.
std::uint32_t service_tab_color(const std::string& address);

}  // namespace quorvel::app
