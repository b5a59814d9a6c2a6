/*
 * Keeps the app's SDL system cursors, shows one of them on request, and restarts the caret's
 * blinking by stamping its start time. The cursors lie in app.cursors at the index of their
 * SystemCursor value, so create_cursors has to run before system_cursor has one to give. Each
 * change of cursor is also claimed with the UI by its shape.
 */
#include "app/input/cursor_and_blink.h"

#include <algorithm>
#include <utility>

#include <SDL3/SDL.h>

#include "app/shell/app.h"
#include "app/shell/status_message.h"
#include "ui/ui.h"

namespace quorvel::app {
namespace {

/// In the order of `SystemCursor`.
constexpr SDL_SystemCursor kShapes[] = {
    SDL_SYSTEM_CURSOR_DEFAULT,   SDL_SYSTEM_CURSOR_POINTER,   SDL_SYSTEM_CURSOR_EW_RESIZE,
    SDL_SYSTEM_CURSOR_NS_RESIZE, SDL_SYSTEM_CURSOR_NW_RESIZE, SDL_SYSTEM_CURSOR_NE_RESIZE,
    SDL_SYSTEM_CURSOR_SW_RESIZE, SDL_SYSTEM_CURSOR_SE_RESIZE, SDL_SYSTEM_CURSOR_MOVE,
};
static_assert(std::size(kShapes) == kSystemCursorCount);

SystemCursor shape_of(const App& app, const SDL_Cursor* cursor)
{
    const auto found =
        std::ranges::find_if(app.cursors, [cursor](const auto& own) { return own.get() == cursor; });
    // The place in the array is the enum's value; a cursor that is not the app's own counts as
    // Default.
    return found == app.cursors.end() ? SystemCursor::Default
                                      : static_cast<SystemCursor>(found - app.cursors.begin());
}

}  // namespace

void CursorCloser::operator()(SDL_Cursor* cursor) const
{
    SDL_DestroyCursor(cursor);
}

void reset_blink(App& app)
{
    app.blink_start = now_ticks();
}

void clear_interaction_hover(App& app)
{
    // Everything is reset at once, so a new HoverState field is forgotten too unless it is put
    // back below.
    HoverState old = std::exchange(app.hover, {});
    app.hover.bookmark_key = std::move(old.bookmark_key);
    app.hover.bookmark_view = old.bookmark_view;
}

void create_cursors(App& app)
{
    for (std::size_t index = 0; index < kSystemCursorCount; ++index)
        app.cursors[index].reset(SDL_CreateSystemCursor(kShapes[index]));
}

void destroy_cursors(App& app)
{
    app.cursors = {};
}

SDL_Cursor* system_cursor(const App& app, SystemCursor shape)
{
    return app.cursors[static_cast<std::size_t>(shape)].get();
}

void set_cursor(App& app, SDL_Cursor* cursor)
{
    if (!cursor)
        cursor = system_cursor(app, SystemCursor::Default);
    app.ui->claim_cursor(shape_of(app, cursor));
    if (cursor && cursor != SDL_GetCursor())
        SDL_SetCursor(cursor);
}

}  // namespace quorvel::app
