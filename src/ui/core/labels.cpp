/*
 * Fits outside text to the interface without splitting a UTF-8 character or letting "#" act as
 * ImGui markup.
 */
#include "ui/core/labels.h"

#include <algorithm>

#include "foundation/text.h"
#include "foundation/utf8.h"
#include "ui/core/skin.h"

namespace quorvel::chrome {

std::string elide_middle(std::string_view text, std::size_t keep)
{
    if (text.size() <= 2 * keep + kEllipsis.size())
        return std::string(text);
    std::string_view tail = text.substr(text.size() - keep);
    // The byte cut may land inside a character, so the tail drops the leading bytes that cannot
    // start one.
    take_while(tail, is_utf8_continuation);
    return concat({utf8_cut(text, keep), kEllipsis, tail});
}

std::string literal_label(std::string_view text)
{
    return replace_all(text, "#", "#" + utf8_encode(kZeroWidthSpace));
}

void copy_to_buffer(std::span<char> buffer, std::string_view text)
{
    *std::ranges::copy(utf8_cut(text, buffer.size() - 1), buffer.begin()).out = '\0';
}

}  // namespace quorvel::chrome
