/*
 * Tests encrypted Nostr direct messages from wrapping to grouping. A message lies in a seal signed
 * by its sender, and the seal lies in a gift wrap signed by a one-time key, so opening one means
 * checking kind, signature and encryption layer by layer. The first tests run without a signature
 * backend and show where that work stops; grouping needs no backend at all. The later ones install
 * ScopedFakeNostr, which must exist before keys are derived or events signed.
 */
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/text.h"
#include "services/nostr/direct_messages.h"
#include "services/nostr/nip44.h"
#include "services/nostr/nostr_event.h"
#include "support/fake_nostr.h"

namespace quorvel {
namespace {

const std::string kOwn(64, 'a');
const std::string kB(64, 'b');
const std::string kC(64, 'c');

// Builds a well-formed event whose id and signature are filler. Only the kind varies, so a test
// can choose whether the kind check or the signature check refuses it.
std::string gift_wrap(int kind)
{
    return concat({R"({"id":")", std::string(64, '0'), R"(","pubkey":")", kB, R"(","created_at":1,"kind":)",
                   std::to_string(kind), R"(,"tags":[["p","aa"]],"content":"AgAA","sig":")",
                   std::string(128, '1'), "\"}"});
}

// Sets just the fields that grouping looks at and leaves the rest at their defaults.
NostrDm message(std::string id, std::string author, std::vector<std::string> to, std::int64_t at)
{
    return {.id = std::move(id), .pubkey = std::move(author), .recipients = std::move(to), .created_at = at};
}

std::vector<std::vector<std::string>> participants(const std::vector<NostrDmConversation>& conversations)
{
    std::vector<std::vector<std::string>> out;
    for (const NostrDmConversation& conversation : conversations)
        out.push_back(conversation.participants);
    return out;
}

TEST(NostrDirectMessages, StopAtTheFirstLayerWithoutASignatureBackend)
{
    std::string error;
    // The kind is checked before the signature. Kind 4 is refused as such, while 1059 passes that
    // check and fails at the signature.
    EXPECT_FALSE(nostr_dm_unwrap(std::string(64, '1'), gift_wrap(4), &error));
    EXPECT_EQ(error, "unexpected event kind");
    EXPECT_FALSE(nostr_dm_unwrap(std::string(64, '1'), gift_wrap(1059), &error));
    EXPECT_EQ(error, "bad signature");
    EXPECT_FALSE(nostr_dm_unwrap(std::string(64, '1'), gift_wrap(1059), nullptr));

    // Without a backend nothing can be signed, which shows as an empty list or an empty string and
    // not as an exception.
    EXPECT_TRUE(nostr_dm_wrap(std::string(64, '1'), kB, "hello", 1, "").empty());
    EXPECT_EQ(nostr_sign_event(std::string(64, '1'), 1, "hello", {}, 1), "");
}

TEST(NostrDirectMessages, GroupIntoConversationsByTheOtherPeople)
{
    // Keys in capitals must fall into the same conversation as those in lower case. The last
    // message has no id and is dropped; otherwise its time of 99 would move kC to the front.
    const std::vector<NostrDm> messages{
        message("m1", kB, {kOwn}, 10),
        message("m2", kOwn, {ascii_upper(kB)}, 20),
        message("m3", ascii_upper(kOwn), {kOwn}, 15),
        message("m4", kOwn, {kB, kC}, 5),
        message("m0", kC, {kOwn}, 20),
        message("", kC, {kOwn}, 99),
    };
    const std::vector<NostrDmConversation> conversations =
        nostr_dm_conversations(ascii_upper(kOwn), messages);
    // Conversations are sorted by their newest message: 20 for kB and for kC, 15 for the note to
    // self, 5 for the group. The own key is left out of the participants unless nobody else takes
    // part.
    EXPECT_EQ(participants(conversations),
              (std::vector<std::vector<std::string>>{{kB}, {kC}, {kOwn}, {kB, kC}}));
    ASSERT_EQ(conversations[0].messages.size(), 2u);
    // Within a conversation the order is reversed, with the oldest message first.
    EXPECT_EQ(conversations[0].messages[0].id, "m1");
    EXPECT_EQ(conversations[0].last_created_at, 20);
}

TEST(NostrDirectMessages, KeepOneOfMessagesWithOneId)
{
    // Both messages claim the id "x". The one from kC, dated 3, is kept, and kB gets no
    // conversation at all.
    const auto conversations =
        nostr_dm_conversations(kOwn, {message("x", kB, {kOwn}, 9), message("x", kC, {kOwn}, 3)});
    ASSERT_EQ(conversations.size(), 1u);
    EXPECT_EQ(conversations[0].participants, std::vector<std::string>{kC});
}

}  // namespace
}  // namespace quorvel

