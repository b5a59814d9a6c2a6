#pragma once

#include <string>
#include <string_view>

#include "document/document.h"

namespace quorvel::app {

struct App;

/// False only when the cache knows that the address is no picture.
bool may_be_image(std::string_view address);

/// Whether loading shows the path or address as a picture.
bool opens_as_image(std::string_view path);

/// Reads whatever a local path or address names. Never fails: a problem gives a page that explains it.
Document load_doc(App& app, const std::string& path);

/// The `datadir:` address of an installed file or example of that name; empty when there is none.
std::string find_data_address(std::string_view name);

/// The `datadir:` address of the help document; empty when it is not installed.
std::string find_help_path();

}  // namespace quorvel::app
