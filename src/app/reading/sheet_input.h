#pragma once

#include <cstdint>
#include <string_view>

// Points are in window pixels. A handler answers whether it took the event, which only a view of sheets does.

struct SDL_Cursor;

namespace quorvel::app {

struct App;
struct Pane;

/// Carries out a word of the sheet bar, such as "next", "mode:grid" or "zoom:150".
void sheet_command(App& app, Pane& pane, std::string_view word);

bool sheet_key(App& app, std::uint32_t keycode, bool ctrl, bool alt, bool shift);
bool sheet_wheel(App& app, int view, double dx, double dy, bool ctrl, bool shift, int x, int y);

bool sheet_pointer_down(App& app, int view, int x, int y);
bool sheet_pointer_motion(App& app, int x, int y);
bool sheet_pointer_up(App& app, int x, int y);

/// Null for the default cursor.
SDL_Cursor* sheet_cursor_at(App& app, int x, int y);

bool sheet_touch_pan(App& app, int view, double dx, double dy);
void sheet_touch_end(App& app, int view);
bool sheet_pinch_begin(App& app, int view, double x, double y);
void sheet_pinch(App& app, int view, double scale, double x, double y);

}  // namespace quorvel::app
