/*
 * Brings the many spellings of a person's reference down to one, so that two agents can be
 * compared by their keys alone. `canonical_agent_ref` trims the text and offers it to one
 * recogniser after another; the first that answers decides, and text that none knows stays as
 * trimmed. `agent_key` falls back on the name where there is no reference.
 */
#include "hypertext/agents.h"

#include <optional>

#include "foundation/nostr_identifiers.h"
#include "foundation/profile_hosts.h"
#include "foundation/text.h"

namespace quorvel {
namespace {

constexpr std::string_view kMailto = "mailto:";
constexpr std::string_view kNostr = "nostr:";

std::optional<std::string> hacker_news_ref(std::string_view text)
{
    const bool is_profile = (consume_prefix(text, "https://") || consume_prefix(text, "http://")) &&
                            consume_prefix(text, hosts::kHackerNews) && consume_prefix(text, "/user?id=");
    return is_profile ? std::optional(concat({"hn:user?id=", text})) : std::nullopt;
}

std::optional<std::string> nostr_ref(std::string_view text)
{
    // A bare 64-digit hex key is taken only after "nostr:", as without it nothing marks the text
    // as a key.
    if (!consume_prefix_ci(text, kNostr) && !starts_with_any(text, {"npub1", "nprofile1"}))
        return std::nullopt;
    const std::optional<std::string> key = is_hex64(text) ? std::string(text) : nostr_decode_pubkey(text);
    return key ? std::optional(concat({kNostr, nostr_bech32("npub", *key)})) : std::nullopt;
}

std::optional<std::string> reddit_ref(std::string_view text)
{
    if (!consume_prefix_ci(text, "https://"))
        return std::nullopt;
    if (!consume_prefix_ci(text, "www."))
        consume_prefix_ci(text, "old.");
    const bool is_profile = consume_prefix_ci(text, hosts::kReddit) &&
                            (consume_prefix_ci(text, "/user/") || consume_prefix_ci(text, "/u/"));
    // Cuts off what follows the name, so "/u/Ada?sort=new" ends as "/user/ada".
    const std::string_view user = before_any(text, "/?#");
    if (!is_profile || user.empty())
        return std::nullopt;
    return concat({"https://www.", hosts::kReddit, "/user/", ascii_lower(user)});
}

std::optional<std::string> mail_ref(std::string_view text)
{
    if (!consume_prefix_ci(text, kMailto))
        return std::nullopt;
    // Only the part after the last `@` is lower-cased, since mail allows the part before it to
    // tell cases apart.
    const std::optional<TextHalves> address = split_last(text, '@');
    return address ? concat({kMailto, address->before, "@", ascii_lower(address->after)})
                   : concat({kMailto, text});
}

std::string_view unquoted(std::string_view name)
{
    // The length check keeps a lone quote mark from counting as both opening and closing.
    const bool is_quoted = name.size() >= 2 && name.starts_with('"') && name.ends_with('"');
    return is_quoted ? name.substr(1, name.size() - 2) : name;
}

}  // namespace

std::string canonical_agent_ref(std::string_view text)
{
    text = trimmed(text);
    for (const auto recognise : {hacker_news_ref, nostr_ref, reddit_ref, mail_ref})
        if (const std::optional<std::string> ref = recognise(text))
            return *ref;
    return std::string(text);
}

std::string agent_key(const Agent& agent)
{
    // The "name:" prefix keeps a bare name from matching a reference of the same text.
    return agent.ref.empty() ? concat({"name:", trimmed(agent.name)}) : canonical_agent_ref(agent.ref);
}

Agent agent_from_mail_name(std::string_view text)
{
    text = trimmed(text);
    // Without a `<` both halves are empty, so the check for `>` fails and the whole text becomes
    // the name.
    auto [display_name, address] = split_last(text, '<').value_or(TextHalves{});
    if (!consume_suffix(address, ">") || !contains(address, '@') || contains(address, ' '))
        return {.name = std::string(text)};
    const std::string_view name = unquoted(trimmed(display_name));
    return {.ref = concat({kMailto, address}), .name = std::string(name.empty() ? address : name)};
}

bool is_placeholder_author(std::string_view name)
{
    return is_one_of(trimmed(name),
                     {"", "[deleted]", "[removed]", "[dead]", "(unknown)", "Anonymous", "anonymous"});
}

}  // namespace quorvel
