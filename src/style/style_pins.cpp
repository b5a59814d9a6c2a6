#include "style/style_pins.h"

#include <algorithm>
#include <optional>

#include "foundation/atomic_file.h"
#include "foundation/files.h"
#include "foundation/text.h"
#include "foundation/user_dirs.h"
#include "style/user_styles.h"

namespace quorvel {
namespace {

constexpr std::string_view kDomainPrefix = "domain:";
constexpr std::string_view kServicePrefix = "service:";
constexpr std::string_view kFileHeader = "# Quorvel automatic reading styles: domain > service > default\n";
constexpr std::size_t kMaxHostBytes = 253;

/// A scheme whose addresses can be pinned.
struct PinnedScheme {
    std::string_view scheme;
    std::string_view service;
    std::optional<std::string_view> before_host{};  ///< Between the colon and the host, if there is a host.
};

constexpr PinnedScheme kPinnedSchemes[] = {
    {"http", "web", "//"},      {"https", "web", "//"}, {"gemini", "gemini", "//"},
    {"lemmy", "lemmy", ""},     {"hn", "hn"},           {"reddit", "reddit"},
    {"wikipedia", "wikipedia"}, {"nostr", "nostr"},     {"digg", "digg"},
};

std::string pin_path()
{
    return user_path(DirKind::Config, "style-pins.conf");
}

std::string lower_host(std::string_view host)
{
    consume_suffix(host, ".");
    return ascii_lower(host);
}

bool is_host_byte(char c)
{
    return is_ascii_alnum(c) || is_one_of(c, ".-_");
}

/// The key of the host that a text begins with, unless that is no plain domain name.
std::optional<std::string> domain_key(std::string_view text)
{
    std::string_view host = before_any(text, "/?#");
    // The port is dropped only after this, or the user in "first.last:secret@host" would pass for a host.
    if (host.starts_with('[') || host.find_first_of("@=\\ ") != std::string_view::npos)
        return std::nullopt;
    if (std::ranges::count(host, ':') == 1)
        host = before_any(host, ":");
    if (!contains(host, '.') && host != "localhost")
        return std::nullopt;
    return concat({kDomainPrefix, lower_host(host)});
}

bool valid_pin(std::string_view key, std::string_view style)
{
    return valid_style_pin_key(key) && valid_style_name(style);
}

}  // namespace

bool valid_style_pin_key(std::string_view key)
{
    if (consume_prefix(key, kDomainPrefix))
        return key.size() <= kMaxHostBytes && consists_of(key, is_host_byte);
    return consume_prefix(key, kServicePrefix) && valid_style_name(key);
}

std::vector<std::string> style_pin_keys(std::string_view address)
{
    const std::optional<TextHalves> halves = split_once(address, ':');
    if (!halves)
        return {};
    const auto* known = std::ranges::find(kPinnedSchemes, lower_host(halves->before), &PinnedScheme::scheme);
    if (known == std::end(kPinnedSchemes))
        return {};

    std::vector<std::string> keys;
    if (known->before_host) {
        const std::optional<std::string_view> rest = strip_prefix(halves->after, *known->before_host);
        if (!rest)
            return {};
        if (std::optional<std::string> key = domain_key(*rest))
            keys.push_back(std::move(*key));
    }
    keys.push_back(concat({kServicePrefix, known->service}));
    return keys;
}

std::string style_for_url(const StylePins& pins, std::string_view address, std::string_view fallback)
{
    for (const std::string& key : style_pin_keys(address))
        if (const auto pin = pins.find(key); pin != pins.end())
            return pin->second;
    return std::string(fallback);
}

StylePins load_style_pins()
{
    const FileContents file = read_file(pin_path());
    StylePins pins;
    for (std::string_view line : split_lines(file.bytes))
        if (const std::optional<TextHalves> pin = split_once(line, '=');
            pin && valid_pin(pin->before, pin->after))
            pins[std::string(pin->before)] = pin->after;
    return pins;
}

bool save_style_pins(const StylePins& pins)
{
    if (no_save())
        return true;
    std::string text(kFileHeader);
    for (const auto& [key, style] : pins)
        if (valid_pin(key, style))
            text += concat({key, "=", style, "\n"});
    return ensure_dir(config_dir()) && write_file_atomic(pin_path(), text);
}

}  // namespace quorvel
