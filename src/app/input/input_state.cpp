/*
 * Closes a gamepad through SDL when its owning pointer lets go.
 */
#include "app/input/input_state.h"

#include <SDL3/SDL_gamepad.h>

namespace quorvel::app {

void GamepadCloser::operator()(SDL_Gamepad* gamepad) const
{
    SDL_CloseGamepad(gamepad);
}

}  // namespace quorvel::app
