#pragma once

namespace quorvel::app {

struct App;

/// One frame of the chrome: shows it the application's state and carries out what it answers.
void run_chrome(App& app);

}  // namespace quorvel::app
