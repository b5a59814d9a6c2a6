#pragma once

#include <algorithm>
#include <cstddef>
#include <span>
#include <utility>
#include <vector>

#include "layout/engine/caches.h"
#include "layout/text/line_breaking.h"
#include "layout/text/paragraph_text.h"

/// What every breaking of a paragraph's lines reads with, whether it lays out the whole paragraph or only
/// the lines around an edit in it:
/// - `LentText`, the characters read, in the pass's spare buffer;
/// - `with_evenness`, whether a line cuts a stretch of characters alike (`LineBreak::even`);
/// - `overhang_of`, how far the objects in a line reach beyond its font.

namespace quorvel::flow {

/// A character buffer of more than this many is not worth keeping for the next paragraph.
inline constexpr std::size_t kMaxSpareChars = 1 << 16;

/// The pass's spare characters, lent to one reading of a paragraph's text and given back after it, so that
/// the next paragraph reads into them rather than into memory asked for anew.
struct LentText : ParagraphText {
    explicit LentText(Pass& pass) : ParagraphText{std::move(pass.caches.spare_chars.chars)}, pass_(pass)
    {
        chars.clear();
    }
    ~LentText()
    {
        SpareChars& spare = pass_.caches.spare_chars;
        spare.most_read = std::max(spare.most_read, chars.size());
        if (chars.capacity() <= kMaxSpareChars)
            spare.chars = std::move(chars);
    }
    LentText(const LentText&) = delete;
    LentText& operator=(const LentText&) = delete;

private:
    Pass& pass_;
};

/// The bytes of a character that the text was read as, other than the one that stands in for stray bytes,
/// which holds any number of them.
inline std::size_t utf8_size_of(char32_t code_point)
{
    return code_point < 0x80 ? 1 : code_point < 0x800 ? 2 : code_point < 0x10000 ? 3 : 4;
}

/// Whether a line that cuts a word, and ends before `next`, is even (`LineBreak::even`).
inline bool cuts_evenly(std::span<const TextChar> line, const TextChar& next)
{
    const TextChar& head = line.front();
    const std::size_t bytes = utf8_size_of(head.code_point);
    const auto alike = [&](const TextChar& ch) {
        return ch.width == head.width && ch.role == head.role && ch.object == 0 && ch.raise == 0 &&
               ch.code_point != ' ' && ch.code_point != '\t' && !ends_line(ch.code_point) &&
               ch.code_point != kReplacementCharacter && utf8_size_of(ch.code_point) == bytes;
    };
    return head.width > 0 && std::ranges::all_of(line, alike) && alike(next);
}

/// The line that `break_line` found in `chars` from `first` on, told even where it is.
inline LineBreak with_evenness(LineBreak extent, std::span<const TextChar> chars, std::size_t first)
{
    extent.even = extent.ending == LineEnding::Cut && first + extent.length < chars.size() &&
                  cuts_evenly(chars.subspan(first, extent.length), chars[first + extent.length]);
    return extent;
}

/// How far the objects in a line reach beyond the font.
struct Overhang {
    double above = 0;
    double below = 0;
};

inline Overhang overhang_of(std::span<const TextChar> line, const std::vector<InlineObject>& objects,
                            const Font& font)
{
    Overhang overhang;
    if (objects.empty())
        return overhang;
    for (const TextChar& ch : line) {
        if (ch.object == 0)
            continue;
        const InlineObject& object = objects[ch.object - 1];
        overhang.above = std::max(overhang.above, object.ascent - font.ascender());
        overhang.below = std::max(overhang.below, object.descent + font.descender());
    }
    return overhang;
}

}  // namespace quorvel::flow
