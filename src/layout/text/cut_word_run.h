#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "layout/engine/pass.h"
#include "layout/text/cut_word_lines.h"
#include "layout/text/font_roles.h"
#include "layout/text/paragraph_text.h"

/// The lines of a word cut across many in a measure of a text of one run of plain text, found from the
/// text's bytes rather than read as characters: from the first line that cuts such a word (`begin`) until
/// one is not found so (`stop`). It holds the state of these lines for the one procedure that breaks them:
/// how much is read of the next line's first character (`next_start`), and whether the last line cut a
/// word evenly (`last_line_even`).

namespace quorvel::flow {

class CutWordRun {
public:
    /// Begins finding the lines after a line that cut a word, where the text and its column allow.
    void begin(Pass& pass, const Paragraph& paragraph, Column column)
    {
        if (!lines_) {
            const InlineSpan& span = paragraph.spans.front();
            if (paragraph.is_code() || !is_running_text(span.kind) || column.x != 0)
                return;
            lines_.emplace(pass.font(span_font(pass.style(), paragraph.font, span)), column.width,
                           pass.scope.uncut_word_width, CutWordLines::Use::Measure);
        }
        finding_ = lines_->cuts();
    }
    /// Whether the next line is looked for so.
    bool finding() const { return finding_; }
    /// The line from byte `from` of `text` where it cuts a word that goes on past it; nothing where it does
    /// not.
    std::optional<CutLine> line_at(const SpanText& text, std::size_t from)
    {
        return lines_->line_at(text, from);
    }
    /// Stops looking for lines so, after one that was not.
    void stop() { finding_ = false; }

    /// How much is read of the first character of the next line, after a line found from the bytes.
    enum class NextStart : std::uint8_t {
        Read,       ///< As much as of any other: the window.
        ReadAlone,  ///< It alone.
        StoodIn,    ///< Nothing: the first of the line before stands in for it.
    };
    NextStart next_start() const { return next_start_; }
    void read_next_start(NextStart how) { next_start_ = how; }

    /// Whether the last line cut a word evenly, as lines found from the bytes may: a line broken does not.
    bool last_line_even() const { return last_line_even_; }
    void note_last_line(bool even) { last_line_even_ = even; }

private:
    std::optional<CutWordLines> lines_;
    bool finding_ = false;
    NextStart next_start_ = NextStart::Read;
    bool last_line_even_ = false;
};

}  // namespace quorvel::flow
