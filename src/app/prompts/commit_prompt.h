#pragma once

#include "app/input/modifiers.h"

namespace quorvel::app {

struct App;

/// Does what the prompt asks for with the text entered. It stays open where the user can correct a failure,
/// and the find bar always does. False when no prompt has the keys.
bool commit_prompt(App& app, Modifiers held = {});

}  // namespace quorvel::app
