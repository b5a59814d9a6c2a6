/*
 * Breaks text into a limited number of lines that fit a width. The text is first reduced to words
 * with single spaces, then lines are cut off its front, at a space if possible and otherwise
 * inside a word. Steps are whole UTF-8 sequences, so that a cut does not split a character.
 */
#include <algorithm>

#include "app/media/media_controls.h"
#include "typeset/fonts/font.h"
#include "ui/core/chrome_metrics.h"

namespace quorvel::app {
namespace {

// A no-break space counts as blank but takes two bytes in UTF-8, so `size` tells the caller how
// far to step.
bool is_blank_at(std::string_view text, std::size_t at, std::size_t& size)
{
    const char c = text[at];
    size = 1;
    if (c == '\t' || c == '\n' || c == '\r' || c == ' ')
        return true;
    if (text.substr(at, 2) == "\xC2\xA0") {
        size = 2;
        return true;
    }
    return false;
}

/// Each run of white space becomes one space, and none is left at either end.
std::string normalised(std::string_view text)
{
    std::string out;
    bool blank = false;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t size = 0;
        if (is_blank_at(text, at, size)) {
            blank = true;
            at += size;
            continue;
        }
        // The space waits for a following character, which is why blanks at either end leave
        // nothing.
        if (blank && !out.empty())
            out += ' ';
        blank = false;
        size = lead_sequence_size(text, at);
        out.append(text.substr(at, size));
        at += size;
    }
    return out;
}

struct Cut {
    std::size_t at = 0;  ///< Where the line ends; 0 when not even one character fits.
};

Cut cut_for(const Font& font, std::string_view rest, int width)
{
    int sum = 0;
    std::size_t fitting_end = 0;
    std::size_t last_space = 0;
    for (std::size_t at = 0; at < rest.size();) {
        const std::size_t size = lead_sequence_size(rest, at);
        sum += font.measure(rest.substr(at, size));
        if (sum > width)
            break;
        fitting_end = at + size;
        // The space is noted before it is measured, so a word that exactly fills the line still
        // counts. With characters 10 wide, "ab cd" in a width of 40 overflows at "d" and is cut at
        // 2, not at 4.
        if (at + size < rest.size() && rest[at + size] == ' ')
            last_space = at + size;
        at += size;
    }
    return {last_space > 0 ? last_space : fitting_end};
}

}  // namespace

std::size_t lead_sequence_size(std::string_view text, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    // A stray continuation byte counts as 1, and a sequence cut short by the end of the text is
    // clamped to what is there. For `at` inside the text the result is at least 1, so loops that
    // step by it end.
    const std::size_t size = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return std::min(size, text.size() - at);
}

std::size_t lead_sequence_count(std::string_view text)
{
    std::size_t count = 0;
    for (std::size_t at = 0; at < text.size(); at += lead_sequence_size(text, at))
        ++count;
    return count;
}

std::vector<std::string> wrap_lines(const Font& font, std::string_view text, int width, int max_lines)
{
    std::vector<std::string> lines;
    if (width <= 0 || max_lines <= 0)
        return lines;
    const std::string whole = normalised(text);
    std::string_view rest = whole;
    while (!rest.empty()) {
        const bool last = static_cast<int>(lines.size()) + 1 >= max_lines;
        const Cut cut = last || font.measure(rest) <= width ? Cut{} : cut_for(font, rest, width);
        // A cut of 0 stands for the last allowed line, a rest that already fits, or a width too
        // small for one character. Each hands the whole rest to `fit_text` and ends the loop.
        if (cut.at == 0) {
            lines.push_back(fit_text(font, rest, width));
            break;
        }
        std::string_view line = rest.substr(0, cut.at);
        while (!line.empty() && line.back() == ' ')
            line.remove_suffix(1);
        lines.emplace_back(line);
        rest.remove_prefix(cut.at);
        while (!rest.empty() && rest.front() == ' ')
            rest.remove_prefix(1);
    }
    return lines;
}

}  // namespace quorvel::app
