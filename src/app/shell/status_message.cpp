/*
 * Provides the clock in milliseconds and stamps status messages with it, so a clock put in by
 * use_tick_source also decides when a message ends.
 */
#include "app/shell/status_message.h"

#include <atomic>

#include <SDL3/SDL_timer.h>

#include "app/shell/app.h"

namespace quorvel::app {

namespace {

// Atomic, so that one thread can replace the clock while another reads it.
std::atomic<TickSource> tick_source = nullptr;

}  // namespace

Ticks now_ticks()
{
    if (const TickSource source = tick_source.load(std::memory_order_relaxed))
        return source();
    return static_cast<Ticks>(SDL_GetTicks());
}

void use_tick_source(TickSource source)
{
    tick_source.store(source, std::memory_order_relaxed);
}

void flash_status(App& app, std::string_view text)
{
    constexpr Ticks kShownMs = 4000;
    app.status_text = text;
    app.status_since = now_ticks();
    app.status_until = app.status_since + kShownMs;
}

}  // namespace quorvel::app
