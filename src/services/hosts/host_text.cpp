/*
 * Small text helpers for the pages and refs of the hosts: a check for words of URL-safe Base64,
 * sizes for people, and escaping for markup. They share no state.
 */
#include "services/hosts/host_text.h"

#include <fmt/format.h>

#include "foundation/ascii.h"
#include "foundation/text.h"

namespace quorvel {
namespace {

constexpr std::int64_t kKilo = 1024;
constexpr std::int64_t kMega = kKilo * 1024;
constexpr std::int64_t kGiga = kMega * 1024;

}  // namespace

bool b64_word(std::string_view text, std::size_t shortest, std::size_t longest)
{
    return text.size() >= shortest && text.size() <= longest &&
           consists_of(text, [](char c) { return is_ascii_alnum(c) || c == '-' || c == '_'; });
}

std::string human_size(std::int64_t bytes)
{
    const auto scaled = [&](std::int64_t unit, std::string_view name) {
        return fmt::format("{:.1f} {}", static_cast<double>(bytes) / static_cast<double>(unit), name);
    };
    // The largest unit that fits is used: 1536 bytes miss GB and MB and become 1536 / 1024 = "1.5
    // KB".
    if (bytes >= kGiga)
        return scaled(kGiga, "GB");
    if (bytes >= kMega)
        return scaled(kMega, "MB");
    if (bytes >= kKilo)
        return scaled(kKilo, "KB");
    return fmt::format("{} bytes", bytes);
}

std::string esc(std::string_view text)
{
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        if (c == '\t' || c == '\n' || c == '\r') {
            escaped += ' ';
            continue;
        }
        // "#", "+" and "-" are escaped only as the first character, where they could begin a
        // heading or a list: "-a-b" becomes "\-a-b".
        if (contains("*<>[\\]_`|", c) || (escaped.empty() && contains("#+-", c)))
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

}  // namespace quorvel
