#pragma once

#include <string_view>

#include "document/document.h"

namespace quorvel::app {

// The address is added as literal text, so that nothing in it can become markup.

/// Stands in for a page while it is fetched.
Document loading_page(std::string_view address);

Document could_not_open_page(std::string_view address, std::string_view reason);

}  // namespace quorvel::app
