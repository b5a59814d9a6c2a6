/*
 * Edits a reply and passes each change, and finally the text to send, to the application as
 * commands. The application can replace the text in turn: two serial numbers in the state announce
 * a new draft or a clearing. Markup buttons work on a remembered selection, because clicking one
 * takes the focus from the field. The changed selection returns to the field through
 * `selection_set` and `focus_wanted`, which the next drawing of the field uses up.
 */
#include "ui/panels/reply_editor.h"

#include <algorithm>
#include <string>
#include <utility>

#include "foundation/text.h"
#include "ui/core/tool_widgets.h"
#include "ui/core/ui_state.h"

namespace quorvel::chrome {
namespace {

// `text_area` and `abandon_typing` must be given the same id, or the wrong field would be
// abandoned.
constexpr const char* kField = "##reply_text";
constexpr std::string_view kPreviewOnly = "Markdown · preview only, no account connected";

// The marks put before and after the selection; `after` may be empty. `in_plain_text` keeps a
// button available where Markdown is not used.
struct Markup {
    const char* label;
    std::string_view before;
    std::string_view after;
    bool in_plain_text = false;
};

constexpr Markup kMarkups[] = {
    {"Bold", "**", "**"},         {"Italic", "*", "*"},      {"Code", "`", "`"},
    {"Link", "[", "](https://)"}, {"Quote", "> ", "", true},
};

// While a field is active, ImGui edits a copy of its own and would write that back over text set
// from outside, so typing is abandoned first. The selection is only recorded here; the field takes
// it over if the caller also sets `selection_set`.
void replace_text(ReplyEditor& editor, std::string_view text, ByteRange selection = {})
{
    abandon_typing(kField);
    editor.text.set(text);
    editor.selection = selection;
}

void follow_application(const UiState& state, ReplyEditor& editor)
{
    // The exchange compares and remembers the serial in one step, so each new draft is loaded once
    // and typing is not overwritten in later frames.
    if (std::exchange(editor.seen_serial, state.reply_serial) != state.reply_serial) {
        replace_text(editor, state.reply_draft);
        editor.focus_wanted = true;
        // A selection still waiting was meant for the old text.
        editor.selection_set = false;
    }
    // Comes after the draft, so if both serials change in the same frame the field ends up empty.
    if (std::exchange(editor.seen_clear_serial, state.reply_clear_serial) != state.reply_clear_serial)
        replace_text(editor, "");
}

std::string_view recipient(const UiState& state)
{
    return first_nonempty({state.reply_recipient, "a message"});
}

void header(Frame& frame)
{
    const UiState& state = frame.state;
    ImGui::AlignTextToFramePadding();
    ImGui::TextUnformatted(state.reply_direct ? "Message to" : "Replying to");
    ImGui::SameLine(0, text_width(" "));
    colored_text({31, 84, 158, 255}, recipient(state));
    if (state.reply_target_id.empty())
        return;
    const float left = ImGui::GetWindowContentRegionMax().x - button_width("Show");
    // `left` counts from the window's edge while the item rectangle is in screen coordinates,
    // hence the subtraction of the window position. If the recipient reaches too far to the right,
    // the button stays on a line of its own.
    if (left > ImGui::GetItemRectMax().x - ImGui::GetWindowPos().x + ImGui::GetStyle().ItemSpacing.x)
        ImGui::SameLine(left);
    if (button("Show"))
        frame.choose(UiCommand::ShowReplyTarget);
    item_tooltip("Scroll to the message being answered", ImGuiHoveredFlags_DelayNormal);
}

void excerpt(const Frame& frame)
{
    const UiState& state = frame.state;
    if (state.reply_excerpt.empty())
        return;
    // Taken before the indent, so the bar starts at the left edge and level with the top of the
    // text.
    const ImVec2 corner = ImGui::GetCursorScreenPos();
    const float bar = frame.px(3);
    const IndentScope indent(bar + frame.px(6));
    dim_text(state.reply_excerpt);
    if (!state.reply_target_id.empty())
        item_tooltip("Message id: " + state.reply_target_id, ImGuiHoveredFlags_DelayNormal);
    // Drawn last because the height of the wrapped excerpt is known only after it has been laid
    // out.
    ImGui::GetWindowDrawList()->AddRectFilled(corner, {corner.x + bar, ImGui::GetItemRectMax().y},
                                              IM_COL32(220, 140, 40, 200));
}

void delivery_notes(const UiState& state)
{
    if (state.reply_direct)
        dim_text(concat({"Private (NIP-17): encrypted so only ", recipient(state),
                         " and you can read it; relays see neither the sender nor the text."}));
    else if (state.reply_nostr)
        dim_text(concat(
            {"Threaded under this message; ", recipient(state), " and the people it tags are notified."}));

    // Exactly one of these three lines appears; an error takes precedence over the account line.
    if (!state.reply_nostr)
        dim_text(kPreviewOnly);
    else if (!state.reply_error.empty())
        warning_text("Cannot send: " + state.reply_error);
    else
        dim_text("Nostr · plain text · as " + state.reply_account);
}

/// The one that was pressed, if any.
const Markup* markup_buttons(bool plain_text)
{
    const Markup* pressed = nullptr;
    bool first = true;
    for (const Markup& markup : kMarkups) {
        if (plain_text && !markup.in_plain_text)
            continue;
        // The first button that is shown starts the line and the others follow it. Skipped entries
        // do not count, so Quote starts the line when it is the only one.
        if (std::exchange(first, false) ? button(markup.label) : next_button(markup.label))
            pressed = &markup;
    }
    return pressed;
}

// ImGui calls this while the field is active. A waiting selection is written into the field first
// and the current one is then read back, so the editor keeps the last selection even after the
// field loses focus. Positions are in bytes.
int exchange_selection(ImGuiInputTextCallbackData* field)
{
    ReplyEditor& editor = *static_cast<ReplyEditor*>(field->UserData);
    if (std::exchange(editor.selection_set, false)) {
        field->SelectionStart = static_cast<int>(editor.selection.start);
        field->SelectionEnd = field->CursorPos = static_cast<int>(editor.selection.end);
    }
    editor.selection = selected_bytes(*field);
    return 0;
}

void text_field(Frame& frame, ReplyEditor& editor)
{
    // Keeps room for the row of the Send button and three lines of text below the field.
    const float below = ImGui::GetFrameHeightWithSpacing() + 3 * ImGui::GetTextLineHeightWithSpacing();
    const float height = std::max(ImGui::GetContentRegionAvail().y - below, frame.px(48));
    // Sets the focus on the next widget, so it must come directly before the field.
    if (std::exchange(editor.focus_wanted, false))
        ImGui::SetKeyboardFocusHere();
    if (text_area(kField, editor.text, height, ImGuiInputTextFlags_CallbackAlways, exchange_selection,
                  &editor))
        frame.choose(UiCommand::SetReplyText, editor.text.text());
}

/// The same words stay selected, inside the marks.
void wrap_selection(Frame& frame, ReplyEditor& editor, const Markup& markup)
{
    const std::string_view text = editor.text.text();
    // The remembered selection may lie beyond a text that has since become shorter, and `substr`
    // throws when it starts past the end. Clamping both ends keeps their order.
    const std::size_t start = std::min(editor.selection.start, text.size());
    const std::size_t end = std::min(editor.selection.end, text.size());
    // With "say hi", bytes 4 to 6 selected and Bold, this gives "say **hi**", and the new
    // selection is 6 to 8. It is a separate string because `text` looks into the buffer that is
    // about to be replaced.
    const std::string wrapped = concat({text.substr(0, start), markup.before, text.substr(start, end - start),
                                        markup.after, text.substr(end)});
    if (wrapped.size() >= editor.text.size())
        return;
    replace_text(editor, wrapped, {start + markup.before.size(), end + markup.before.size()});
    // Both are needed: the callback that applies the selection runs only while the field is
    // active, and the button click took the focus away. The field has been drawn already, so they
    // take effect in the next frame.
    editor.focus_wanted = editor.selection_set = true;
    frame.choose(UiCommand::SetReplyText, wrapped);
}

void send_button(Frame& frame, const ReplyEditor& editor)
{
    const UiState& state = frame.state;
    // An error blocks sending only for Nostr, the one case in which `delivery_notes` reports it.
    const bool refused = state.reply_nostr && !state.reply_error.empty();
    const char* label = state.reply_direct ? "Send message" : "Send reply";
    if (button(state.reply_sending ? "Sending…" : label,
               !editor.text.empty() && !state.reply_sending && !refused))
        frame.choose(UiCommand::SendReply, editor.text.text());
}

std::string_view outcome(const UiState& state)
{
    if (!state.reply_nostr)
        return "Mockup: Send does not post anything";
    if (!state.reply_result.empty())
        return state.reply_result;
    return state.reply_direct ? "Sent to their inbox relays; it cannot be taken back."
                              : "Signed and sent to public relays; it cannot be taken back.";
}

}  // namespace

void reply_editor(Frame& frame, ReplyEditor& editor)
{
    // Must run before the field is drawn, so that a new draft shows in this same frame.
    follow_application(frame.state, editor);
    header(frame);
    excerpt(frame);
    delivery_notes(frame.state);
    // The press is only noted here. It is applied after the field has been drawn, when its text
    // and selection are up to date.
    const Markup* markup = markup_buttons(frame.state.reply_nostr);
    text_field(frame, editor);
    if (markup)
        wrap_selection(frame, editor, *markup);
    send_button(frame, editor);
    dim_text(outcome(frame.state));
}

}  // namespace quorvel::chrome
