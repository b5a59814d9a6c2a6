#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The Matrix servers that are known, and the rooms, spaces and people seen on them.

namespace quorvel {

/// The directory's file holds these numbers.
enum class MatrixEntryKind : std::uint8_t { Server, Room, Space, Person };

struct MatrixDirectoryEntry {
    MatrixEntryKind kind = MatrixEntryKind::Server;
    std::string id;  ///< The server's name, the room's alias or id, or the user's id.
    std::string name;
    std::string topic;
    std::string ref;
    std::int64_t count = 0;  ///< The members of a room; 0 when not known.

    bool operator==(const MatrixDirectoryEntry&) const = default;
};

/// Adds the server that a name or an https address names. False if it names none.
bool matrix_directory_add_server(std::string_view text);

/// Adds new entries and updates known ones. Invalid ones are dropped.
void matrix_directory_merge(std::span<const MatrixDirectoryEntry> entries);

/// All entries, by kind, then the largest first.
std::vector<MatrixDirectoryEntry> matrix_directory_list();

/// What an answer of `server` names: its rooms, then its people, then their servers.
std::vector<MatrixDirectoryEntry> matrix_discover_payload(std::string_view payload, std::string_view server);

/// Adds what `matrix_discover_payload` finds.
void matrix_directory_observe(std::string_view payload, std::string_view server);

}  // namespace quorvel
