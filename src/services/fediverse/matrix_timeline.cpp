/*
 * Gathers the events of a room into messages and writes them out as a thread. collect_event sorts
 * them: a message is stored and indexed by its id, an edit overwrites the text of a stored
 * message, and other events are tried as a source of display names. append_to then renders the
 * messages in their stored order. Names are looked up only at that point, so a membership event
 * also names the sender of messages that came before it.
 */
#include "services/fediverse/matrix_timeline.h"

#include <utility>

#include "foundation/html_entities.h"
#include "foundation/text.h"
#include "services/common/forum_builders.h"
#include "services/common/forum_values.h"
#include "services/common/hosts.h"
#include "services/fediverse/matrix_room_info.h"

namespace quorvel::matrix {
namespace {

using namespace forum;

// Serves new messages and edits alike. HTML in an unknown format is cleared and not kept, so that
// an edit to plain text leaves no old HTML to be shown in its place.
void read_text(Msg& message, const Json& content)
{
    message.body = str(content, "body");
    message.html = str(content, "format") == "org.matrix.custom.html" ? str(content, "formatted_body") : "";
}

// A reply repeats what it answers, for the sake of clients that know no replies.

std::string without_quoted_block(std::string_view html)
{
    // "a<mx-reply>b</mx-reply>c" gives "ac". A block that is never closed takes the rest of the
    // text with it.
    std::string kept;
    while (const auto opened = split_once(html, "<mx-reply>")) {
        kept += opened->before;
        html = split_once(opened->after, "</mx-reply>").value_or(TextHalves{}).after;
    }
    return kept.append(html);
}

std::string without_quoted_lines(std::string_view body)
{
    // "> a\n> b\n\nhi" gives "hi". The blank line after the quote goes only if there was a quote,
    // so other text keeps its leading line breaks.
    if (body.starts_with('>')) {
        while (body.starts_with('>'))
            take_until(body, '\n');
        consume_prefix(body, "\n");
    }
    return std::string(body);
}

// Needs the text that read_text stored, as it strips the quote from it. Only a true reply is
// stripped; elsewhere a leading ">" is the sender's own quotation and stays.
void read_relation(Msg& message, const Json& relation)
{
    // Messages in a thread can carry a reply relation just for clients that know no threads,
    // marked by this flag. Such a message counts as an answer to the root of its thread.
    if (!relation["is_falling_back"].boolean)
        message.answered = relation["m.in_reply_to"]["event_id"].text;
    if (!message.answered.empty()) {
        message.html = without_quoted_block(message.html);
        message.body = without_quoted_lines(message.body);
    } else if (str(relation, "rel_type") == "m.thread") {
        message.answered = str(relation, "event_id");
    }
}

// "$abc" gives "abc". Labels and reply targets both come from here, so that they match.
std::string_view anchor_of(std::string_view event_id)
{
    return strip_prefix(event_id, "$").value_or(event_id);
}

void add_content(Document& doc, NodeId node, const Msg& message, std::string_view sender)
{
    constexpr std::size_t kLongestFileName = 200;
    if (message.encrypted) {
        add_meta(doc, doc.create(NodeKind::Caption, node), "[encrypted message]");
    } else if (is_one_of(message.msgtype, {"m.image", "m.file", "m.video", "m.audio", "m.sticker"})) {
        add_meta(doc, doc.create(NodeKind::Caption, node),
                 concat({"[", after_last(message.msgtype, '.'), ": ",
                         first_line(message.body, kLongestFileName), "]"}));
    } else {
        // The sender's name is escaped because it is joined to HTML, as is the plain body when
        // there is no formatted one.
        std::string html = message.msgtype == "m.emote" ? "* " + html_escape(sender) + " " : "";
        html += message.html.empty() ? html_escape(message.body) : message.html;
        append_html(doc, node, html, concat({"https://", hosts::kMatrixPermalinks, "/"}), Images::Named);
        // HTML that leaves the node without children would show nothing, so the plain body stands
        // in.
        if (doc.get(node).children.empty() && !message.body.empty())
            add_text_block(doc, node, NodeKind::Paragraph, message.body);
    }
}

}  // namespace

void Timeline::collect_member(const Json& event)
{
    // The state key is the user whose membership this is; the sender may be another, as with an
    // invitation. A later name replaces an earlier one, but an empty name does not.
    const std::string& user = str(event, "state_key");
    if (std::string name = member_name(event);
        str(event, "type") == "m.room.member" && !user.empty() && !name.empty())
        names_[user] = std::move(name);
}

void Timeline::collect_event(const Json& event)
{
    const std::string& type = str(event, "type");
    const Json& content = event["content"];
    if (!is_one_of(type, {"m.room.message", "m.room.encrypted", "m.sticker"}))
        return collect_member(event);
    // Caught before a message is made, or the edit would also appear as a message of its own.
    if (str(content["m.relates_to"], "rel_type") == "m.replace")
        return apply_edit(event);

    Msg message{.event_id = str(event, "event_id"),
                .sender = str(event, "sender"),
                .ts = num(event, "origin_server_ts"),
                .encrypted = type == "m.room.encrypted"};
    // The content of an encrypted event cannot be read. A sticker has no msgtype, so its event
    // type is used for that.
    if (!message.encrypted) {
        message.msgtype = type == "m.sticker" ? type : str(content, "msgtype");
        read_text(message, content);
    }
    // Redaction strips the content, which leaves neither msgtype nor body. Encrypted events lack
    // both as well and must not be mistaken for redacted ones.
    const bool redacted = !message.encrypted && message.msgtype.empty() && message.body.empty();
    if (redacted || message.event_id.empty())
        return;
    read_relation(message, content["m.relates_to"]);
    // The index is taken before the push. It stays valid because messages are only ever appended.
    positions_[message.event_id] = messages_.size();
    messages_.push_back(std::move(message));
}

void Timeline::apply_edit(const Json& event)
{
    const Json& content = event["content"];
    // An edit is dropped if its target is not among the messages collected so far.
    const auto target = positions_.find(str(content["m.relates_to"], "event_id"));
    if (target == positions_.end() || !content["m.new_content"].is_object())
        return;
    // Only the author of a message can change it. The edit replaces the text alone; the time and
    // the answered event stay as they were.
    if (Msg& edited = messages_[target->second]; edited.sender == str(event, "sender"))
        read_text(edited, content["m.new_content"]);
}

std::string_view Timeline::name_of(const std::string& sender) const
{
    // The result points into `names_`, `sender` or a constant, so it must not outlive them.
    const auto named = names_.find(sender);
    return named != names_.end() ? named->second : first_nonempty({sender, "(unknown)"});
}

NodeId Timeline::add_head(Document& doc, NodeId thread, const Msg& message, MatrixRef room) const
{
    const std::string time = iso_from_unix(message.ts / 1000);
    const NodeId id = doc.create(NodeKind::Message, thread);
    Node& node = doc.edit(id);
    node.set_label(anchor_of(message.event_id));
    node.set_src(name_of(message.sender));
    node.set_summary(short_time(time));
    // A reply to a message outside this page gets no target, as there is no anchor to lead to.
    if (positions_.contains(message.answered))
        node.set_alt(anchor_of(message.answered));

    add_link_or_text(doc, id, node.src(), matrix_ref_for_id(message.sender), InlineKind::Strong);
    if (!time.empty()) {
        // `room` is a copy, so the event set here does not carry over to the next message. If
        // either id is malformed, the time is shown without a link.
        room.event = message.event_id;
        const bool linkable = is_matrix_id(room.id) && is_matrix_id(room.event);
        add_link_or_text(doc, id, node.summary(), linkable ? format_matrix_ref(room) : "").set_datetime(time);
    }
    return id;
}

void Timeline::append_to(Document& doc, NodeId parent, const MatrixRef& room) const
{
    const NodeId thread = doc.create(NodeKind::Thread, parent);
    for (const Msg& message : messages_)
        add_content(doc, add_head(doc, thread, message, room), message, name_of(message.sender));
}

std::string html_escape(std::string_view text)
{
    // Escaping comes first, or the added tags would be escaped too: "a<b\nc" gives "a&lt;b<br>c".
    return replace_all(escape_html_text(text), "\n", "<br>");
}

}  // namespace quorvel::matrix
