#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace quorvel::app {

struct App;

/// How far a picture has come.
struct ImageLoadState {
    bool queued = false;
    bool active = false;
    std::uint64_t received = 0;
    std::int64_t expected = -1;  ///< Negative when not known.

    bool operator==(const ImageLoadState&) const = default;
};

/// Moves the queued sources that are wanted to the front, in the order first wanted; the rest keep theirs.
void bring_wanted_forward(std::deque<std::string>& queue, const std::vector<std::string>& wanted);

/// Has a picture that is on the screen loaded before those that are not.
void want_image_now(App& app, const std::string& source);

ImageLoadState image_load_state(App& app, const std::string& source);

/// Starts the loads that are wanted and takes in those that have ended. Called after every frame.
void poll_images(App& app);

}  // namespace quorvel::app
