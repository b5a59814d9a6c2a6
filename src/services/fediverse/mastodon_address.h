#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

/// A page of a Mastodon instance: what is trending, a tag, an account, or one status of an account.
struct MastodonRef {
    std::string host;     ///< In lower case, with any port.
    std::string account;  ///< "name" or "name@domain".
    std::string status_id;
    std::string tag;  ///< Decoded, in lower case.
    bool explore = false;
};

/// Reads "mastodon:" followed by the host and the web path.
std::optional<MastodonRef> parse_mastodon_ref(std::string_view text);

std::string mastodon_ref_string(const MastodonRef& ref);
std::string mastodon_web_url(const MastodonRef& ref);

/// The ref text of a web address, or empty. Unless `any_host` is set, only well-known instances count.
std::string mastodon_ref_from_web_url(std::string_view url, bool any_host);

namespace mastodon {

bool account_name(std::string_view text);
bool tag_name(std::string_view text);

}  // namespace mastodon
}  // namespace quorvel
