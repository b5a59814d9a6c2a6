#pragma once

namespace quorvel::app {

struct App;

void draw_sheet_view(App& app, int view);

}  // namespace quorvel::app
