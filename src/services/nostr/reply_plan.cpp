/*
 * Works out how a reply to a Nostr event has to be tagged, and reads tags and relays out of
 * received data. nostr_reply_plan lowers and checks the id and key, turns away kinds that cannot
 * be answered, then hands over to nostr_reply_tags for kind 1, group_chat_reply for kind 9 or
 * comment for the rest. These builders only read the parent's tags and share no state between
 * calls. nostr_dm_relay_tags and nostr_event_tags stand apart from that path.
 */
#include "services/nostr/reply_plan.h"

#include <algorithm>
#include <cstddef>
#include <optional>

#include "foundation/ascii.h"
#include "foundation/json.h"
#include "foundation/nostr_identifiers.h"
#include "foundation/text.h"

namespace quorvel {
namespace {

constexpr std::size_t kMostInboxRelays = 5;
constexpr int kTextNote = 1;
constexpr int kGroupChat = 9;
constexpr int kComment = 1111;

bool in_range(int kind, int low, int high)
{
    return kind >= low && kind <= high;
}

/// The noun of a kind that cannot be answered, or nothing for one that can.
std::optional<std::string_view> refused_noun(int kind)
{
    switch (kind) {
    case 0: return "profiles";
    case 3: return "follow lists";
    case 4:
    case 13:
    case 14:
    case 1059: return "private messages";
    case 5: return "deletion requests";
    case 6:
    case 16: return "reposts";
    case 7: return "reactions";
    case 9734:
    case 9735: return "zaps";
    default: break;
    }
    // Both ends of a range count: 10000 and 19999 are lists, 20000 is ephemeral, and 30000 passes
    // through to be answered as a comment.
    if (in_range(kind, 10000, 19999))
        return "lists";
    if (in_range(kind, 20000, 29999))
        return "ephemeral events";
    return std::nullopt;
}

// Only the error is set, so the kind stays 0 and the tags stay empty, as callers expect of a
// refusal.
NostrReplyPlan refusal(std::string error)
{
    return {.error = std::move(error)};
}

// Keeps the reply in the parent's group. Only the value is carried over, so {"h", "g1", "extra"}
// gives {"h", "g1"}; without an h tag nothing is added.
void append_group(std::vector<NostrTag>& out, const std::vector<NostrTag>& parent)
{
    if (const NostrTag* group = first_tag(parent, "h"))
        out.push_back({"h", (*group)[1]});
}

// Points to the parent with a q tag rather than an e tag. `self` is compared byte for byte with a
// key already in lower case, so it must be in lower case too for one's own p tag to be left out.
NostrReplyPlan group_chat_reply(const std::string& id, const std::string& pubkey,
                                const std::vector<NostrTag>& parent, std::string_view relay,
                                std::string_view self)
{
    NostrReplyPlan plan{.kind = kGroupChat};
    append_group(plan.tags, parent);
    plan.tags.push_back({"q", id, std::string(relay), pubkey});
    if (pubkey != self)
        plan.tags.push_back({"p", pubkey});
    return plan;
}

// A comment names the root of the discussion in upper-case tags and its direct parent in
// lower-case ones. The root is copied when the parent is itself a comment, built as an address for
// kinds 30000 to 39999, and otherwise is the parent. Answering a comment under a kind 30023 event
// thus copies K "30023" and adds k "1111".
NostrReplyPlan comment(int kind, const std::string& id, const std::string& pubkey,
                       const std::vector<NostrTag>& parent, std::string_view relay)
{
    const std::string k = std::to_string(kind);
    const std::string at(relay);
    NostrReplyPlan plan{.kind = kComment};
    std::vector<NostrTag>& tags = plan.tags;
    if (kind == kComment) {
        for (const NostrTag& tag : parent) {
            if (tag.size() >= 2 && is_one_of(tag[0], {"A", "E", "I", "K", "P"}))
                tags.push_back(tag);
        }
        // The root's kind cannot be told from the parent's own kind here, so without a K the
        // half-filled plan is dropped for a refusal.
        if (!first_tag(parent, "K"))
            return refusal("the comment does not name what it comments on");
    } else if (in_range(kind, 30000, 39999)) {
        const NostrTag* d = first_tag(parent, "d");
        // An addressable event is known by kind, author and d tag, so the thread outlives a new
        // version of it. Kind 30023 with d "intro" gives "30023:PUBKEY:intro"; without a d tag the
        // second colon still stands.
        const std::string address = concat({k, ":", pubkey, ":", d ? std::string_view((*d)[1]) : ""});
        tags.push_back({"A", address, at});
        tags.push_back({"K", k});
        tags.push_back({"P", pubkey, at});
        tags.push_back({"a", address, at});
    } else {
        tags.push_back({"E", id, at, pubkey});
        tags.push_back({"K", k});
        tags.push_back({"P", pubkey, at});
    }
    // These follow in all three branches. For an addressable event the e tag joins the address
    // written above and names the very version answered. The p tag stands even when answering
    // oneself, as `self` does not reach this function.
    tags.push_back({"e", id, at, pubkey});
    tags.push_back({"k", k});
    tags.push_back({"p", pubkey, at});
    append_group(tags, parent);
    return plan;
}

/// The thread's root as NIP-10 marks it, or else the first event referred to.
std::string thread_root(const std::vector<NostrTag>& tags)
{
    std::string first;
    std::string marked;
    for (const NostrTag& tag : tags) {
        if (tag.size() < 2 || tag[0] != "e")
            continue;
        std::string event = ascii_lower(tag[1]);
        if (!is_hex64(event))
            continue;
        // A later root mark replaces an earlier one, while `first` keeps the earliest valid id.
        // The copy must be made here, before the move below empties `event`.
        if (tag.size() >= 4 && tag[3] == "root")
            marked = event;
        if (first.empty())
            first = std::move(event);
    }
    return marked.empty() ? first : marked;
}

// The author comes first, then the parent's p tags in their order, each key once and without
// `self`. Author A with p tags B, A and `self` gives A, B. The author must arrive in lower case,
// since only the p tags are lowered here.
std::vector<std::string> notified_keys(const std::string& author, const std::vector<NostrTag>& tags,
                                       std::string_view self)
{
    std::vector<std::string> keys;
    const auto notify = [&](std::string key) {
        if (is_hex64(key) && key != self && std::ranges::find(keys, key) == keys.end())
            keys.push_back(std::move(key));
    };
    notify(author);
    for (const NostrTag& tag : tags) {
        if (tag.size() >= 2 && tag[0] == "p")
            notify(ascii_lower(tag[1]));
    }
    return keys;
}

/// Where the next byte that is no JSON white space stands, or the end.
std::size_t after_spaces(std::string_view text, std::size_t at)
{
    return std::min(text.find_first_not_of(kXmlSpaces, at), text.size());
}

}  // namespace

NostrReplyPlan nostr_reply_plan(int kind, std::string_view id, std::string_view pubkey,
                                const std::vector<NostrTag>& tags, std::string_view relay,
                                std::string_view self)
{
    const std::string event = ascii_lower(id);
    const std::string author = ascii_lower(pubkey);
    if (!is_hex64(event) || !is_hex64(author))
        return refusal("not a Nostr event");
    if (const auto noun = refused_noun(kind))
        return refusal(concat({"replies to ", *noun, " are not possible"}));
    if (kind == kTextNote)
        return {.kind = kTextNote, .tags = nostr_reply_tags(event, author, tags, relay, self)};
    if (kind == kGroupChat)
        return group_chat_reply(event, author, tags, relay, self);
    return comment(kind, event, author, tags, relay);
}

std::vector<NostrTag> nostr_reply_tags(std::string_view id, std::string_view pubkey,
                                       const std::vector<NostrTag>& tags, std::string_view relay,
                                       std::string_view self)
{
    const std::string event = ascii_lower(id);
    const std::string author = ascii_lower(pubkey);
    if (!is_hex64(event))
        return {};
    std::vector<NostrTag> out;
    const std::string root = thread_root(tags);
    // A parent that names no root, or names itself, starts the thread, and one e tag marked "root"
    // is enough. Otherwise root and parent get one each; the root's relay stays empty because
    // `relay` is only where the parent was seen.
    if (root.empty() || root == event) {
        out.push_back({"e", event, std::string(relay), "root", author});
    } else {
        out.push_back({"e", root, "", "root"});
        out.push_back({"e", event, std::string(relay), "reply", author});
    }
    for (std::string& key : notified_keys(author, tags, self))
        out.push_back({"p", std::move(key)});
    return out;
}

std::vector<std::string> nostr_dm_relay_tags(const std::vector<NostrTag>& tags)
{
    constexpr std::size_t kShortestKept = 6;
    std::vector<std::string> relays;
    for (const NostrTag& tag : tags) {
        if (relays.size() >= kMostInboxRelays)
            break;
        if (tag.size() < 2 || tag[0] != "relay")
            continue;
        std::string_view relay = trimmed(tag[1], kBlanks);
        if (!starts_with_any_ci(relay, {"ws://", "wss://"}))
            continue;
        while (relay.size() > kShortestKept && relay.ends_with('/'))
            relay.remove_suffix(1);
        if (std::ranges::find(relays, relay) == relays.end())
            relays.emplace_back(relay);
    }
    return relays;
}

// Scans for brackets and strings instead of parsing the whole JSON. Other bytes are passed over,
// so ["e", 5, "x"] becomes {"e", "x"}, and a string outside an inner array is dropped.
std::vector<NostrTag> nostr_event_tags(std::string_view json)
{
    std::vector<NostrTag> tags;
    std::size_t at = json.find("\"tags\"");
    if (at == std::string_view::npos)
        return tags;
    at = after_spaces(json, at + 6);
    if (at >= json.size() || json[at++] != ':')
        return tags;
    at = after_spaces(json, at);
    if (at >= json.size() || json[at++] != '[')
        return tags;
    bool tag_open = false;
    for (; at < json.size(); ++at) {
        const char c = json[at];
        if (c == '[') {
            tags.emplace_back();
            tag_open = true;
        } else if (c == '"') {
            const std::size_t close = json_string_end(json, at);
            if (tag_open)
                tags.back().push_back(json_unescape(json.substr(at + 1, close - at - 1)));
            // Going on from the closing quote keeps brackets inside a string from opening or
            // closing a tag.
            at = close;
        } else if (c == ']') {
            // With no tag open, this bracket ends the tags array itself. In a text cut off earlier
            // the loop just runs out and the tags read so far are kept.
            if (!tag_open)
                break;
            tag_open = false;
        }
    }
    return tags;
}

}  // namespace quorvel
