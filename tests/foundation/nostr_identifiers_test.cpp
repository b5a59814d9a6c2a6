/*
 * Checks that Nostr event ids and public keys are read from bech32 and turned into lowercase hex,
 * and that one sort is not taken for the other.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/bech32.h"
#include "foundation/nostr_identifiers.h"
#include "foundation/text.h"

namespace quorvel {
namespace {

TEST(NostrIdentifiers, DecodeOnlyTheirOwnSort)
{
    const std::string hex(64, 'a');
    const std::string note = nostr_bech32("note", ascii_upper(hex));
    EXPECT_EQ(nostr_decode_event_id(" NOSTR:" + note + "\n"), hex);
    EXPECT_EQ(nostr_decode_event_id(ascii_upper(hex)), hex);
    EXPECT_EQ(nostr_decode_pubkey(nostr_bech32("npub", hex)), hex);
    EXPECT_FALSE(nostr_decode_pubkey(note));
    EXPECT_FALSE(nostr_decode_pubkey(hex));
    // Two digits fewer leave 31 bytes instead of 32, which is answered with an empty string.
    EXPECT_EQ(nostr_bech32("npub", hex.substr(2)), "");
}

TEST(NostrIdentifiers, CarryRelayHintsAmongRecordsOfOtherTypes)
{
    // Records are type, length, value: type 1 with the two bytes "ws", an unknown type 3 to be
    // skipped, then type 0 with the 32-byte id.
    std::vector<std::uint8_t> records{1, 2, 'w', 's', 3, 1, 7, 0, 32};
    records.insert(records.end(), 32, 0xAA);
    std::vector<std::string> relays;
    EXPECT_EQ(nostr_decode_event_id(bech32_encode_bytes("nevent", records), &relays), std::string(64, 'a'));
    EXPECT_EQ(relays, std::vector<std::string>{"ws"});
}

}  // namespace
}  // namespace quorvel
