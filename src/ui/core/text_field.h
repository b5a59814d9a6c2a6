#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include <imgui.h>

namespace quorvel::chrome {

/// The bytes from `start` up to `end`; where the two are equal, the cursor.
struct ByteRange {
    std::size_t start = 0;
    std::size_t end = 0;

    std::size_t size() const { return end - start; }
};

/// What is selected in a field, whichever way round.
ByteRange selected_bytes(const ImGuiInputTextCallbackData& field);

/// A line of text to edit whose text, selection and focus can also be set from outside, even while it is
/// being typed in, when Dear ImGui otherwise heeds only its own copy.
class TextField {
public:
    /// The text holds fewer bytes than `capacity`.
    explicit TextField(std::size_t capacity) : buffer_(capacity) {}

    std::string_view text() const { return buffer_.data(); }

    /// Keeps as many whole characters as fit, and puts the cursor after them.
    void set_text(std::string_view text);

    /// Whether the field shows as much of this text as it can.
    bool holds(std::string_view text) const;

    ByteRange selection() const { return selection_; }
    std::string_view selected_text() const { return text().substr(selection_.start, selection_.size()); }
    void select(ByteRange range);
    void select_all() { select({0, text().size()}); }
    void move_cursor_to_end() { select({text().size(), text().size()}); }

    /// Puts a text, without its line breaks, in place of the selection; does nothing if it would not fit.
    void replace_selection(std::string_view replacement);

    /// Takes the keyboard when it is next drawn, with the selection as it is.
    void focus() { focus_wanted_ = true; }

    /// Whether it had the keyboard when it was last drawn, or is about to take it.
    bool editing() const { return active_ || focus_wanted_; }

    /// True when Enter was pressed in it.
    bool draw(const char* label, ImGuiInputTextFlags flags = 0, const char* hint = nullptr);

private:
    void exchange_state(ImGuiInputTextCallbackData& state);

    std::vector<char> buffer_;
    ByteRange selection_;
    bool text_set_ = false;
    bool selection_set_ = false;
    bool focus_wanted_ = false;
    bool active_ = false;
};

}  // namespace quorvel::chrome
