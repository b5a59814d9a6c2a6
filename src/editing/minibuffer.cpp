/*
 * Edits one line of text as raw bytes, with the cursor kept as a byte offset. Whatever erases goes
 * through `erase`, which ends the whole-text selection and drops the completion; history and
 * completion steps instead replace the text through `show`, which puts the cursor at its end.
 * Plain cursor moves leave the completion alone, so Tab goes on cycling after them. The place in
 * the history outlives edits until `clear` or a step past the newest entry ends it.
 */
#include "editing/minibuffer.h"

#include <algorithm>
#include <utility>

#include <fmt/core.h>

#include "foundation/ascii.h"
#include "foundation/path_completion.h"
#include "foundation/utf8.h"

namespace quorvel {
namespace {

constexpr std::string_view kWordSeparators = " \t/";
constexpr std::string_view kCursorMark = "\u258C";
constexpr std::string_view kMaskBullet = "\u2022";

/// The whole characters with which all of the sorted texts begin.
std::string_view common_beginning(const std::vector<std::string>& sorted)
{
    // Needs at least one text. As they are sorted, what the first and the last share is shared by
    // those between. The cut matters where two characters differ only in a later byte: "é" and "è"
    // both begin with 0xC3.
    const std::string& first = sorted.front();
    const auto difference = std::ranges::mismatch(first, sorted.back()).in1;
    return utf8_cut(first, static_cast<std::size_t>(difference - first.begin()));
}

/// The bytes from `from` to `to`, with a bullet for each character at or after `masked_from`.
std::string shown_part(std::string_view text, std::size_t from, std::size_t to, std::size_t masked_from)
{
    // With the cursor at 4 in ten bytes and `masked_from` 6, the part before the cursor is all
    // plain, and the part after it shows two plain bytes, then bullets. With `npos` the clamp
    // gives `to`, and nothing is masked.
    const std::size_t plain_end = std::clamp(masked_from, from, to);
    std::string part(text.substr(from, plain_end - from));
    for (std::size_t count = utf8_length(text.substr(plain_end, to - plain_end)); count > 0; --count)
        part += kMaskBullet;
    return part;
}

}  // namespace

void Minibuffer::clear()
{
    *this = {};
}

void Minibuffer::set_text(std::string text)
{
    clear();
    text_ = std::move(text);
    move_end();
}

void Minibuffer::select_all()
{
    cursor_ = text_.size();
    all_selected_ = !text_.empty();
}

void Minibuffer::insert_utf8(std::string_view bytes)
{
    if (bytes.empty())
        return;
    // Erasing first brings the cursor to 0, where the new text then goes. It drops the completion
    // only if there was a selection, hence the reset below.
    erase_selected_text();
    completion_ = {};
    text_.insert(cursor_, bytes);
    cursor_ += bytes.size();
}

void Minibuffer::backspace()
{
    if (!erase_selected_text() && cursor_ > 0)
        erase(utf8_previous(text_, cursor_), cursor_);
}

void Minibuffer::delete_forward()
{
    if (!erase_selected_text() && cursor_ < text_.size())
        erase(cursor_, next_boundary());
}

void Minibuffer::kill_to_end()
{
    if (!erase_selected_text())
        erase(cursor_, text_.size());
}

void Minibuffer::kill_line()
{
    erase(0, text_.size());
}

void Minibuffer::kill_word_back()
{
    if (erase_selected_text() || cursor_ == 0)
        return;
    // From the end of "src/editing/" the first loop passes the slash and the second stops at byte
    // 4, leaving "src/". The separators are ASCII, so stepping by bytes cannot stop inside a valid
    // UTF-8 character.
    std::size_t start = cursor_;
    while (start > 0 && is_one_of(text_[start - 1], kWordSeparators))
        --start;
    while (start > 0 && !is_one_of(text_[start - 1], kWordSeparators))
        --start;
    erase(start, cursor_);
}

void Minibuffer::move_left()
{
    cursor_ = std::exchange(all_selected_, false) ? 0 : utf8_previous(text_, cursor_);
}

void Minibuffer::move_right()
{
    cursor_ = std::exchange(all_selected_, false) ? text_.size() : next_boundary();
}

void Minibuffer::move_home()
{
    all_selected_ = false;
    cursor_ = 0;
}

void Minibuffer::move_end()
{
    all_selected_ = false;
    cursor_ = text_.size();
}

void Minibuffer::history_older(std::span<const std::string> history)
{
    if (history.empty())
        return;
    completion_ = {};
    if (history_pos_ == 0u)
        return;
    // Only the first step saves the typed text. With three entries that step shows index 2; a
    // position of 5 left from a longer history also comes to 2.
    if (!history_pos_)
        saved_text_ = text_;
    // The history may have become shorter since the last step.
    history_pos_ = std::min(history_pos_.value_or(history.size()), history.size()) - 1;
    show(history[*history_pos_]);
}

void Minibuffer::history_newer(std::span<const std::string> history)
{
    if (!history_pos_)
        return;
    completion_ = {};
    if (++*history_pos_ < history.size()) {
        show(history[*history_pos_]);
    } else {
        history_pos_.reset();
        show(saved_text_);
    }
}

bool Minibuffer::tab_complete_path()
{
    auto& [candidates, shown] = completion_;
    if (shown) {
        show_candidate((*shown + 1) % candidates.size());
        return true;
    }

    candidates = path_candidates(text_);
    if (candidates.empty())
        return false;
    const std::string_view common = common_beginning(candidates);
    // Here `shown` stays empty, so the next Tab looks up the candidates anew from the longer text;
    // once they agree on nothing more, the first is shown and cycling begins.
    if (candidates.size() > 1 && common.size() > text_.size())
        show(common);
    else
        show_candidate(0);
    return true;
}

std::string Minibuffer::display_with_cursor(std::size_t masked_from) const
{
    return shown_part(text_, 0, cursor_, masked_from) + std::string(kCursorMark) +
           shown_part(text_, cursor_, text_.size(), masked_from);
}

std::string Minibuffer::status_hint() const
{
    const std::size_t count = completion_.candidates.size();
    if (count < 2)
        return {};
    if (completion_.shown)
        return fmt::format("  Tab {}/{}", *completion_.shown + 1, count);
    return fmt::format("  Tab {} matches", count);
}

std::size_t Minibuffer::next_boundary() const
{
    return cursor_ + utf8_decode(text_, cursor_).size;
}

bool Minibuffer::erase_selected_text()
{
    if (!std::exchange(all_selected_, false))
        return false;
    erase(0, text_.size());
    return true;
}

void Minibuffer::erase(std::size_t from, std::size_t to)
{
    // Done even for an empty range, as when `kill_to_end` is called at the end of the text.
    all_selected_ = false;
    completion_ = {};
    text_.erase(from, to - from);
    cursor_ = from;
}

// Leaves `completion_` as it is, since `text` may point into its candidates and cycling needs
// them; the history steps reset it themselves.
void Minibuffer::show(std::string_view text)
{
    text_ = text;
    move_end();
}

void Minibuffer::show_candidate(std::size_t index)
{
    completion_.shown = index;
    show(completion_.candidates[index]);
}

}  // namespace quorvel
