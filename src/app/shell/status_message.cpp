#include "app/shell/status_message.h"

#include <SDL3/SDL_timer.h>

#include "app/shell/app.h"

namespace quorvel::app {

Ticks now_ticks()
{
    return static_cast<Ticks>(SDL_GetTicks());
}

void flash_status(App& app, std::string_view text)
{
    constexpr Ticks kShownMs = 4000;
    app.status_text = text;
    app.status_until = now_ticks() + kShownMs;
}

}  // namespace quorvel::app
