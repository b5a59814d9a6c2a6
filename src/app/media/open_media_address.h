#pragma once

#include <string>
#include <string_view>

namespace quorvel::app {

struct App;

/// Starts playing an address, or seeks in it if it is open. False, after saying why, when it is refused.
bool play_audio(App& app, const std::string& address, std::string_view content_type = {},
                std::string_view title = {});

/// The address by which a medium is compared and stored.
std::string canonical_media_address(std::string_view address);

}  // namespace quorvel::app
