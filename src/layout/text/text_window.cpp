#include "layout/text/text_window.h"

#include "layout/engine/caches.h"
#include "layout/text/font_roles.h"

namespace quorvel::flow {
namespace {

/// The characters read at a time take about as long to lay out as so many blocks, so that a block of millions
/// of lines gives up as soon as as many blocks would.
constexpr std::uint32_t kWindowAsBlocks = 16;

}  // namespace

std::size_t TextWindow::read_more(std::size_t count)
{
    pass_.caches.stop.give_up_if_asked(kWindowAsBlocks);
    const std::size_t before = text_.chars.size();
    unread_ = read_text(pass_, paragraph_, width_, text_, *unread_, before + count);
    if (before < text_.chars.size())
        glyph_role_ = text_.chars[before].role;
    if (pass_.scope.measuring)
        pass_.caches.work.chars_read_measuring += text_.chars.size() - before;
    // Where lines are only sized or measured, nothing of them is drawn, and no link is made.
    if (pass_.settings.auto_links && !is_mono_role(paragraph_.font) && !pass_.scope.text_size &&
        !pass_.scope.measuring) {
        // A long text without an address's mark is not searched through for one at each layout.
        if (!may_hold_links_)
            may_hold_links_ = marks_addresses(pass_, paragraph_);
        if (*may_hold_links_)
            add_text_links(paragraph_, std::span(text_.chars).subspan(before), start_ + before, links_);
    }
    return before;
}

void TextWindow::read_again()
{
    text_.chars.clear();
    text_.objects.clear();
    links_.clear();
    start_ = 0;
    unread_ = TextPlace{};
    known_ = {};
}

std::size_t TextWindow::read_alone(TextPlace at)
{
    text_.chars.clear();
    start_ = at.offset;
    unread_ = read_text(pass_, paragraph_, width_, text_, at, 1);
    if (!text_.chars.empty())
        glyph_role_ = text_.chars.front().role;
    return 0;
}

}  // namespace quorvel::flow
