#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "services/common/service_bar.h"

namespace quorvel {

/// Something on a news server.
struct NntpRef {
    enum class Kind { Groups, Group, Article, MessageId };

    Kind kind = Kind::Groups;
    std::string scheme = "news";  ///< As written, in lower case; the address is always written anew.
    std::string host;             ///< In lower case; a default server where the address names none.
    int port = 119;
    bool tls = false;
    std::string group;
    std::string pattern;  ///< The wildmat that narrows a list of groups.
    std::int64_t article = 0;
    std::string message_id;  ///< Without its angle brackets.
    int page = 1;
    std::string fragment;
};

/// Whether the text goes on after "news:", "nntp:", "nntps:" or "snews:".
bool is_nntp_url(std::string_view text);

std::optional<NntpRef> parse_nntp_url(std::string_view text);
std::string nntp_url_string(const NntpRef& ref);

// Other addresses on the server of `base`.
std::string nntp_groups_url(const NntpRef& base, std::string_view pattern);
std::string nntp_group_url(const NntpRef& base, std::string_view group, int page);
std::string nntp_article_url(const NntpRef& base, std::string_view group, std::int64_t number);
std::string nntp_msgid_url(const NntpRef& base, std::string_view message_id);

/// An article's group, or the hierarchy around a group; empty for the list of all groups.
std::string nntp_up_url(const NntpRef& ref);

/// The host, with the port unless it is the usual one.
std::string server_label(const NntpRef& ref);

/// A bar that leads from the server down through the hierarchies to the group.
ServiceBar nntp_service_bar(const NntpRef& ref);

}  // namespace quorvel
