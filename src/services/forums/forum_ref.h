#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

enum class ForumSite { Discourse, Lobsters, FourChan, StackExchange, Bluesky, Flarum, LessWrong, Digg, X };

/// A page of a forum or social site: "scheme:[host/]path[?query=…&page=…&cursor=…][#fragment]".
struct ForumRef {
    ForumSite site = ForumSite::Discourse;
    std::string host;    ///< In lower case; only for the sites that run on many.
    std::string path;    ///< As written, without slashes at its ends.
    int page = 1;        ///< At least 1, and always below the largest `int`.
    std::string cursor;  ///< The site's token for the next page, as written.
    std::string query;   ///< Search words, decoded.
    std::string fragment;

    bool operator==(const ForumRef&) const = default;
};

/// Reads a ref. Only X and Digg have their paths checked.
std::optional<ForumRef> parse_forum_ref(std::string_view text);
bool is_forum_ref(std::string_view text);

/// The canonical text of a ref.
std::string forum_ref_string(const ForumRef& ref);

const char* forum_site_name(ForumSite site);

namespace forum {

/// The text of the same listing at another page.
std::string with_page(ForumRef ref, int page);

/// The text of a page of a site that has no host.
std::string site_ref(ForumSite site, std::string_view path, std::string_view fragment = {});

/// The text of another page of the site and host of `shown`.
std::string sibling_ref(const ForumRef& shown, std::string_view path, std::string_view fragment = {},
                        int page = 1);

/// The page that a text of digits names; 1 for any other text.
int page_number(std::string_view text);

/// The path of the feed that "bsky:" alone shows.
std::string bsky_default_feed();

/// Whether the text can name an account of X.
bool x_handle_ok(std::string_view handle);

/// Whether the path is a handle, "HANDLE/status/NUMBER" or "i/status/NUMBER".
bool x_path_ok(std::string_view path);

}  // namespace forum
}  // namespace quorvel
