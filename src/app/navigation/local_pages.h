#pragma once

#include <optional>
#include <string>

namespace quorvel::app {

// What opening a local address in a view and opening it in a new tab have in common.

/// Why nothing can be read at a path or `datadir:` address; nothing when something can.
std::optional<std::string> why_missing(const std::string& page);

/// A folder's address is canonical and ends in "/"; any other path stays as it is.
std::string folder_form(const std::string& path);

/// The `db:` address of the stored copy of a file or a remote page; empty when it has none.
std::string stored_copy_address(const std::string& page);

}  // namespace quorvel::app
