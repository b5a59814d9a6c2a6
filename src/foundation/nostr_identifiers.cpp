#include "foundation/nostr_identifiers.h"

#include <cstddef>
#include <cstdint>

#include "foundation/bech32.h"
#include "foundation/byte_coding.h"
#include "foundation/text.h"

namespace quorvel {
namespace {

constexpr std::size_t kIdentifierSize = 32;

enum class RecordType : std::uint8_t { Identifier, Relay };
constexpr std::size_t kRecordHeadSize = 2;

/// The prefixes under which one sort of identifier stands alone, and among type-length-value records.
struct Forms {
    std::string_view bare;
    std::string_view with_records;
};

std::optional<std::string> parse_nip19_tlvs(std::string_view records, std::vector<std::string>* relays)
{
    std::optional<std::string> identifier;
    while (records.size() >= kRecordHeadSize) {
        const auto type = static_cast<RecordType>(records[0]);
        const std::size_t length = static_cast<unsigned char>(records[1]);
        const std::string_view value = records.substr(kRecordHeadSize, length);
        if (value.size() < length)
            return std::nullopt;
        if (type == RecordType::Identifier && length == kIdentifierSize)
            identifier = hex_encode(value);
        else if (type == RecordType::Relay && relays)
            relays->emplace_back(value);
        records.remove_prefix(kRecordHeadSize + length);
    }
    return identifier;
}

std::optional<std::string> decode(std::string_view text, Forms forms, std::vector<std::string>* relays)
{
    const std::optional<Bech32Data> data = bech32_decode_bytes(text, kLongestNostrIdentifier);
    if (!data || (data->hrp != forms.bare && data->hrp != forms.with_records))
        return std::nullopt;
    const std::string payload(data->bytes.begin(), data->bytes.end());
    if (data->hrp == forms.with_records)
        return parse_nip19_tlvs(payload, relays);
    return payload.size() == kIdentifierSize ? std::optional(hex_encode(payload)) : std::nullopt;
}

}  // namespace

std::string_view strip_nostr_prefix(std::string_view text)
{
    text = trimmed(text, kAsciiSpaces);
    consume_prefix_ci(text, "nostr:");
    return text;
}

bool is_hex64(std::string_view text)
{
    return text.size() == 2 * kIdentifierSize && consists_of(text, is_hex_digit);
}

std::string nostr_bech32(std::string_view prefix, std::string_view hex)
{
    const std::optional<std::string> bytes = hex_decode(hex);
    if (!bytes || bytes->size() != kIdentifierSize)
        return {};
    return bech32_encode_bytes(prefix, std::vector<std::uint8_t>(bytes->begin(), bytes->end()));
}

std::optional<std::string> nostr_decode_pubkey(std::string_view text, std::vector<std::string>* relays)
{
    return decode(strip_nostr_prefix(text), {"npub", "nprofile"}, relays);
}

std::optional<std::string> nostr_decode_event_id(std::string_view text, std::vector<std::string>* relays)
{
    text = strip_nostr_prefix(text);
    return is_hex64(text) ? ascii_lower(text) : decode(text, {"note", "nevent"}, relays);
}

}  // namespace quorvel
