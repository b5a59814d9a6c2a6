#pragma once

#include <string>
#include <string_view>

namespace quorvel {

/// The program's version, followed by "+g" and the revision it was built from.
std::string_view version_string();

/// The User-Agent value for requests of one purpose, such as "audio" or "video".
std::string user_agent(std::string_view suffix);

}  // namespace quorvel
