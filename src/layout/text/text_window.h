#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "layout/engine/pass.h"
#include "layout/text/paragraph_lines.h"
#include "layout/text/paragraph_text.h"

/// A paragraph's characters, read a window at a time so that a long paragraph costs the memory of its lines
/// rather than of its text:
/// - `read_more` reads the next window, and the links the characters write; `drop_before` forgets the
///   characters of the lines already set;
/// - `start` numbers the window's first character in the paragraph, `unread` is where the characters not
///   yet read begin;
/// - `byte_of` tells where a character begins in a text of one run, counted on from the last one told
///   (`known`);
/// - `read_alone` and `stand_in` hold a single character, for lines found from the bytes rather than read.

namespace quorvel::flow {

class TextWindow {
public:
    /// Characters read at a time, and how many must lie ahead of a line before it is broken.
    static constexpr std::size_t kWindow = 1 << 14;
    static constexpr std::size_t kLookahead = 1 << 12;

    TextWindow(Pass& pass, const Paragraph& paragraph, double width)
        : pass_(pass), paragraph_(paragraph), width_(width), text_(pass)
    {
    }

    TextWindow(const TextWindow&) = delete;
    TextWindow& operator=(const TextWindow&) = delete;

    // The window.
    std::span<const TextChar> chars() const { return text_.chars; }
    std::size_t size() const { return text_.chars.size(); }
    bool empty() const { return text_.chars.empty(); }
    const TextChar& operator[](std::size_t index) const { return text_.chars[index]; }
    const std::vector<InlineObject>& objects() const { return text_.objects; }
    const std::vector<TextLink>& links() const { return links_; }
    std::vector<TextLink> take_links() { return std::move(links_); }
    /// The number in the paragraph of the window's first character.
    std::size_t start() const { return start_; }
    /// Where the characters not yet read begin; nothing once all are.
    const std::optional<TextPlace>& unread() const { return unread_; }
    /// The role of the first character last read.
    FontRole glyph_role() const { return glyph_role_; }

    // Reading on.
    /// Reads at least `count` characters more, unless the paragraph ends before; answers how many the window
    /// held before them.
    std::size_t read_more(std::size_t count = kWindow);
    /// Forgets the characters before `first`, those of the lines already set; answers where `first` now is.
    std::size_t drop_before(std::size_t first)
    {
        text_.chars.erase(text_.chars.begin(), text_.chars.begin() + static_cast<std::ptrdiff_t>(first));
        start_ += first;
        return 0;
    }
    /// Reads on from `at`, as if all before it had been read.
    void go_on_from(TextPlace at)
    {
        start_ = at.offset;
        unread_ = at;
        known_ = at;
    }
    /// Forgets all read, to read the text again from its start.
    void read_again();

    // A single character, for lines found from the bytes (a text of one run of plain text).
    /// Holds only the character at `at`, read; answers where it is.
    std::size_t read_alone(TextPlace at);
    /// Holds only the character at `first`, standing in unread for the one at `next`, which every character
    /// of such a text matches in all that such a line reads of it; answers where it is.
    std::size_t stand_in(std::size_t first, TextPlace next)
    {
        const TextChar stand_in = text_.chars[first];
        text_.chars.assign(1, stand_in);
        start_ = next.offset;
        unread_ = next;
        return 0;
    }
    /// Moves the character standing in on to character `number`, as the lines found from the bytes go on.
    void move_stand_in_to(std::size_t number) { start_ = number; }

    // Bytes of a text of one run.
    /// Where character `number` begins in the text; the characters are asked for in order.
    std::size_t byte_of(std::size_t number)
    {
        if (number == known_.offset)
            return known_.byte;
        if (number < known_.offset)
            known_ = {};
        known_.byte = byte_after_chars(paragraph_.spans.front().text, known_.byte, number - known_.offset);
        known_.offset = static_cast<std::uint32_t>(number);
        return known_.byte;
    }
    /// A character whose byte is known, and a new one.
    TextPlace known() const { return known_; }
    void know(TextPlace place) { known_ = place; }

private:
    Pass& pass_;
    const Paragraph& paragraph_;
    const double width_;
    LentText text_;
    std::vector<TextLink> links_;
    std::optional<TextPlace> unread_ = TextPlace{};
    std::size_t start_ = 0;
    TextPlace known_{};
    FontRole glyph_role_{};
    /// Whether the paragraph may hold a bare address, asked once.
    std::optional<bool> may_hold_links_;
};

}  // namespace quorvel::flow
