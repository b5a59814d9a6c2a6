#pragma once

namespace quorvel::app {

struct App;
struct FetchJob;

/// Puts the result of a finished navigation into the view it was aimed at: the page, its error page, media
/// to play, a file to offer or a request for input, and says so in the status line.
void finish_navigate(App& app, const FetchJob& job);

}  // namespace quorvel::app
