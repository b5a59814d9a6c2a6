#pragma once

#include <string_view>

namespace quorvel::app {

/// Whether the address is one of a service that has an adapter, rather than a file or an ordinary web page.
bool is_in_app_remote_url(std::string_view address);

}  // namespace quorvel::app
