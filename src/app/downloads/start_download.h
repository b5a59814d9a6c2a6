#pragma once

#include <string>

namespace quorvel::app {

struct App;

bool downloadable_address(const std::string& address);

/// Asks whether to download an address, or says why it cannot be downloaded.
void start_download(App& app, const std::string& address);

/// Downloads an address into a folder; into the Downloads folder when that is empty.
void begin_download(App& app, const std::string& address, std::string folder = {});

}  // namespace quorvel::app
