/*
 * Checks which kind and tags a reply to a Nostr event gets, or why there can be none. The kind of
 * the answered event decides: text notes get NIP-10 tags, group chat gets h and q tags, and other
 * kinds get a comment of kind 1111 or an error. Tags are compared as whole lists, so their order
 * counts as well. Two further tests read relay addresses from tags and tags from raw event text.
 */
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/text.h"
#include "services/nostr/reply_plan.h"

namespace quorvel {
namespace {

using Tags = std::vector<NostrTag>;

// Ids and keys are 64 hex digits. Each constant repeats a different digit, so a failed comparison
// shows at once which one is out of place.
const std::string kId(64, 'e');
const std::string kAuthor(64, 'a');
const std::string kSelf(64, 'f');
const std::string kRoot(64, '1');
const std::string kOther(64, 'b');
constexpr std::string_view kRelay = "wss://relay.example";

TEST(NostrReplyPlan, AnswersATextNoteByNip10)
{
    // The id goes in with capitals and comes out in lower case. With no earlier tags the answered
    // note is itself the root of the thread.
    const NostrReplyPlan first = nostr_reply_plan(1, ascii_upper(kId), kAuthor, {}, kRelay, kSelf);
    EXPECT_EQ(first.kind, 1);
    EXPECT_EQ(first.tags, (Tags{{"e", kId, "wss://relay.example", "root", kAuthor}, {"p", kAuthor}}));
    // The writer is not notified of a reply to their own note, so the p tag is missing.
    EXPECT_EQ(nostr_reply_plan(1, kId, kSelf, {}, kRelay, kSelf).tags,
              (Tags{{"e", kId, "wss://relay.example", "root", kSelf}}));

    // The root is carried over, the answered note becomes the "reply", and the earlier reply is
    // dropped. In the p tags the author comes first and the writer is left out. The two spellings
    // of kOther merge into one, and malformed ids are skipped.
    const Tags marked{{"e", kRoot, "", "root"},
                      {"e", kOther, "", "reply"},
                      {"e", "short", "", "root"},
                      {"p", ascii_upper(kOther)},
                      {"p", kAuthor},
                      {"p", kSelf},
                      {"p", "bad"},
                      {"p", kOther}};
    EXPECT_EQ(nostr_reply_tags(kId, kAuthor, marked, kRelay, kSelf),
              (Tags{{"e", kRoot, "", "root"},
                    {"e", kId, "wss://relay.example", "reply", kAuthor},
                    {"p", kAuthor},
                    {"p", kOther}}));
    // Without markers the first valid e tag is the root; "x" is no id, so that is kRoot.
    const Tags positional{{"e", "x"}, {"e", kRoot}, {"e", kOther}};
    EXPECT_EQ(nostr_reply_tags(kId, kAuthor, positional, "", kSelf).front(),
              (NostrTag{"e", kRoot, "", "root"}));
    // A malformed id of the answered note gives no tags at all instead of a partial list.
    EXPECT_TRUE(nostr_reply_tags("x", kAuthor, {}, "", kSelf).empty());
}

TEST(NostrReplyPlan, RefusesWhatCannotBeAnswered)
{
    const std::pair<int, std::string_view> cases[] = {
        {0, "replies to profiles are not possible"},
        {3, "replies to follow lists are not possible"},
        {1059, "replies to private messages are not possible"},
        {5, "replies to deletion requests are not possible"},
        {16, "replies to reposts are not possible"},
        {7, "replies to reactions are not possible"},
        {9735, "replies to zaps are not possible"},
        {10002, "replies to lists are not possible"},
        {20001, "replies to ephemeral events are not possible"}};
    for (const auto& [kind, error] : cases) {
        const NostrReplyPlan plan = nostr_reply_plan(kind, kId, kAuthor, {}, kRelay, kSelf);
        EXPECT_EQ(plan.error, error);
        // 0 is also the kind of a profile, so a caller must go by the error and not by the kind.
        EXPECT_EQ(plan.kind, 0);
        EXPECT_TRUE(plan.tags.empty());
    }
    // One digit short: an author of 63 characters is refused even for a kind that can be answered.
    EXPECT_EQ(nostr_reply_plan(1, kId, kAuthor.substr(1), {}, "", kSelf).error, "not a Nostr event");
}

TEST(NostrReplyPlan, AnswersGroupChatWithinItsGroup)
{
    // The first h tag has no value and is passed over, so "room" is the group and "other" is
    // ignored.
    const Tags group{{"h"}, {"h", "room"}, {"h", "other"}};
    EXPECT_EQ(nostr_reply_plan(9, kId, kAuthor, group, kRelay, kSelf).tags,
              (Tags{{"h", "room"}, {"q", kId, "wss://relay.example", kAuthor}, {"p", kAuthor}}));
    // A chat message without a group is still answered, merely without an h tag.
    EXPECT_EQ(nostr_reply_plan(9, kId, kSelf, {}, kRelay, kSelf).tags,
              (Tags{{"q", kId, "wss://relay.example", kSelf}}));
}

TEST(NostrReplyPlan, CommentsOnEverythingElse)
{
    const std::string at(kRelay);
    // Capital tags name what the discussion is about, small ones what is answered directly; here
    // both are the article. Its address joins kind, author and d tag. The writer is the author
    // here, yet the p tag stays, unlike in replies to notes.
    EXPECT_EQ(nostr_reply_plan(30023, kId, kAuthor, {{"d", "post"}, {"h", "g"}}, kRelay, kAuthor),
              (NostrReplyPlan{.kind = 1111,
                              .tags = {{"A", "30023:" + kAuthor + ":post", at},
                                       {"K", "30023"},
                                       {"P", kAuthor, at},
                                       {"a", "30023:" + kAuthor + ":post", at},
                                       {"e", kId, at, kAuthor},
                                       {"k", "30023"},
                                       {"p", kAuthor, at},
                                       {"h", "g"}}}));
    // A missing d tag leaves the last part of the address empty, but the colon before it stays.
    EXPECT_EQ(nostr_reply_plan(30000, kId, kAuthor, {}, kRelay, kSelf).tags[0][1], "30000:" + kAuthor + ":");
    // A kind without an address is named by its id alone, so there are E and e tags but no A or a.
    // An unknown relay leaves an empty field, which keeps the author in fourth place.
    EXPECT_EQ(nostr_reply_plan(-3, kId, kAuthor, {}, "", kSelf).tags, (Tags{{"E", kId, "", kAuthor},
                                                                            {"K", "-3"},
                                                                            {"P", kAuthor, ""},
                                                                            {"e", kId, "", kAuthor},
                                                                            {"k", "-3"},
                                                                            {"p", kAuthor, ""}}));

    // When a comment is answered, its E, K and P tags are copied, so the thread keeps its subject,
    // and the small tags name the comment itself. "x" is no scope tag and "I" has no value, so
    // both are dropped.
    const Tags scope{{"E", kRoot, "", kOther}, {"K", "1"}, {"P", kOther}, {"x", "y"}, {"I"}};
    EXPECT_EQ(nostr_reply_plan(1111, kId, kAuthor, scope, "", kSelf).tags, (Tags{{"E", kRoot, "", kOther},
                                                                                 {"K", "1"},
                                                                                 {"P", kOther},
                                                                                 {"e", kId, "", kAuthor},
                                                                                 {"k", "1111"},
                                                                                 {"p", kAuthor, ""}}));
    // K without a value does not count, which leaves the scope incomplete, and the reply is
    // refused with no tags.
    const NostrReplyPlan unscoped = nostr_reply_plan(1111, kId, kAuthor, {{"E", kRoot}, {"K"}}, "", kSelf);
    EXPECT_EQ(unscoped.error, "the comment does not name what it comments on");
    EXPECT_TRUE(unscoped.tags.empty());
}

TEST(NostrReplyPlan, ListsAtMostFiveDistinctInboxRelays)
{
    const Tags tags{{"relay", " wss://a/ "}, {"relay", "wss://a"},   {"relay", "WS://b"},
                    {"relay", "https://c"},  {"relay", "d.example"}, {"relay", "wss://"},
                    {"relay", "ws://e//"},   {"r", "wss://x"},       {"relay", "wss://f"},
                    {"relay", "wss://g"}};
    EXPECT_EQ(nostr_dm_relay_tags(tags),
              (std::vector<std::string>{"wss://a", "WS://b", "wss://", "ws://e", "wss://f"}));
}

TEST(NostrReplyPlan, ReadsTagsLenientlyFromEventText)
{
    // The first "tags" key wins over the second, and a blank before its colon does no harm. The
    // number 5 is left out because values must be strings, while an empty tag is kept.
    EXPECT_EQ(nostr_event_tags(R"({"content":"x","tags" : [["e","a\"b",5],["t"],[]],"tags":[["z"]]})"),
              (Tags{{"e", "a\"b"}, {"t"}, {}}));
    // An inner array becomes a tag of its own; the "d" and the ["e"] after it are not in the
    // result.
    EXPECT_EQ(nostr_event_tags(R"({"tags":[["a",["b","c"],"d"],["e"]]})"), (Tags{{"a"}, {"b", "c"}}));
    // Text that breaks off in the middle still yields what was read up to there.
    EXPECT_EQ(nostr_event_tags(R"({"tags":[["a","unclosed)"), (Tags{{"a", "unclosed"}}));
    // A missing key and a null value both count as no tags.
    EXPECT_TRUE(nostr_event_tags(R"({"kind":1})").empty());
    EXPECT_TRUE(nostr_event_tags(R"({"tags":null})").empty());
}

}  // namespace
}  // namespace quorvel
