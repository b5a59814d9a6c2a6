/*
 * Keeps the zoom steps of sites as "key=steps" lines, with parsing and formatting separate from
 * file access. Both directions test keys with `valid_key` and drop sites with zero steps.
 */
#include "store/site_zoom_file.h"

#include <iostream>

#include "foundation/atomic_file.h"
#include "foundation/files.h"
#include "foundation/numbers.h"
#include "foundation/user_dirs.h"

namespace quorvel {
namespace {

constexpr std::size_t kMaxKeyBytes = 260;
constexpr std::size_t kMaxValueBytes = 4;

bool valid_key(std::string_view key)
{
    return key.size() <= kMaxKeyBytes &&
           consists_of(key, [](char c) { return is_ascii_alnum(c) || is_one_of(c, "-._:"); });
}

std::string zoom_path()
{
    return user_path(DirKind::Config, "zoom.conf");
}

}  // namespace

SiteZooms parse_site_zooms(std::string_view text)
{
    SiteZooms zooms;
    for (std::string_view line : split_lines(text)) {
        const std::optional<TextHalves> pair = split_once(trimmed_right(line, " \r"), '=');
        // The header line has an "=" too and is dropped here, since "#" and spaces are no key
        // characters. Leading spaces count towards the length of the value: " -12" fits, "  -12"
        // does not.
        if (!pair || !valid_key(pair->before) || pair->after.size() > kMaxValueBytes)
            continue;
        // A zero or unreadable number leaves the key free: after "a=0" a line "a=2" still holds,
        // whereas after "a=1" `emplace` ignores it.
        if (const int steps = parse_int(trimmed_left(pair->after)).value_or(0); steps != 0)
            zooms.emplace(pair->before, steps);
    }
    return zooms;
}

std::string format_site_zooms(const SiteZooms& zooms)
{
    std::string text = "# quorvel text zoom per site: key=steps (domain > service)\n";
    for (const auto& [key, steps] : zooms)
        if (steps != 0 && valid_key(key))
            text += concat({key, "=", std::to_string(steps), "\n"});
    return text;
}

SiteZooms read_site_zooms()
{
    return parse_site_zooms(read_file(zoom_path()).bytes);
}

void write_site_zooms(const SiteZooms& zooms)
{
    const std::string path = zoom_path();
    if (!no_save() && !path.empty() && !write_file_atomic(path, format_site_zooms(zooms)))
        std::cerr << "Could not write " << path << '\n';
}

}  // namespace quorvel
