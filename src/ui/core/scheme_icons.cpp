/*
 * Chooses the name of a built-in icon from the spelling of an address alone, without looking
 * anything up. Known prefixes are tried first, then whether some scheme stands before the first
 * separator, and what is left counts as a local path.
 */
#include "ui/core/scheme_icons.h"

#include "foundation/text.h"

namespace quorvel {
namespace {

struct SchemeIcon {
    std::string_view prefix;
    std::string_view icon;
};

constexpr SchemeIcon kSchemeIcons[] = {
    {"about:", "site-about"}, {"db:", "site-store"},     {"db-original:", "site-store"},
    {"draft:", "site-store"}, {"drafts:", "site-store"}, {"gemini://", "gemini"},
    {"nostr:", "site-nostr"}, {"npub1", "site-nostr"},   {"nprofile1", "site-nostr"},
    {"note1", "site-nostr"},  {"nevent1", "site-nostr"}, {"naddr1", "site-nostr"},
    {"search:", "search"},    {"sitemap:", "sitemap"},   {"feed:", "site-feed"},
    {"atom:", "site-feed"},
};

/// One letter before a colon is a drive.
bool has_scheme(std::string_view address)
{
    const std::size_t end = address.find_first_of(":/\\");
    return end != std::string_view::npos && end >= 2 && address[end] == ':';
}

}  // namespace

std::string_view pseudo_favicon(std::string_view address, bool is_directory)
{
    if (address.empty() || address == "untitled")
        return "site-file";
    // Some entries, such as "npub1", have no colon, so the scheme test below would not catch them.
    for (const auto& [prefix, icon] : kSchemeIcons) {
        if (starts_with_ci(address, prefix))
            return icon;
    }
    if (has_scheme(address) && !starts_with_ci(address, "file:"))
        return "site-web";
    return is_directory ? "site-folder" : "site-file";
}

}  // namespace quorvel
