/*
 * Builds, opens and groups private messages. Wrapping assembles an unsigned message, encrypts it
 * for each target into a seal signed by the sender, and encrypts that seal into an event signed by
 * a key made for that one wrap. Unwrapping takes the two outer layers off in turn, checking kind
 * and signature before it decrypts each, and then holds the inner message against its seal.
 * Grouping works on messages that are already open and needs no key.
 */
#include "services/nostr/direct_messages.h"

#include <algorithm>
#include <tuple>

#include <fmt/core.h>

#include "foundation/failure.h"
#include "foundation/nostr_identifiers.h"
#include "foundation/text.h"
#include "foundation/wipe.h"
#include "services/nostr/nip44.h"
#include "services/nostr/nostr_event.h"
#include "services/nostr/secret_keys.h"

namespace quorvel {
namespace {

constexpr int kChatMessage = 14;
constexpr int kFileMessage = 15;
constexpr int kSeal = 13;
constexpr int kGiftWrap = 1059;
constexpr int kLargestKind = 65535;

/// The members of an event other than its id and signature, without braces.
std::string event_body(std::string_view pubkey, int kind, std::string_view content,
                       const std::vector<NostrTag>& tags, std::int64_t created_at)
{
    // An empty result tells nostr_sign_event to stop before it computes an id.
    if (pubkey.empty() || kind < 0 || kind > kLargestKind || created_at < 0)
        return {};
    // The braces are left off so that the same text serves twice: alone within braces as the input
    // of the id, and again between "id" and "sig" in the finished event. Building it once keeps
    // the two identical.
    return fmt::format(R"("pubkey":"{}","created_at":{},"kind":{},"tags":{},"content":{})", pubkey,
                       created_at, kind, nostr_tags_json(tags), nostr_json_string(content));
}

/// The decrypted content of one signed layer addressed to the own key.
std::optional<std::string> open_layer(std::string_view secret_key, std::string_view event, int expected_kind,
                                      std::string* error)
{
    // The kind comes first, so an event of the wrong layer is refused before any signature check
    // or key derivation.
    if (nostr_event_number(event, "kind") != expected_kind)
        return fail_with_nothing(error, "unexpected event kind");
    if (nostr_verify_event(event) != NostrVerifyResult::Signed)
        return fail_with_nothing(error, "bad signature");
    // The peer is whoever signed this layer: the one-time key for a gift wrap, the sender for a
    // seal.
    std::string key =
        nostr_nip44_conversation_key(secret_key, nostr_event_string(event, "pubkey").value_or(""));
    const WipedOnExit wiped(key);
    if (key.empty())
        return fail_with_nothing(error, "bad key");
    return nostr_nip44_decrypt(key, nostr_event_string(event, "content").value_or(""), error);
}

/// The seal of the message for one target and the gift wrap around it; empty when either cannot be made.
std::string wrap_for(std::string_view secret_key, const std::string& target, const std::string& message,
                     std::int64_t created_at)
{
    // This key joins the sender and the target. It is wiped before the variable is used again for
    // the one-time key, since assignment alone need not clear the old digits.
    std::string key = nostr_nip44_conversation_key(secret_key, target);
    const std::string seal =
        nostr_sign_event(secret_key, kSeal, nostr_nip44_encrypt(key, message, ""), {}, created_at);
    nostr_wipe(key);

    std::string one_time = nostr_generate_secret();
    const WipedOnExit wiped_one_time(one_time);
    key = nostr_nip44_conversation_key(one_time, target);
    const WipedOnExit wiped_key(key);
    if (seal.empty())
        return {};
    // The outer key comes from the one-time secret, so the reader needs only the public key
    // written in the wrap to derive it again, and the sender's key stays inside the encrypted
    // seal.
    const std::string content = nostr_nip44_encrypt(key, seal, "");
    // The "p" tag is the one place outside the encryption that says whom the wrap is for.
    return content.empty() ? std::string()
                           : nostr_sign_event(one_time, kGiftWrap, content, {{"p", target}}, created_at);
}

// Spreads the tags over the fields of the message. The first non-empty "e" value is kept while a
// later "subject" replaces an earlier one: with "e" tags 1 and 2 and subjects x and y, reply_to is
// 1 and subject is y.
NostrDm opened_message(const NostrEvent& message)
{
    NostrDm dm{.id = message.id,
               .pubkey = message.pubkey,
               .content = message.content,
               .created_at = message.created_at,
               .kind = message.kind};
    for (const NostrTag& tag : message.tags) {
        // A tag needs a name and a value; a bare name would make tag[1] read past the end.
        if (tag.size() < 2)
            continue;
        if (tag[0] == "p")
            dm.recipients.push_back(tag[1]);
        else if (tag[0] == "e" && dm.reply_to.empty())
            dm.reply_to = tag[1];
        else if (tag[0] == "subject")
            dm.subject = tag[1];
    }
    return dm;
}

// Everyone in the message but the own key, in lower case, without repeats and sorted, so that
// equal groups compare equal. With own key A, a message from A to B and one from B to A both give
// the list B. `own` must already be in lower case.
std::vector<std::string> participants_of(const NostrDm& message, const std::string& own)
{
    std::vector<std::string> people;
    const auto add = [&](std::string key) {
        if (key != own && std::ranges::find(people, key) == people.end())
            people.push_back(std::move(key));
    };
    add(ascii_lower(message.pubkey));
    for (const std::string& recipient : message.recipients)
        add(ascii_lower(recipient));
    if (people.empty())
        people.push_back(own);
    std::ranges::sort(people);
    return people;
}

}  // namespace

std::vector<NostrGiftWrap> nostr_dm_wrap(std::string_view secret_key, std::string_view recipient_key,
                                         std::string_view text, std::int64_t created_at,
                                         std::string_view subject)
{
    const std::string sender = nostr_pubkey_of(secret_key);
    // Lower case is needed here because this text goes into the "p" tag and is compared with the
    // sender's key below.
    const std::string recipient = ascii_lower(recipient_key);
    if (sender.empty() || !is_hex64(recipient) || text.empty())
        return {};
    std::vector<NostrTag> tags{{"p", recipient}};
    if (!subject.empty())
        tags.push_back({"subject", std::string(subject)});
    const std::string body = event_body(sender, kChatMessage, text, tags, created_at);
    const std::optional<std::string> id = nostr_event_id("{" + body + "}");
    if (!id)
        return {};
    // The inner message carries an id but no signature; the signed seal around it is what vouches
    // for its author.
    const std::string message = concat({R"({"id":")", *id, "\",", body, "}"});

