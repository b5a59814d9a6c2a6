#pragma once

namespace quorvel::app {

struct App;

void save_download_history(const App& app);

/// Lists the downloads of earlier runs.
void load_download_history(App& app);

}  // namespace quorvel::app
