#include "services/fediverse/matrix_pages.h"

#include <ranges>

#include "foundation/text.h"
#include "services/common/forum_builders.h"
#include "services/common/forum_values.h"
#include "services/common/hosts.h"
#include "services/fediverse/matrix_room_info.h"
#include "services/fediverse/matrix_timeline.h"

namespace quorvel {
namespace {

using namespace forum;
using namespace matrix;

constexpr std::string_view kDot = " · ";

void add_heading(Document& doc, int level, std::string_view text)
{
    doc.edit(add_text_block(doc, doc.root, NodeKind::NumberedHeading, text)).level = level;
}

Document titled_page(std::string_view title)
{
    Document doc;
    doc.create(NodeKind::Doc);
    doc.meta.title = title;
    add_heading(doc, 1, title);
    return doc;
}

void add_paragraph(Document& doc, NodeId parent, std::string_view text)
{
    if (!text.empty())
        add_text_block(doc, parent, NodeKind::Paragraph, text);
}

void add_footer(Document& doc, std::string_view notice = {})
{
    if (!notice.empty())
        add_text_block(doc, doc.root, NodeKind::Note, notice);
    add_paragraph(doc, doc.root,
                  "Matrix · read-only · Ctrl+L opens matrix:r/room:server, matrix:u/user:server or "
                  "matrix:directory/server");
}

/// Appends a caption of the facts that are not empty, and of the permalink of an address if it has one.
void add_facts(Document& doc, WordList facts, std::string_view address)
{
    const NodeId caption = doc.create(NodeKind::Caption, doc.root);
    const auto separate = [&] { add_text(doc, caption, doc.get(caption).spans.empty() ? "" : kDot); };
    for (const std::string_view fact : facts) {
        if (fact.empty())
            continue;
        separate();
        add_text(doc, caption, fact);
    }
    if (const std::string permalink = matrix_to_url(address); !permalink.empty()) {
        separate();
        add_external_link(doc, caption, hosts::kMatrixPermalinks, permalink);
    }
}

std::string members(const RoomInfo& room)
{
    return count(room.num_joined_members, "member", "members");
}

std::string_view alias_besides_title(const RoomInfo& room)
{
    return room.canonical_alias == room_title(room) ? std::string_view() : room.canonical_alias;
}

void append_room_entry(Document& doc, NodeId thread, const RoomInfo& room, std::string_view server)
{
    constexpr std::size_t kLongestTopic = 400;
    const NodeId entry = add_entry(doc, thread, room.room_id);
    const NodeId heading = doc.create(NodeKind::Heading, entry);
    add_link_or_text(doc, heading, room_title(room), room_ref(room, server), InlineKind::Strong);
    if (room.is_space())
        add_meta(doc, heading, " (space)");
    add_paragraph(doc, entry, first_line(room.topic, kLongestTopic));

    std::string facts(alias_besides_title(room));
    append_separated(facts, kDot, members(room));
    if (room.world_readable)
        facts += " · public history";
    add_text_block(doc, entry, NodeKind::Caption, facts);
}

void add_space_rooms(Document& doc, const RoomInfo& space, const MatrixRoomData& data)
{
    add_heading(doc, 2, "Rooms in this space");
    const NodeId thread = doc.create(NodeKind::Thread, doc.root);
    const std::string server = data.via.empty() ? matrix_id_server(space.room_id) : data.via.front();
    const Json hierarchy = parse_answer(data.hierarchy_json);
    for (const Json& listed : arr(hierarchy, "rooms")) {
        if (const RoomInfo room = parse_room(listed); room.room_id != space.room_id)
            append_room_entry(doc, thread, room, server);
    }
    if (doc.get(thread).children.empty())
        add_paragraph(doc, doc.root, "This space lists no public rooms.");
}

void add_history(Document& doc, const MatrixRef& room, const MatrixRoomData& data)
{
    const bool is_context = !data.context_json.empty();
    const Json page = parse_answer(is_context ? data.context_json : data.messages_json);
    Timeline timeline;
    for (const Json& event : arr(page, "state"))
        timeline.collect_member(event);
    for (const Json& event : arr(page, is_context ? "events_before" : "chunk") | std::views::reverse)
        timeline.collect_event(event);
    timeline.collect_event(page["event"]);
    for (const Json& event : arr(page, "events_after"))
        timeline.collect_event(event);

    add_heading(doc, 2, "Messages");
    MatrixRef earlier = room;
    earlier.from = str(page, is_context ? "start" : "end");
    if (!earlier.from.empty() && is_matrix_id(room.id))
        add_link_block(doc, doc.root, NodeKind::Caption, "← Earlier messages", format_matrix_ref(earlier),
                       InlineRole::Metadata);
    if (timeline.empty())
        add_paragraph(doc, doc.root, "No messages in this part of the history.");
    else
        timeline.append_to(doc, doc.root, room);
}

RoomInfo room_facts(const MatrixRef& ref, const MatrixRoomData& data)
{
    RoomInfo room = parse_room(parse_answer(data.summary_json));
    if (room.room_id.empty())
        room.room_id = data.room_id;
    if (room.canonical_alias.empty() && ref.kind == MatrixRefKind::RoomAlias)
        room.canonical_alias = ref.id;
    return room;
}

}  // namespace

Document matrix_room_document(const MatrixRef& ref, const MatrixRoomData& data)
{
    const RoomInfo room = room_facts(ref, data);
    const auto& via = ref.kind == MatrixRefKind::RoomId && ref.via.empty() ? data.via : ref.via;

    Document doc = titled_page(first_nonempty({room.name, room.canonical_alias, room.room_id, ref.id}));
    add_facts(doc,
              {alias_besides_title(room), room.is_space() ? "space" : "",
               data.summary_json.empty() ? "" : members(room), room.join_rule,
               room.world_readable ? "public history" : ""},
              format_matrix_ref({.kind = ref.kind, .id = ref.id, .via = via}));
    if (!room.topic.empty())
        append_html(doc, doc.root, "<p>" + html_escape(room.topic) + "</p>", {}, Images::Named);
    if (!data.hierarchy_json.empty())
        add_space_rooms(doc, room, data);
    if (!data.context_json.empty() || !data.messages_json.empty())
        add_history(doc, {.kind = MatrixRefKind::RoomId, .id = room.room_id, .via = via}, data);
    add_footer(doc, data.notice);
    map_links(doc, [](std::string& target) {
        if (std::string native = matrix_ref_from_url(target); !native.empty())
            target = std::move(native);
    });
    return doc;
}

Document matrix_directory_document(std::string_view server, std::string_view json, const MatrixRef& ref,
                                   std::string_view notice)
{
    const Json answer = parse_answer(json);
    Document doc =
        titled_page(concat({"Matrix rooms · ", server, ref.q.empty() ? "" : " · “" + ref.q + "”"}));
    if (const std::int64_t total = num(answer, "total_room_count_estimate"); total > 0)
        add_text_block(doc, doc.root, NodeKind::Caption,
                       "About " + count(total, "public room", "public rooms") +
                           " on this server's directory");
    add_paragraph(doc, doc.root, notice);

    const NodeId thread = doc.create(NodeKind::Thread, doc.root);
    for (const Json& room : arr(answer, "chunk"))
        append_room_entry(doc, thread, parse_room(room), server);
    if (arr(answer, "chunk").empty())
        add_paragraph(doc, doc.root, "No public rooms returned by this server.");

    MatrixRef next = ref;
    next.since = str(answer, "next_batch");
    if (!next.since.empty())
        add_link_block(doc, doc.root, NodeKind::Caption, "More rooms →", format_matrix_ref(next),
                       InlineRole::Metadata);
    add_footer(doc);
    return doc;
}

Document matrix_profile_document(std::string_view user_id, std::string_view json, std::string_view notice)
{
    constexpr std::size_t kLongestName = 200;
    Document doc = titled_page(
        first_nonempty({first_line(parse_answer(json)["displayname"].text, kLongestName), user_id}));
    add_facts(doc, {user_id}, matrix_ref_for_id(user_id));
    if (const std::string server = matrix_id_server(user_id); !server.empty()) {
        const NodeId line = add_text_block(doc, doc.root, NodeKind::Paragraph, "Home server: ");
        add_link(doc, line, server, matrix_directory_ref(server));
        add_text(doc, line, " (public room directory)");
    }
    add_footer(doc, notice);
    return doc;
}

}  // namespace quorvel
