#pragma once

#include "hypertext/locator.h"

namespace quorvel::app {

struct App;
struct Pane;

/// Makes a view show the cuts and the point of a locator, within the page that it already has.
void apply_locator(App& app, int view, Locator locator);

/// Resolves the view's locator again after its document has changed.
void refresh_pane_locator(App& app, Pane& pane);

}  // namespace quorvel::app
