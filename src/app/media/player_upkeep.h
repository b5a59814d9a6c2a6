#pragma once

namespace quorvel::app {

struct App;

/// Takes in what has loaded, and watches for the end of a section or of the file. Called every frame.
void update_audio(App& app);

}  // namespace quorvel::app
