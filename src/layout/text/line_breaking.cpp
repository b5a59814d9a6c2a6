#include "layout/text/line_breaking.h"

#include <algorithm>

namespace quorvel::flow {
namespace {

bool is_word_char(const TextChar& ch)
{
    return ch.code_point != ' ' && !ends_line(ch.code_point) && ch.object == 0;
}

struct Word {
    std::size_t length = 0;
    double width = 0;
};

/// The word or object that the text begins with, measured only until it is wider than `limit`.
Word measure_word(std::span<const TextChar> text, double limit)
{
    Word word{1, text.front().width};
    if (text.front().object != 0)
        return word;
    while (word.length < text.size() && word.width <= limit && is_word_char(text[word.length]))
        word.width += text[word.length++].width;
    return word;
}

/// Takes as much of an overlong word as leaves room for the cut mark.
LineBreak cut_word(const Pass& pass, std::span<const TextChar> word, double width)
{
    double used = word.front().width;
    std::size_t length = 1;
    for (; length + 1 < word.size(); ++length) {
        const Font& font = pass.font(word[length - 1].role);
        used += word[length].width;
        if (used + font.glyph(cut_mark(font)).advance_px() > width)
            break;
    }
    return {length, LineEnding::Cut};
}

/// Whether nothing but spaces stands between this place and the end of its line.
bool ends_its_line(std::span<const TextChar> text, std::size_t at)
{
    while (at < text.size() && text[at].code_point == ' ')
        ++at;
    return at == text.size() || ends_line(text[at].code_point);
}

double mark_width(const Pass& pass, const TextChar& ch)
{
    const Font& font = pass.font(ch.role);
    return font.glyph(cut_mark(font)).advance_px();
}

std::size_t line_break_length(std::span<const TextChar> text)
{
    return text.size() > 1 && text[0].code_point == '\r' && text[1].code_point == '\n' ? 2 : 1;
}

}  // namespace

LineBreak break_line(const Pass& pass, std::span<const TextChar> text, double width, WrapMarks marks)
{
    const double longest_word = std::max(width, pass.scope.uncut_word_width);
    const double mark_room = marks == WrapMarks::AtEveryWrap ? mark_width(pass, text.front()) : 0;
    double used = 0;
    for (std::size_t at = 0; at < text.size();) {
        const TextChar& ch = text[at];
        if (ends_line(ch.code_point))
            return {at + line_break_length(text.subspan(at)), LineEnding::Final};
        if (ch.code_point == ' ') {
            used += ch.width;
            ++at;
            if (used > width && at < text.size() && !ends_line(text[at].code_point))
                return {at, LineEnding::Wrapped};
            continue;
        }

        const Word word = measure_word(text.subspan(at), longest_word);
        const double room = ends_its_line(text, at + word.length) ? width : width - mark_room;
        if (used > 0 && used + word.width > room)
            return {at, LineEnding::Wrapped};
        if (word.width > std::max(room, pass.scope.uncut_word_width) && word.length > 1) {
            const LineBreak cut = cut_word(pass, text.subspan(at, word.length), width);
            return {at + cut.length, cut.ending};
        }
        used += word.width;
        at += word.length;
    }
    return {text.size(), LineEnding::Final};
}

WrapMarks wrap_marks(const Paragraph& paragraph)
{
    return paragraph.is_code() ? WrapMarks::AtEveryWrap : WrapMarks::AtCuts;
}

bool shows_wrap_mark(LineEnding ending, WrapMarks marks)
{
    return ending == LineEnding::Cut || (ending == LineEnding::Wrapped && marks == WrapMarks::AtEveryWrap);
}

char32_t cut_mark(const Font& font)
{
    return font.has_glyph(U'\u21A9') ? U'\u21A9' : U'\u21B5';
}

}  // namespace quorvel::flow
