/*
 * Recognises and builds textual references to Nostr keys, events, groups and views, and finds tags
 * by name, with no state between calls.
 */
#include "services/nostr/nostr_ref.h"

#include <algorithm>
#include <cstddef>

#include "foundation/bech32.h"
#include "foundation/byte_coding.h"
#include "foundation/text.h"

namespace quorvel {

// With "nostr:" in front, stripping makes `ref` differ from the trimmed text, so "nostr:note1x"
// passes by its start alone, without decoding.
bool is_nostr_ref(std::string_view text)
{
    const std::string_view ref = strip_nostr_prefix(text);
    if (is_hex64(ref) || is_one_of_ci(ref, {"recent", "firehose", "latest", "messages", "groups"}) ||
        starts_with_any_ci(ref, {"groups@", "group@"}))
        return true;
    // Without the scheme it has to be the real thing, or a file called note1.md would count.
    return starts_with_any_ci(ref, {"note1", "nevent1", "npub1", "nprofile1", "naddr1"}) &&
           (ref != trimmed(text, kAsciiSpaces) || bech32_decode_bytes(ref, kLongestNostrIdentifier));
}

bool is_nostr_messages_ref(std::string_view text)
{
    return equals_ci(strip_nostr_prefix(text), "messages");
}

// Hexadecimal keeps the "." between the parts unambiguous whatever they contain: the group id "g1"
// ends the address as ".6731".
std::string nostr_group_ref(std::string_view relay, std::string_view group_id)
{
    constexpr std::size_t kLongestRelay = 512;
    constexpr std::size_t kLongestGroupId = 256;
    if (!relay.starts_with("wss://") || relay.size() > kLongestRelay || group_id.empty() ||
        group_id.size() > kLongestGroupId || std::ranges::any_of(group_id, is_ascii_control))
        return {};
    return "nostr:group@" + hex_encode(relay) + "." + hex_encode(group_id);
}

// The size test comes first so that `tag[0]` is not read from an empty tag. The pointer leads into
// `tags` and lasts only while that vector is unchanged.
const NostrTag* first_tag(const std::vector<NostrTag>& tags, std::string_view name)
{
    const auto found =
        std::ranges::find_if(tags, [name](const NostrTag& tag) { return tag.size() >= 2 && tag[0] == name; });
    return found == tags.end() ? nullptr : &*found;
}

}  // namespace quorvel
