/*
 * Checks conversion between hex keys, bech32 names and nostr: references, which texts count as
 * references, how group references are built and how a tag is found. Known examples cover ordinary
 * decoding, and records put together byte by byte as type, length and value cover the malformed
 * ones. Recognising and decoding are separate steps: a text can pass as a reference and still hold
 * no key.
 */
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/bech32.h"
#include "foundation/nostr_identifiers.h"
#include "foundation/text.h"
#include "services/nostr/nostr_ref.h"

namespace quorvel {
namespace {

// The examples of NIP-19.
constexpr std::string_view kKey = "7e7e9c42a91bfef19fa929e5fda1b72e0ebc1a4c1141673e2794234d86addf4e";
constexpr std::string_view kNpub = "npub10elfcs4fr0l0r8af98jlmgdh9c8tcxjvz9qkw038js35mp4dma8qzvjptg";
constexpr std::string_view kProfileKey = "3bf0c63fcb93463407af97a5e5ee64fa883d107ef9e558472c4eb9aaaefa459d";
constexpr std::string_view kNprofile = "nprofile1qqsrhuxx8l9ex335q7he0f09aej04zpazpl0ne2cgukyawd24mayt8gpp4mh"
                                       "xue69uhhytnc9e3k7mgpz4mhxue69uhkg6nzv9ej"
                                       "uumpv34kytnrdaksjlyr9p";

TEST(NostrRef, DecodesTheExamplesOfTheStandard)
{
    EXPECT_EQ(nostr_bech32("npub", kKey), kNpub);
    EXPECT_EQ(nostr_decode_pubkey(kNpub), kKey);
    std::vector<std::string> relays;
    // An nprofile carries relays beside the key; they are returned in the order of their records.
    EXPECT_EQ(nostr_decode_pubkey(kNprofile, &relays), kProfileKey);
    EXPECT_EQ(relays, (std::vector<std::string>{"wss://r.x.com", "wss://djbas.sadkb.com"}));
}

TEST(NostrRef, RecognisesReferencesWithOrWithoutTheScheme)
{
    const std::string hex(64, 'A');
    // Surrounding spaces and the case of the scheme do not matter. With the scheme, a bare prefix
    // such as npub1 is enough, and words such as "Recent" count with or without it.
    for (std::string_view text :
         {std::string_view(" NOSTR:npub10elfcs4fr0l0r8af98jlmgdh9c8tcxjvz9qkw038js35mp4dma8qzvjptg "), kNpub,
          std::string_view("nostr:npub1"), std::string_view("Recent"), std::string_view("nostr:LATEST"),
          std::string_view("messages"), std::string_view("groups@anything"),
          std::string_view("nostr:group@x"), std::string_view(hex), std::string_view("nostr:naddr1x"),
          kNprofile})
        EXPECT_TRUE(is_nostr_ref(text)) << text;
    // Without the scheme, names such as npub1abc or note1.md are refused, so a file path is not
    // mistaken for a note. Keywords must match as whole words: "recently" and "groupsx" are no
    // references.
    for (std::string_view text :
         {"xnostr:npub10elfcs4fr0l0r8af98jlmgdh9c8tcxjvz9qkw038js35mp4dma8qzvjptg", "recently", "group",
          "groupsx", "nostr:", "nostr:   ", "", "note1.md", "npub1abc", "note1x/readme.md"})
        EXPECT_FALSE(is_nostr_ref(text)) << text;
    EXPECT_FALSE(is_nostr_ref(std::string(63, 'a')));
    EXPECT_FALSE(is_nostr_ref(std::string(65, 'a')));
    EXPECT_TRUE(is_nostr_messages_ref(" nostr:Messages"));
    EXPECT_FALSE(is_nostr_messages_ref("messages2"));
}

TEST(NostrRef, DecodesOnlyWellFormedRecords)
{
    const auto profile = [](std::vector<std::uint8_t> records) {
        return bech32_encode_bytes("nprofile", records);
    };
    // A relay record of one byte, then a key record that is complete but only 31 bytes long:
    // decoding fails, yet the relay read before it stays in the caller's list.
    std::vector<std::uint8_t> short_key{1, 1, 'r', 0, 31};
    short_key.insert(short_key.end(), 31, 0xAB);
    std::vector<std::uint8_t> two_keys{0, 32};
    two_keys.insert(two_keys.end(), 32, 0x11);
    two_keys.insert(two_keys.end(), {0, 32});
    two_keys.insert(two_keys.end(), 32, 0x22);
    // A type byte with no length after it is tolerated at the end, and of two complete key records
    // the later one wins.
    two_keys.push_back(9);
    std::vector<std::string> relays;
    EXPECT_FALSE(nostr_decode_pubkey(profile(short_key), &relays));
    EXPECT_EQ(relays, std::vector<std::string>{"r"});
    EXPECT_EQ(nostr_decode_pubkey(profile(two_keys)), std::string(64, '2'));
    // The record claims 40 bytes and only two follow, so reading must stop at the end of the data.
    EXPECT_FALSE(nostr_decode_pubkey(profile({0, 40, 1, 2})));

    // An npub has no records, just the key, so its data must be exactly 32 bytes.
    EXPECT_FALSE(nostr_decode_pubkey(bech32_encode_bytes("npub", std::vector<std::uint8_t>(31, 1))));
    EXPECT_FALSE(nostr_decode_pubkey(bech32_encode_bytes("npub", std::vector<std::uint8_t>(33, 1))));
    EXPECT_EQ(nostr_bech32("npub", kKey.substr(2)), "");
    // "npub1" takes 5 characters, 256 bits at 5 bits each take 52 and the checksum 6, together 63.
    EXPECT_EQ(nostr_bech32("npub", kKey).size(), 63u);
}

TEST(NostrRef, BuildsGroupReferencesOnSecureRelaysOnly)
{
    // Relay and group are written in hex with a dot between them, so "g" becomes 67 and no
    // character of either can be taken for the separator.
    EXPECT_EQ(nostr_group_ref("wss://a", "g"), "nostr:group@7773733a2f2f61.67");
    // The scheme must be lowercase wss, and control characters, DEL included, are refused. The
    // limits are 512 bytes for the relay and 256 for the group; 6 + 507 is one too many.
    for (const auto& [relay, group] :
         std::vector<std::pair<std::string, std::string>>{{"ws://a", "g"},
                                                          {"WSS://a", "g"},
                                                          {"wss://a", ""},
                                                          {"wss://a", std::string(257, 'g')},
                                                          {"wss://a", "a\tb"},
                                                          {"wss://a", "a\x7f"},
                                                          {"wss://" + std::string(507, 'a'), "g"}})
        EXPECT_EQ(nostr_group_ref(relay, group), "") << relay << group;
    // Both parts at their exact limits are still accepted.
    EXPECT_NE(nostr_group_ref("wss://" + std::string(506, 'a'), std::string(256, 'g')), "");
}

TEST(NostrRef, FindsTheFirstTagWithAValue)
{
    // The first "e" tag has no value and is passed over, so element 1 of a found tag can be read
    // without another size check. Names are matched with case, and no match gives null.
    const std::vector<NostrTag> tags{{"e"}, {"p", "1"}, {"e", "2"}, {"e", "3"}};
    ASSERT_NE(first_tag(tags, "e"), nullptr);
    EXPECT_EQ((*first_tag(tags, "e"))[1], "2");
    EXPECT_EQ(first_tag(tags, "E"), nullptr);
}

}  // namespace
}  // namespace quorvel
