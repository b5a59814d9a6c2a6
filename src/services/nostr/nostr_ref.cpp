#include "services/nostr/nostr_ref.h"

#include <algorithm>
#include <cstdint>

#include "foundation/bech32.h"
#include "foundation/byte_coding.h"
#include "foundation/text.h"

namespace quorvel {
namespace {

constexpr std::size_t kLongestIdentifier = 5000;
constexpr std::size_t kKeyBytes = 32;

/// Reads the records of an nprofile or nevent (NIP-19): a type, a length, and so many bytes.
std::optional<std::string> parse_nip19_tlvs(std::string_view payload, std::vector<std::string>* relays)
{
    constexpr char kSpecial = 0;
    constexpr char kRelay = 1;
    std::optional<std::string> key;
    while (payload.size() >= 2) {
        const std::size_t length = static_cast<unsigned char>(payload[1]);
        const std::string_view value = payload.substr(2, length);
        if (value.size() < length)
            return std::nullopt;
        if (payload[0] == kSpecial && length == kKeyBytes)
            key = hex_encode(value);
        if (payload[0] == kRelay && relays)
            relays->emplace_back(value);
        payload.remove_prefix(2 + length);
    }
    return key;
}

/// The two ways of writing one thing: bare, and with hints.
struct Forms {
    std::string_view bare;
    std::string_view hinted;
};

std::optional<std::string> decode(std::string_view text, Forms forms, std::vector<std::string>* relays)
{
    const auto data = bech32_decode_bytes(strip_nostr_prefix(text), kLongestIdentifier);
    if (!data)
        return std::nullopt;
    const std::string payload(data->bytes.begin(), data->bytes.end());
    if (data->hrp == forms.bare && payload.size() == kKeyBytes)
        return hex_encode(payload);
    return data->hrp == forms.hinted ? parse_nip19_tlvs(payload, relays) : std::nullopt;
}

}  // namespace

bool is_nostr_ref(std::string_view text)
{
    const std::string_view ref = strip_nostr_prefix(text);
    if (is_hex64(ref) || is_one_of_ci(ref, {"recent", "firehose", "latest", "messages", "groups"}) ||
        starts_with_any_ci(ref, {"groups@", "group@"}))
        return true;
    // Without the scheme it has to be the real thing, or a file called note1.md would count.
    return starts_with_any_ci(ref, {"note1", "nevent1", "npub1", "nprofile1", "naddr1"}) &&
           (ref != trimmed(text, kAsciiSpaces) || bech32_decode_bytes(ref, kLongestIdentifier));
}

bool is_nostr_messages_ref(std::string_view text)
{
    return equals_ci(strip_nostr_prefix(text), "messages");
}

std::optional<std::string> nostr_decode_pubkey(std::string_view text, std::vector<std::string>* relays)
{
    return decode(text, {"npub", "nprofile"}, relays);
}

std::optional<std::string> nostr_decode_event_id(std::string_view text, std::vector<std::string>* relays)
{
    if (const std::string_view ref = strip_nostr_prefix(text); is_hex64(ref))
        return ascii_lower(ref);
    return decode(text, {"note", "nevent"}, relays);
}

std::string nostr_bech32(std::string_view hrp, std::string_view hex)
{
    if (!is_hex64(hex))
        return {};
    const std::string bytes = *hex_decode(hex);
    return bech32_encode_bytes(hrp, std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

std::string nostr_group_ref(std::string_view relay, std::string_view group_id)
{
    constexpr std::size_t kLongestRelay = 512;
    constexpr std::size_t kLongestGroupId = 256;
    if (!relay.starts_with("wss://") || relay.size() > kLongestRelay || group_id.empty() ||
        group_id.size() > kLongestGroupId || std::ranges::any_of(group_id, is_ascii_control))
        return {};
    return "nostr:group@" + hex_encode(relay) + "." + hex_encode(group_id);
}

std::string_view strip_nostr_prefix(std::string_view text)
{
    text = trimmed(text, kAsciiSpaces);
    consume_prefix_ci(text, "nostr:");
    return text;
}

bool is_hex64(std::string_view text)
{
    return text.size() == 2 * kKeyBytes && consists_of(text, is_hex_digit);
}

const NostrTag* first_tag(const std::vector<NostrTag>& tags, std::string_view name)
{
    const auto found =
        std::ranges::find_if(tags, [name](const NostrTag& tag) { return tag.size() >= 2 && tag[0] == name; });
    return found == tags.end() ? nullptr : &*found;
}

}  // namespace quorvel
