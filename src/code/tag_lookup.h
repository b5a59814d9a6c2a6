#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/files.h"

// Go to Definition by way of a tags file: all of it but the jump.

namespace quorvel {

/// The tags file read last, kept for as long as it does not change.
struct TagsCache {
    std::string path;
    std::optional<FileStamp> stamp;
    std::string text;
};

/// A name, and the place from which its definition is asked for.
struct TagQuery {
    std::string_view name;
    std::string_view file;    ///< A local path.
    std::uint32_t line = 0;   ///< Counted from 1.
    std::string_view hint{};  ///< Further advice for the message that there is no tags file.
};

struct TagAnswer {
    bool found = false;
    /// What to open. Empty when nothing was found, or the only definition is where the question came from.
    std::string address{};
    /// For the status line, once the address, if any, has opened.
    std::string message{};
};

/// Chooses a definition, by preference one in the same file. Asked from a definition it chooses the next,
/// so that asking again and again visits them all.
TagAnswer look_up_tag(TagsCache& cache, const TagQuery& query);

/// The address of a line, counted from 1, of a local file.
std::string line_address(std::string_view path, std::uint32_t line);

}  // namespace quorvel
