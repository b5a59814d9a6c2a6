/*
 * Reads the parts of Matrix answers that several pages share and words them for display. An
 * answer's text becomes a JSON tree, a room object in it a RoomInfo, and that gives the title and
 * the address of the room.
 */
#include "services/fediverse/matrix_room_info.h"

#include "foundation/text.h"
#include "foundation/utf8.h"
#include "services/fediverse/matrix_address.h"

namespace quorvel::matrix {

Json parse_answer(std::string_view text)
{
    return json_parse(text).value_or(Json{});
}

RoomInfo parse_room(const Json& room)
{
    return {
        .room_id = room["room_id"].text,
        .canonical_alias = room["canonical_alias"].text,
        .name = room["name"].text,
        .topic = room["topic"].text,
        .room_type = room["room_type"].text,
        .join_rule = room["join_rule"].text,
        .num_joined_members = room["num_joined_members"].integer(),
        .world_readable = room["world_readable"].boolean,
    };
}

std::string_view room_title(const RoomInfo& room)
{
    return first_nonempty({room.name, room.canonical_alias, room.room_id, "(unnamed room)"});
}

std::string room_ref(const RoomInfo& room, std::string_view server)
{
    // A usable alias wins, and `server` then plays no part.
    if (std::string by_alias = matrix_ref_for_id(room.canonical_alias); !by_alias.empty())
        return by_alias;
    if (!room.room_id.starts_with('!') || !is_matrix_id(room.room_id))
        return {};
    // A room id does not tell where the room can be reached, so the server goes along as its
    // `via`.
    return format_matrix_ref(
        {.kind = MatrixRefKind::RoomId, .id = room.room_id, .via = {matrix_server_name(server)}});
}

std::string member_name(const Json& event)
{
    constexpr std::size_t kLongest = 80;
    return first_line(event["content"]["displayname"].text, kLongest);
}

std::string first_line(std::string_view text, std::size_t limit)
{
    std::string line(before_any(text, "\n"));
    if (line.size() > limit) {
        // A cut at `limit` bytes can split a UTF-8 character, so the last one is dropped before
        // the ellipsis follows.
        line.resize(limit);
        utf8_pop_back(line);
        line += kEllipsis;
    }
    return line;
}

}  // namespace quorvel::matrix
