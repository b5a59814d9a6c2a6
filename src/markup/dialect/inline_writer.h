#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "document/node.h"

namespace quorvel {

/// The runs of a block as inline markup, in which a line feed is a hard break.
std::string serialize_inlines(NodeView node);

/// The runs of a cell as they must stand in a pipe row: on one line, and with every bar escaped.
std::string serialize_pipe_cell(NodeView cell);

/// Whether a block's text begins its first line or follows a marker, as that of a list item does.
enum class FirstLine : std::uint8_t { Bare, AfterMarker };

/// Inline markup with whatever would open another block escaped at the start of each line.
std::string protect_line_starts(std::string_view markup, FirstLine first);

/// "(address)", with the address between "<" and ">" if it would not come back whole without.
std::string written_address(std::string_view address);

/// "![alt]", kept to one line and free of what would end it early.
std::string written_alt(std::string_view alt);

/// A run of backticks longer than any in the code, and no shorter than `at_least`.
std::string backticks_around(std::string_view code, std::size_t at_least);

}  // namespace quorvel