namespace quorvel {
namespace {

using test::fake_public_key;

// These are secret keys; the matching public ones come from fake_public_key.
const std::string kAlice(64, '1');
const std::string kBob(64, '2');

// Builds the innermost event, which carries no signature. With upper_id its correct id is written
// in capitals, to test that ids are compared exactly.
std::string rumor(const std::string& pubkey, int kind, const std::vector<NostrTag>& tags,
                  bool upper_id = false)
{
    // The braces are left off because the same members are used twice: first to compute the id,
    // then behind it in the finished event.
    const std::string body =
        concat({R"("pubkey":")", pubkey, R"(","created_at":5,"kind":)", std::to_string(kind), R"(,"tags":)",
                nostr_tags_json(tags), R"(,"content":"hi")"});
    const std::string id = nostr_event_id("{" + body + "}").value();
    return concat({R"({"id":")", upper_id ? ascii_upper(id) : id, "\",", body, "}"});
}

/// Seals a message from `sender` and wraps it for `recipient`, as a sending client would.
std::string gift_wrap_of(const std::string& message, const std::string& sender, const std::string& recipient)
{
    // Both parties are passed as secret keys, so the recipient's public key has to be derived for
    // the encryption and the tag.
    const std::string to = fake_public_key(recipient);
    const std::string one_time(64, '9');
    // The seal is signed with the sender's own key, which ties the message to its author. Kind 13
    // marks it as a seal.
    const std::string seal = nostr_sign_event(
        sender, 13, nostr_nip44_encrypt(nostr_nip44_conversation_key(sender, to), message, ""), {}, 5);
    // The outer event is signed with the one-time key, so it reveals the recipient in its tag but
    // not the sender.
    return nostr_sign_event(one_time, 1059,
                            nostr_nip44_encrypt(nostr_nip44_conversation_key(one_time, to), seal, ""),
                            {{"p", to}}, 5);
}

TEST(NostrDirectMessages, WrapForBothSidesAndOpenWithACurveBackend)
{
    const test::ScopedFakeNostr fake;
    const std::string bob = fake_public_key(kBob);
    const std::vector<NostrGiftWrap> wraps =
        nostr_dm_wrap(kAlice, ascii_upper(bob), "hello", 1700000000, "Hi");
    // The second wrap is the sender's own copy. Without it the sender could not read the message
    // again, as the first is encrypted for the recipient.
    ASSERT_EQ(wraps.size(), 2u);
    EXPECT_EQ(wraps[0].recipient, bob);
    EXPECT_EQ(wraps[1].recipient, fake_public_key(kAlice));
    // Both copies hold the same message, and the shared id lets them be recognised as one.
    EXPECT_EQ(wraps[0].message_id, wraps[1].message_id);
    EXPECT_EQ(nostr_verify_event(wraps[0].event), NostrVerifyResult::Signed);

    std::string error;
    const std::optional<NostrDm> received = nostr_dm_unwrap(kBob, wraps[0].event, &error);
    ASSERT_TRUE(received) << error;
    EXPECT_EQ(received->content, "hello");
    EXPECT_EQ(received->subject, "Hi");
    EXPECT_EQ(received->pubkey, fake_public_key(kAlice));
    EXPECT_EQ(received->recipients, std::vector<std::string>{bob});
    EXPECT_EQ(received->id, wraps[0].message_id);
    // This is the time given to nostr_dm_wrap, kept inside the encrypted message.
    EXPECT_EQ(received->created_at, 1700000000);
    EXPECT_EQ(nostr_dm_unwrap(kAlice, wraps[1].event), received);
    // The second wrap is encrypted for Alice, so Bob's key fails at the authentication code before
    // anything is decrypted.
    EXPECT_FALSE(nostr_dm_unwrap(kBob, wraps[1].event, &error));
    EXPECT_EQ(error, "invalid MAC");

    // In a note to self the recipient and the sender are the same, so one copy is enough.
    EXPECT_EQ(nostr_dm_wrap(kAlice, fake_public_key(kAlice), "note to self", 1, "").size(), 1u);
    EXPECT_TRUE(nostr_dm_wrap(kAlice, bob, "", 1, "").empty());
    // The first key is one character short; the next has the right length but ends in a letter
    // that is no hex digit.
    EXPECT_TRUE(nostr_dm_wrap(kAlice, bob.substr(1), "hello", 1, "").empty());
    EXPECT_TRUE(nostr_dm_wrap(kAlice, bob.substr(1) + "x", "hello", 1, "").empty());
}

TEST(NostrDirectMessages, OpenOnlyMessagesThatTheSealVouchesFor)
{
    const test::ScopedFakeNostr fake;
    const std::string alice = fake_public_key(kAlice);
    // All three are sealed and wrapped correctly, so the refusal must come from the message
    // itself: a foreign author, an id in capitals or kind 1.
    const std::pair<std::string, std::string_view> refused[] = {
        {rumor(fake_public_key(kBob), 14, {}), "sender does not match the seal"},
        {rumor(alice, 14, {}, true), "bad message id"},
        {rumor(alice, 1, {}), "not a direct message"},
    };
    for (const auto& [message, reason] : refused) {
        std::string error;
        EXPECT_FALSE(nostr_dm_unwrap(kBob, gift_wrap_of(message, kAlice, kBob), &error));
        EXPECT_EQ(error, reason);
    }

    const std::string a(64, 'a');
    const std::string b(64, 'b');
    // Repeated p tags are all kept in order. Of several e tags the first counts, of several
    // subjects the last, and an e tag without a value is skipped.
    const std::vector<NostrTag> tags{{"p", a},   {"p", b},          {"p", a},          {"e", "X"},
                                     {"e", "Y"}, {"subject", "S1"}, {"subject", "S2"}, {"e"}};
    const std::optional<NostrDm> opened =
        nostr_dm_unwrap(kBob, gift_wrap_of(rumor(alice, 15, tags), kAlice, kBob));
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->recipients, (std::vector<std::string>{a, b, a}));
    EXPECT_EQ(opened->reply_to, "X");
    EXPECT_EQ(opened->subject, "S2");
    // Kind 15 is accepted as a direct message just like kind 14.
    EXPECT_EQ(opened->kind, 15);
}

}  // namespace
}  // namespace quorvel
