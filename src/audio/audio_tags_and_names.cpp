#include "audio/audio_tags_and_names.h"

#include <cstdint>

#include <fmt/format.h>

#include "foundation/numbers.h"
#include "foundation/percent_coding.h"
#include "foundation/user_dirs.h"

namespace quorvel {

std::string format_audio_time(double seconds)
{
    const std::int32_t whole = seconds > 0 ? saturate<std::int32_t>(seconds) : 0;
    if (whole < 3600)
        return fmt::format("{}:{:02}", whole / 60, whole % 60);
    return fmt::format("{}:{:02}:{:02}", whole / 3600, whole / 60 % 60, whole % 60);
}

std::string audio_name_of(std::string_view address)
{
    const std::string_view path = trimmed_right(address.substr(0, address.find_first_of("#?")), "/");
    return percent_decode(path.substr(path.find_last_of("/\\") + 1));
}

bool url_has_extension(std::string_view address, WordList extensions)
{
    consume_prefix(address, kDataScheme);
    const std::size_t colon = address.find(':');
    const std::size_t slash = address.find('/');
    const bool on_drive = colon == 1 && slash == 2;
    if (colon < slash && !on_drive && !starts_with_any_ci(address, {"http://", "https://", "file:"}))
        return false;
    return ends_with_any_ci(address.substr(0, address.find_first_of("?#")), extensions);
}

bool is_audio_url(std::string_view address)
{
    return url_has_extension(address, {".mp3", ".ogg", ".oga", ".flac", ".wav", ".opus"});
}

}  // namespace quorvel