    // The second copy lets the sender read the message back with the own key. A note to oneself
    // has one target and so one wrap.
    std::vector<std::string> targets{recipient};
    if (sender != recipient)
        targets.push_back(sender);
    std::vector<NostrGiftWrap> wraps;
    for (const std::string& target : targets) {
        std::string event = wrap_for(secret_key, target, message, created_at);
        // One failed target discards the wraps already made, so the caller gets the full set or
        // nothing.
        if (event.empty())
            return {};
        wraps.push_back({.recipient = target, .event = std::move(event), .message_id = *id});
    }
    return wraps;
}

std::optional<NostrDm> nostr_dm_unwrap(std::string_view secret_key, std::string_view gift_wrap,
                                       std::string* error)
{
    const std::optional<std::string> seal = open_layer(secret_key, gift_wrap, kGiftWrap, error);
    if (!seal)
        return std::nullopt;
    const std::optional<std::string> message = open_layer(secret_key, *seal, kSeal, error);
    if (!message)
        return std::nullopt;
    // The message is unsigned, so its author is only a claim until it equals the key that signed
    // the seal. Without this test a sender could put another person's key on a message.
    if (nostr_event_string(*message, "pubkey") != nostr_event_string(*seal, "pubkey"))
        return fail_with_nothing(error, "sender does not match the seal");
    const std::optional<NostrEvent> read = nostr_read_event(*message);
    // A message that states no id fails here too, since an absent value differs from any string.
    if (!read || nostr_event_string(*message, "id") != read->id)
        return fail_with_nothing(error, "bad message id");
    // File messages are accepted although nostr_dm_wrap writes only chat messages.
    if (read->kind != kChatMessage && read->kind != kFileMessage)
        return fail_with_nothing(error, "not a direct message");
    return opened_message(*read);
}

std::vector<NostrDmConversation> nostr_dm_conversations(std::string_view own_pubkey,
                                                        std::vector<NostrDm> messages)
{
    const std::string own = ascii_lower(own_pubkey);
    // The id breaks ties between equal times, so the result does not depend on the order in which
    // messages came in.
    std::ranges::sort(messages, {}, [](const NostrDm& m) { return std::tie(m.created_at, m.id); });
    std::vector<NostrDmConversation> conversations;
    // These views point into `messages`, which must therefore stay unchanged after the sort; that
    // is why each message is copied into its conversation and not moved.
    std::vector<std::string_view> taken;
    for (const NostrDm& message : messages) {
        if (message.id.empty() || std::ranges::find(taken, message.id) != taken.end())
            continue;
        taken.push_back(message.id);
        std::vector<std::string> people = participants_of(message, own);
        auto conversation = std::ranges::find(conversations, people, &NostrDmConversation::participants);
        if (conversation == conversations.end())
            conversation = conversations.insert(conversations.end(), {.participants = std::move(people)});
        conversation->last_created_at = std::max(conversation->last_created_at, message.created_at);
        conversation->messages.push_back(message);
    }
    // A stable sort leaves conversations with the same latest time in the order in which they were
    // first met.
    std::ranges::stable_sort(conversations, std::greater{}, &NostrDmConversation::last_created_at);
    return conversations;
}

std::string nostr_sign_event(std::string_view secret_key, int kind, std::string_view content,
                             const std::vector<NostrTag>& tags, std::int64_t created_at)
{
    const std::string pubkey = nostr_pubkey_of(secret_key);
    const std::string body = event_body(pubkey, kind, content, tags, created_at);
    // Failure runs down this chain: no public key gives an empty body, an empty body no id, and no
    // id an empty signature, which is the single case tested below.
    const std::optional<std::string> id = body.empty() ? std::nullopt : nostr_event_id("{" + body + "}");
    const std::string signature = id ? nostr_sign_bip340(secret_key, *id, "") : std::string();
    if (signature.empty())
        return {};
    return concat({R"({"id":")", *id, "\",", body, R"(,"sig":")", signature, "\"}"});
}

}  // namespace quorvel
