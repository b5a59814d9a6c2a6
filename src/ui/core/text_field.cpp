/*
 * Puts one line of text into a Dear ImGui field while letting other code set its text, selection
 * and focus. The setters change the stored text and selection and raise flags; the next draw
 * passes both to ImGui through a callback that runs inside the widget, then lowers the flags. When
 * no selection was set, the callback works the other way and copies ImGui's own into the field.
 */
#include "ui/core/text_field.h"

#include <algorithm>
#include <string>
#include <utility>

#include <imgui_internal.h>

#include "foundation/text.h"
#include "foundation/utf8.h"
#include "ui/core/labels.h"

namespace quorvel::chrome {

ByteRange selected_bytes(const ImGuiInputTextCallbackData& field)
{
    // The ends of an empty selection do not follow the cursor.
    if (!field.HasSelection())
        return {static_cast<std::size_t>(field.CursorPos), static_cast<std::size_t>(field.CursorPos)};
    // A selection made leftwards has its start after its end: 7 and 3 become 3 to 7.
    const auto [start, end] = std::minmax(field.SelectionStart, field.SelectionEnd);
    return {static_cast<std::size_t>(start), static_cast<std::size_t>(end)};
}

void TextField::set_text(std::string_view text)
{
    copy_to_buffer(buffer_, text);
    text_set_ = true;
    move_cursor_to_end();
}

bool TextField::holds(std::string_view whole) const
{
    // One byte of the buffer is kept for the closing null, so a text that was cut to fit still
    // counts as held.
    return text() == utf8_cut(whole, buffer_.size() - 1);
}

void TextField::select(ByteRange range)
{
    selection_ = {std::min(range.start, text().size()), std::min(range.end, text().size())};
    selection_set_ = true;
}

void TextField::replace_selection(std::string_view replacement)
{
    std::string head = concat({text().substr(0, selection_.start), replacement});
    // The breaks must go before the size of `head` is taken as the new cursor. With bytes 1 to 3
    // of "abcd" selected, "x\ny" gives the head "axy", the whole "axyd" and the cursor 3.
    std::erase_if(head, [](char c) { return c == '\n' || c == '\r'; });
    const std::string whole = concat({head, text().substr(selection_.end)});
    if (whole.size() >= buffer_.size())
        return;
    set_text(whole);
    select({head.size(), head.size()});
}

void TextField::exchange_state(ImGuiInputTextCallbackData& state)
{
    if (text_set_) {
        // The text goes first, because deleting and inserting move the cursor and drop the
        // selection that is set below.
        state.DeleteChars(0, state.BufTextLen);
        state.InsertChars(0, buffer_.data());
    }
    if (selection_set_) {
        state.SelectionStart = static_cast<int>(selection_.start);
        state.SelectionEnd = state.CursorPos = static_cast<int>(selection_.end);
    } else {
        selection_ = selected_bytes(state);
    }
}

bool TextField::draw(const char* label, ImGuiInputTextFlags flags, const char* hint)
{
    ImGuiContext& context = *ImGui::GetCurrentContext();
    const ImGuiID id = ImGui::GetID(label);
    if (std::exchange(focus_wanted_, false)) {
        context.NavActivateId = id;
        context.NavActivateFlags = ImGuiActivateFlags_PreferInput | ImGuiActivateFlags_TryToPreserveState;
        // Makes the callback impose the stored selection instead of reading the one ImGui has on
        // activation.
        selection_set_ = true;
    }
    // A field that has just lost the keyboard would write its last text over the one that was set.
    if (text_set_ && context.InputTextDeactivatedState.ID == id)
        context.InputTextDeactivatedState.ID = 0;

    const auto callback = [](ImGuiInputTextCallbackData* state) {
        static_cast<TextField*>(state->UserData)->exchange_state(*state);
        return 0;
    };
    flags |= ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_CallbackAlways;
    const bool entered =
        ImGui::InputTextWithHint(label, hint, buffer_.data(), buffer_.size(), flags, callback, this);

    // Escape brings back an older text without a word to the callback.
    select(selection_);
    text_set_ = selection_set_ = false;
    active_ = ImGui::IsItemActive();
    return entered;
}

}  // namespace quorvel::chrome
