#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/text.h"
#include "services/nostr/direct_messages.h"

namespace quorvel {
namespace {

const std::string kOwn(64, 'a');
const std::string kB(64, 'b');
const std::string kC(64, 'c');

std::string gift_wrap(int kind)
{
    return concat({R"({"id":")", std::string(64, '0'), R"(","pubkey":")", kB, R"(","created_at":1,"kind":)",
                   std::to_string(kind), R"(,"tags":[["p","aa"]],"content":"AgAA","sig":")",
                   std::string(128, '1'), "\"}"});
}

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
    EXPECT_FALSE(nostr_dm_unwrap(std::string(64, '1'), gift_wrap(4), &error));
    EXPECT_EQ(error, "unexpected event kind");
    EXPECT_FALSE(nostr_dm_unwrap(std::string(64, '1'), gift_wrap(1059), &error));
    EXPECT_EQ(error, "bad signature");
    EXPECT_FALSE(nostr_dm_unwrap(std::string(64, '1'), gift_wrap(1059), nullptr));

    EXPECT_TRUE(nostr_dm_wrap(std::string(64, '1'), kB, "hello", 1, "").empty());
    EXPECT_EQ(nostr_sign_event(std::string(64, '1'), 1, "hello", {}, 1), "");
}

TEST(NostrDirectMessages, GroupIntoConversationsByTheOtherPeople)
{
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
    EXPECT_EQ(participants(conversations),
              (std::vector<std::vector<std::string>>{{kB}, {kC}, {kOwn}, {kB, kC}}));
    ASSERT_EQ(conversations[0].messages.size(), 2u);
    EXPECT_EQ(conversations[0].messages[0].id, "m1");
    EXPECT_EQ(conversations[0].last_created_at, 20);
}

TEST(NostrDirectMessages, KeepOneOfMessagesWithOneId)
{
    const auto conversations =
        nostr_dm_conversations(kOwn, {message("x", kB, {kOwn}, 9), message("x", kC, {kOwn}, 3)});
    ASSERT_EQ(conversations.size(), 1u);
    EXPECT_EQ(conversations[0].participants, std::vector<std::string>{kC});
}

}  // namespace
}  // namespace quorvel
