#pragma once

namespace quorvel::app {

struct App;

/// Takes the results of the fetches that have ended to where they are wanted. Called every frame.
void poll_fetches(App& app);

}  // namespace quorvel::app
