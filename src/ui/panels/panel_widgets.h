#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "ui/core/frame.h"
#include "ui/core/imgui_scopes.h"
#include "ui/core/labels.h"

// The texts, buttons and fields that panels and dialogs are made of.
namespace quorvel::chrome {

/// The text of a field: fewer bytes than `Size`.
template <std::size_t Size>
struct FieldText : std::array<char, Size> {
    FieldText() : std::array<char, Size>{} {}

    std::string_view text() const { return this->data(); }
    bool empty() const { return this->front() == '\0'; }
    void set(std::string_view text) { copy_to_buffer(*this, text); }

    /// Leaves no trace of the text, which may be a secret.
    void clear() { this->fill('\0'); }
};

/// An item width that reaches the right edge.
inline constexpr float kFullWidth = -1;

inline constexpr Rgba kWarningColor{179, 41, 26, 255};

class IndentScope : Scope {
public:
    /// By the style's indent, unless a width is given.
    explicit IndentScope(float width = 0) : width_(width) { ImGui::Indent(width_); }
    ~IndentScope() { ImGui::Unindent(width_); }

private:
    float width_;
};

// Texts are shown as they stand, and wrap at the edge. An empty one takes no room.
void wrapped_text(std::string_view text);
void colored_text(Rgba color, std::string_view text);
void dim_text(std::string_view text);
void warning_text(std::string_view text);

/// A dim text that follows the last item on its line, if there is room.
void next_dim_text(const char* text);

/// A tooltip for the last item that wraps at a width in ems. The scope is true while it shows.
class WrappedTooltip : Scope {
public:
    explicit WrappedTooltip(float ems);
    ~WrappedTooltip();
    explicit operator bool() const { return open_; }

private:
    bool open_;
};

/// A bevelled button; true when it is pressed.
bool button(const char* label, bool enabled = true, ImVec2 size = {});

/// A button that follows the last item on its line, if there is room.
bool next_button(const char* label, bool enabled = true);

/// The item width that leaves room for a button with this label on its line.
float width_before_button(const char* label);

/// A row of radio buttons, and the index of the one that is clicked.
std::optional<std::size_t> radio_buttons(std::initializer_list<const char*> labels, std::size_t current);

/// A checkbox for a value that the application holds; true when it is clicked.
bool checkbox(const char* label, bool on);

/// A row of a list that shows outside text as it stands; true when it is clicked.
bool list_row(std::string_view text, bool selected = false, ImGuiSelectableFlags flags = 0);

/// A field of one line; true when it is edited, or with `EnterReturnsTrue` when Enter is pressed.
bool text_input(const char* id, std::span<char> buffer, float width, const char* hint = nullptr,
                ImGuiInputTextFlags flags = 0);

/// A field of many lines across the panel; true when it is edited. Escape leaves it and keeps the text.
bool text_area(const char* id, std::span<char> buffer, float height, ImGuiInputTextFlags flags = 0,
               ImGuiInputTextCallback callback = nullptr, void* callback_data = nullptr);

/// Ends the typing in a field, which would otherwise overwrite a text that was put into its buffer.
void abandon_typing(const char* id);

/// The width of a field for a name or a password.
float short_field_width(const Frame& frame);

void copy_to_clipboard(const std::string& text);

/// Opens a web page in the system's browser.
void open_in_browser(const std::string& url);

/// Centres the next window, at a design size or as much of it as the screen has room for.
void centre_next_dialog(const Frame& frame, ImVec2 size, ImGuiCond when);

}  // namespace quorvel::chrome
