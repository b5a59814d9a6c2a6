/*
 * Chooses where to cut a text that exceeds a budget, and words the notices about a partly shown
 * file and about stray bytes.
 */
#include "import/shown_part.h"

#include <string>

#include "foundation/numbers.h"
#include "foundation/text.h"
#include "foundation/utf8.h"

namespace quorvel {

std::size_t shown_part_end(std::string_view text, std::size_t budget, char boundary)
{
    if (text.size() <= budget)
        return text.size();
    const std::string_view fits = utf8_cut(text, budget);
    const std::size_t last = fits.rfind(boundary);
    // With 100 bytes that fit, a boundary at index 59 gives 60. One at index 19 would give 20,
    // less than half, so all 100 are kept instead.
    if (last != std::string_view::npos && last + 1 >= fits.size() / 2)
        return last + 1;
    return fits.size();
}

SourceNotice shown_part_notice(std::uint64_t shown, std::string_view whole)
{
    return {.text = concat({"Only the first ", format_byte_size(shown), " of ", whole,
                            " are shown: the whole is too large to open."}),
            .shows_part = true};
}

SourceNotice stray_bytes_notice(std::size_t stray)
{
    const bool one = stray == 1;
    return {.text = concat({"This file is UTF-8 but for ", std::to_string(stray), one ? " byte" : " bytes",
                            one ? ", which is shown as the Windows-1252 character it stands for."
                                : ", which are shown as the Windows-1252 characters they stand for."})};
}

}  // namespace quorvel
