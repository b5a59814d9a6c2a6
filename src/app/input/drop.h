#pragma once

struct SDL_DropEvent;

namespace quorvel::app {

struct App;

/// Takes a dropped file or text. An address opens in the view under it, a document in a new window, and a
/// picture goes into the document where it fell.
void on_drop(App& app, const SDL_DropEvent& event);

}  // namespace quorvel::app
