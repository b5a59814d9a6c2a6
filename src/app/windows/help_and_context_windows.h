#pragma once

namespace quorvel {
struct LayoutResult;
struct Highlights;
}  // namespace quorvel

namespace quorvel::app {

struct App;
struct FloatWindow;
struct WindowPicture;

void draw_help_window(App& app);

/// Draws the preview of what the pointer is on, joined to that place in its view.
void draw_context_window(App& app);

/// Lets go of the picture kept of a window, which its next frame draws anew.
void forget_window_picture(WindowPicture& picture);

/// Draws a document as the whole client area of a window, with its scrollbar.
void draw_window_document(App& app, FloatWindow& window, const LayoutResult& layout,
                          const Highlights& highlights);

/// Joins two points of the main window by a curve that leaves and arrives horizontally.
void draw_connector(App& app, float x1, float y1, float x2, float y2);

}  // namespace quorvel::app
