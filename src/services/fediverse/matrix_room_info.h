#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/json.h"

// What the Matrix pages and the directory both read from an answer.

namespace quorvel::matrix {

struct RoomInfo {
    std::string room_id;
    std::string canonical_alias;
    std::string name;
    std::string topic;
    std::string room_type;
    std::string join_rule;
    std::int64_t num_joined_members = 0;
    bool world_readable = false;

    bool is_space() const { return room_type == "m.space"; }
};

/// The tree of an answer; null for one that is no JSON.
Json parse_answer(std::string_view text);

RoomInfo parse_room(const Json& room);

/// The name, or else the alias, the id or "(unnamed room)".
std::string_view room_title(const RoomInfo& room);

/// The address of a room, through `server` if it has only an id; empty if it has neither alias nor id.
std::string room_ref(const RoomInfo& room, std::string_view server);

/// The display name that a membership event gives its user; may be empty.
std::string member_name(const Json& event);

/// The first line of a text, ending in an ellipsis if it had to be cut to `limit` bytes.
std::string first_line(std::string_view text, std::size_t limit);

}  // namespace quorvel::matrix
