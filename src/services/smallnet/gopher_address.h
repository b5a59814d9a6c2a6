#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

struct GopherUrl {
    std::string host;
    int port = 70;
    char type = '1';       ///< Of the item: "1" for a menu, "7" for a search.
    std::string selector;  ///< Decoded.
    std::string search;    ///< Decoded; only a search has one.
    std::string url;       ///< The address in normal form.
};

std::optional<GopherUrl> parse_gopher_url(std::string_view text);

/// The address that the first five fields make.
std::string gopher_url_string(const GopherUrl& item);

/// The address that a link on the page at `base` leads to; empty if it is relative and the base is invalid.
std::string resolve_gopher_url(std::string_view base, std::string_view link);

}  // namespace quorvel
