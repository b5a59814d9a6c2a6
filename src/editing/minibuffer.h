#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel {

/// The one-line editor of the status line's prompts, with history browsing and path completion. It holds
/// any bytes, and steps over whole UTF-8 characters.
class Minibuffer {
public:
    const std::string& text() const { return text_; }

    /// A byte offset into the text.
    std::size_t cursor() const { return cursor_; }

    void clear();

    /// Starts afresh with the cursor at the end of `text`.
    void set_text(std::string text);

    /// Selects the whole text: what is typed next replaces it, and a key that erases empties it. Moving the
    /// cursor ends the selection at that end of the text.
    void select_all();
    bool all_selected() const { return all_selected_; }

    void insert_utf8(std::string_view bytes);
    void backspace();
    void delete_forward();
    void kill_to_end();
    void kill_line();

    /// Erases the word or path component before the cursor, with the separators that follow it.
    void kill_word_back();

    void move_left();
    void move_right();
    void move_home();
    void move_end();

    /// Shows the previous entry of a history that is ordered oldest first.
    void history_older(std::span<const std::string> history);

    /// Shows the next entry and, after the newest, what had been typed.
    void history_newer(std::span<const std::string> history);

    /// Completes the text as far as the matching paths agree, then cycles through them. False without any.
    bool tab_complete_path();

    /// The text with a block that marks the cursor. Each character from byte `masked_from` on, a character
    /// boundary, is drawn as a bullet.
    std::string display_with_cursor(std::size_t masked_from = std::string::npos) const;

    /// How many paths matched and which of them is shown; empty with fewer than two.
    std::string status_hint() const;

private:
    struct Completion {
        std::vector<std::string> candidates;
        std::optional<std::size_t> shown;
    };

    std::size_t next_boundary() const;
    bool erase_selected_text();
    void erase(std::size_t from, std::size_t to);
    void show(std::string_view text);
    void show_candidate(std::size_t index);

    std::string text_;
    std::size_t cursor_ = 0;
    bool all_selected_ = false;
    std::optional<std::size_t> history_pos_;
    std::string saved_text_;  ///< The text as it stood when history browsing began.
    Completion completion_;   ///< Dropped by every other change of the text.
};

}  // namespace quorvel
