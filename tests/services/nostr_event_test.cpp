/*
 * Checks how Nostr events given as JSON text are hashed, read and verified. The helpers put a
 * member list into an object with a fixed pubkey, and tagged() adds an id and a signature on
 * request, so the same event serves the hashing, tag and verification cases. Ids are compared with
 * fixed values because one differing byte in the hashed text gives another id.
 */
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/text.h"
#include "services/nostr/nostr_event.h"

// The expected ids were computed with Python: sha256 of json.dumps([0, pubkey, created_at, kind, tags,
// content], separators=(",", ":"), ensure_ascii=False).

namespace quorvel {
namespace {

constexpr std::string_view kKey = "79be667ef9dcbbac55a06295ce870b07029bfcdb2dce28d959f2815b16f81798";
constexpr std::string_view kTaggedId = "b874738556fae54583fc0fde0ecd37e10d4707b43ceef5c753cd696659273663";

std::string event(std::string_view members)
{
    // The members come without braces or a trailing comma, since the closing brace follows them
    // directly.
    return concat({"{\"pubkey\":\"", kKey, "\",", members, "}"});
}

std::string tagged(std::string_view id = "", std::string_view sig = "")
{
    // Neither value is checked here, so tests can pass malformed ones; an empty one leaves its
    // member out.
    std::string extra;
    if (!id.empty())
        extra = concat({",\"id\":\"", id, "\""});
    if (!sig.empty())
        extra += concat({",\"sig\":\"", sig, "\""});
    return event(
        concat({R"("created_at":1700000000,"kind":1,"tags":[["e","x"],[],["p"]],"content":"hello")", extra}));
}

TEST(NostrEvent, HasTheIdEveryOtherProgramComputes)
{
    EXPECT_EQ(nostr_event_id(tagged()), kTaggedId);
    // The hash is taken over a fixed array of the values and not over the received text, so other
    // member order and spacing give the same id.
    const std::string spaced =
        concat({"{ \"content\" : \"hello\",\n\t\"tags\" : [ [ \"e\" , \"x\" ] , [ ] , "
                "[\"p\"] ] ,\r\n \"kind\":1, \"created_at\" : 1700000000 , \"pubkey\":\"",
                kKey, "\" }"});
    EXPECT_EQ(nostr_event_id(spaced), kTaggedId);

    const std::string escapes = event("\"created_at\":1700000000,\"kind\":1,\"tags\":[],\"content\":"
                                      "\"line\\nquote\\\" back\\\\ cr\\r tab\\t "
                                      "bs\\b ff\\f nul\\u0000 us\\u001f del\x7f slash\\/ \\u00e9\"");
    EXPECT_EQ(nostr_event_id(escapes), "7acbf02b3d11737d33918095dd04881898084734771a8cf8d61b854fec346901");

    // A content that spells a member's name is no member.
    EXPECT_EQ(nostr_event_id(event(R"("content":"kind","created_at":0,"tags":[],"kind":65535)")),
              "619a454275ff4e6af0f15686cef119c96422ca721ac3d5e62e4b2ac847c293c7");
}

TEST(NostrEvent, HasNoIdWhenIllFormed)
{
    const std::string_view rest = R"("content":"","tags":[])";
    // The kind may go up to 65535, and both numbers must be plain digits with no sign, fraction,
    // exponent or quotes. A repeated member is refused even when both values agree.
    for (std::string_view members :
         {R"("created_at":1,"kind":65536,)", R"("created_at":-1,"kind":1,)", R"("created_at":1.5,"kind":1,)",
          R"("created_at":1e3,"kind":1,)", R"("created_at":"1","kind":1,)",
          R"("created_at":1,"kind":1,"kind":1,)", R"("created_at":1,)", R"("kind":1,)"})
        EXPECT_FALSE(nostr_event_id(event(concat({members, rest})))) << members;
    // The tags must be a list of lists of strings with no trailing commas. The last text has a
    // good list of its own, yet is refused beside an object that holds another.
    for (std::string_view tags :
         {"", R"(,"tags":null)", R"(,"tags":"x")", R"(,"tags":[["e",1]])", R"(,"tags":[["e",]])",
          R"(,"tags":[["e"],])", R"(,"tags":["e"])", R"(,"tags":[["e"])", R"(,"x":{"tags":[]},"tags":[])"})
        EXPECT_FALSE(nostr_event_id(event(concat({R"("created_at":1,"kind":1,"content":"")", tags}))))
            << tags;
    // The pubkey must be 64 lowercase digits; it is not folded, unlike the id and signature in
    // verification.
    for (std::string key : {ascii_upper(kKey), std::string(kKey.substr(1)), std::string(kKey) + "0"})
        EXPECT_FALSE(
            nostr_event_id(concat({R"({"pubkey":")", key, R"(","created_at":1,"kind":1,)", rest, "}"})));
}

TEST(NostrEvent, ReadsTagsInOrderKeepingEmptyOnes)
{
    // The old entry shows that the output is replaced and not added to.
    std::vector<NostrTag> tags{{"stale"}};
    EXPECT_TRUE(nostr_event_tags(tagged(), tags));
    EXPECT_EQ(tags, (std::vector<NostrTag>{{"e", "x"}, {}, {"p"}}));
    // On failure the tags read before the bad one remain, so the return value has to be looked at
    // before the list is used. No pubkey is needed for this reading.
    EXPECT_FALSE(nostr_event_tags(R"({"tags":[["a"],["b",2]]})", tags));
    EXPECT_EQ(tags, std::vector<NostrTag>{{"a"}});
}

TEST(NostrEvent, WritesTheEscapesOfTheIdComputation)
{
    EXPECT_EQ(nostr_json_string(std::string("\b\t\n\f\r\"\\\x01\x1b\x7f/\xc3\xa9", 13)),
              "\"\\b\\t\\n\\f\\r\\\"\\\\\\u0001\\u001b\x7f/\xc3\xa9\"");
}

TEST(NostrEvent, IsAtBestHashOnlyWithoutASignatureBackend)
{
    const std::string sig(128, 'a');
    // HashOnly means that the id matches the computed hash and the signature has the right form:
    // 128 repeated letters are enough, so it says nothing about who signed.
    EXPECT_EQ(nostr_verify_event(tagged(kTaggedId, sig)), NostrVerifyResult::HashOnly);
    EXPECT_EQ(nostr_verify_event(tagged(ascii_upper(kTaggedId), ascii_upper(sig))),
              NostrVerifyResult::HashOnly);
    for (const std::string& bad_sig :
         {std::string(127, 'a'), std::string(129, 'a'), std::string(127, 'a') + "g"})
        EXPECT_EQ(nostr_verify_event(tagged(kTaggedId, bad_sig)), NostrVerifyResult::Invalid);
    // This id has the right length and digits but is not the event's hash, and an absent id fails
    // in the same way.
    EXPECT_EQ(nostr_verify_event(tagged(std::string(64, '0'), sig)), NostrVerifyResult::Invalid);
    EXPECT_EQ(nostr_verify_event(tagged("", sig)), NostrVerifyResult::Invalid);
}

}  // namespace
}  // namespace quorvel
