#pragma once

namespace quorvel::app {

struct App;

/// Takes a new `App` to its first frame. False, with the reason printed, when no document font loads.
[[nodiscard]] bool app_init(App& app);

/// Saves what must outlast the run and gives back what belongs to SDL and the chrome.
void app_shutdown(App& app);

}  // namespace quorvel::app
