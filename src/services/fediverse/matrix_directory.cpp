#include "services/fediverse/matrix_directory.h"

#include <map>
#include <set>
#include <tuple>

#include "foundation/text.h"
#include "services/common/hosts.h"
#include "services/fediverse/matrix_address.h"
#include "services/fediverse/matrix_room_info.h"
#include "services/fediverse/observed_directory.h"

namespace quorvel {
namespace {

using namespace matrix;
using Entry = MatrixDirectoryEntry;
using Kind = MatrixEntryKind;

Entry make_server(const std::string& name)
{
    return {.kind = Kind::Server, .id = name, .name = name, .ref = matrix_directory_ref(name)};
}

bool is_line_within(std::string_view text, std::size_t limit)
{
    return text.size() <= limit && text.find_first_of("\r\n") == text.npos;
}

bool ref_suits_kind(const Entry& entry)
{
    const auto ref = parse_matrix_ref(entry.ref);
    if (!ref)
        return false;
    switch (ref->kind) {
    case MatrixRefKind::Directory: return entry.kind == Kind::Server && entry.id == ref->id;
    case MatrixRefKind::User: return entry.kind == Kind::Person;
    default: return entry.kind == Kind::Room || entry.kind == Kind::Space;
    }
}

struct Rules {
    static constexpr std::string_view kFileName = "matrix-directory.txt";
    static constexpr std::string_view kHeader = "# Quorvel observed Matrix directory v1 (public names only)";
    static constexpr std::size_t kLongestLine = 3000;
    static constexpr Kind kLastKind = Kind::Person;

    static std::vector<Entry> seeds()
    {
        std::vector<Entry> seeds;
        for (const std::string_view name : hosts::kMatrixServers)
            seeds.push_back(make_server(std::string(name)));
        return seeds;
    }

    static bool accepts(const Entry& entry)
    {
        return !entry.id.empty() && is_line_within(entry.id, 255) && is_line_within(entry.name, 400) &&
               is_line_within(entry.topic, 600) && is_line_within(entry.ref, 1024) && ref_suits_kind(entry);
    }

    /// A room can turn out to be a space, and stays the same entry.
    static std::string key(const Entry& entry)
    {
        return std::to_string(static_cast<int>(entry.kind == Kind::Space ? Kind::Room : entry.kind)) +
               entry.id;
    }

    static void update(Entry& stored, const Entry& seen)
    {
        stored.kind = seen.kind;
        stored.ref = seen.ref;
        if (!seen.name.empty() && seen.name != seen.id)
            stored.name = seen.name;
        if (!seen.topic.empty())
            stored.topic = seen.topic;
        if (seen.count != 0)
            stored.count = seen.count;
    }

    static bool before(const Entry& a, const Entry& b)
    {
        return std::tie(a.kind, b.count, a.name, a.id) < std::tie(b.kind, a.count, b.name, b.id);
    }
};

using Directory = ObservedDirectory<Entry, Rules>;

std::vector<RoomInfo> rooms_in(const Json& answer)
{
    std::vector<RoomInfo> rooms;
    const auto take = [&rooms](const Json& object) {
        if (!object["room_id"].text.empty() && !object.has("event_id"))
            rooms.push_back(parse_room(object));
    };
    for (const std::string_view list : {"chunk", "rooms"})
        std::ranges::for_each(answer[list].items, take);
    if (!answer.has("chunk") && !answer.has("rooms"))
        take(answer);
    return rooms;
}

/// The display names by user id; empty where none is given.
std::map<std::string, std::string> users_in(const Json& answer)
{
    std::map<std::string, std::string> users;
    for (const std::string_view list : {"chunk", "state", "events_before", "events_after"}) {
        for (const Json& event : answer[list].items) {
            if (event["event_id"].text.empty())
                continue;
            users.try_emplace(event["sender"].text);
            if (event["type"].text == "m.room.member")
                users[event["state_key"].text] = member_name(event);
        }
    }
    return users;
}

Entry room_entry(const RoomInfo& room, std::string_view server)
{
    return {
        .kind = room.is_space() ? Kind::Space : Kind::Room,
        .id = room.canonical_alias.empty() ? room.room_id : room.canonical_alias,
        .name = first_line(room_title(room), 200),
        .topic = first_line(room.topic, 300),
        .ref = room_ref(room, server),
        .count = room.num_joined_members,
    };
}

}  // namespace

bool matrix_directory_add_server(std::string_view text)
{
    trim_ascii(text);
    consume_prefix_ci(text, "https://");
    const std::string name = matrix_server_name(before_any(text, "/"));
    if (name.empty())
        return false;
    matrix_directory_merge(std::vector{make_server(name)});
    return true;
}

void matrix_directory_merge(std::span<const MatrixDirectoryEntry> entries)
{
    Directory::instance().merge(entries);
}

std::vector<MatrixDirectoryEntry> matrix_directory_list()
{
    return Directory::instance().list();
}

std::vector<MatrixDirectoryEntry> matrix_discover_payload(std::string_view payload, std::string_view server)
{
    const Json answer = parse_answer(payload);
    std::vector<Entry> found;
    std::set servers{matrix_server_name(server)};
    for (const RoomInfo& room : rooms_in(answer)) {
        if (const Entry entry = room_entry(room, server); !entry.ref.empty() && is_matrix_id(entry.id))
            found.push_back(entry);
        servers.insert(matrix_id_server(room.canonical_alias));
    }
    for (const auto& [id, name] : users_in(answer)) {
        if (const std::string ref = matrix_ref_for_id(id); !ref.empty() && id.starts_with('@'))
            found.push_back({.kind = Kind::Person, .id = id, .name = name.empty() ? id : name, .ref = ref});
        servers.insert(matrix_id_server(id));
    }
    servers.erase("");
    for (const std::string& name : servers)
        found.push_back(make_server(name));
    return found;
}

void matrix_directory_observe(std::string_view payload, std::string_view server)
{
    matrix_directory_merge(matrix_discover_payload(payload, server));
}

}  // namespace quorvel
