#pragma once

namespace quorvel::app {

struct App;

/// Tells the language servers what has changed, and acts on their answers. Called every frame.
void poll_lsp(App& app);

}  // namespace quorvel::app
