#include "layout/text/narrowest_scan.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <utility>

#include "foundation/text.h"
#include "layout/engine/caches.h"
#include "layout/engine/pass.h"
#include "layout/text/line_breaking.h"
#include "layout/text/line_setter.h"

namespace quorvel::flow {

std::optional<double> narrowest_right(const Pass& pass, std::span<const TextChar> text, Column column,
                                      double uncut)
{
    NarrowestScan scan(pass, column, uncut);
    scan.read(text);
    return scan.right();
}

namespace {

/// A word's room of more than this many characters is not worth keeping for the next scan.
constexpr std::size_t kMostSpareWord = 1 << 12;

}  // namespace

NarrowestScan::NarrowestScan(const Pass& pass, Column column, double uncut)
    : pass_(&pass), column_(column), longest_word_(std::max(column.width, uncut)),
      cuts_(std::isfinite(longest_word_)), failed_(column.x != 0)
{
    // Only a scan that cuts words holds them; each cell's text is scanned so, and its words would otherwise
    // ask for their room anew, a few times over as they grow.
    if (cuts_)
        word_ = std::move(pass.caches.spare_word);
    word_.clear();
}

NarrowestScan::~NarrowestScan()
{
    if (!pass_)
        return;
    std::vector<Held>& spare = pass_->caches.spare_word;
    if (word_.capacity() > spare.capacity() && word_.capacity() <= kMostSpareWord)
        spare = std::move(word_);
}

void NarrowestScan::read(std::span<const TextChar> chars)
{
    const auto plain = [](const TextChar& ch) {
        return ch.object == 0 && ch.code_point != '\t' && !ends_line(ch.code_point);
    };
    for (std::size_t at = 0; at < chars.size(); ++at) {
        const TextChar& ch = chars[at];
        if (!failed_ && ch.code_point != ' ' && plain(ch)) {
            std::size_t end = at + 1;
            while (end < chars.size() && chars[end].code_point != ' ' && plain(chars[end]))
                ++end;
            if (cuts_)
                read_cut_run(chars.subspan(at, end - at), end < chars.size());
            else
                read_whole_run(chars.subspan(at, end - at));
            at = end - 1;
            continue;
        }
        width_ += ch.width;
        if (failed_)
            continue;
        // Only a single space, wider than the line, may stand after a word; it sets no glyph that reaches
        // right, and the next character must begin a word.
        if (!in_word_ || ch.code_point != ' ' || ch.width <= column_.width) {
            failed_ = true;
            continue;
        }
        end_word();
    }
}

std::optional<double> NarrowestScan::right()
{
    if (in_word_ && !failed_)
        end_word();
    return failed_ ? std::nullopt : std::optional(right_);
}

void NarrowestScan::read_whole_run(std::span<const TextChar> run)
{
    in_word_ = true;
    double end = word_width_;
    for (const TextChar& ch : run) {
        width_ += ch.width;
        end += ch.width;
    }
    // Where no word is too wide to stand whole, each is set as it is read. Edges only grow along a line, and
    // a glyph whose edge the run's last passes by more than a float's error is one that setting it would
    // forget again: only those near the run's end, or near enough to the line's start to be exact, are set.
    const double passed = end - far_slack(end);
    double offset = word_width_;
    for (const TextChar& ch : run) {
        const double edge = offset + ch.width;
        if (edge <= kMostExactOffset || !(edge < passed))
            set_far(offset, {ch.code_point, ch.width, ch.role});
        offset = edge;
    }
    word_width_ = end;
}

void NarrowestScan::read_cut_run(std::span<const TextChar> run, bool ends_in_run)
{
    in_word_ = true;
    for (const TextChar& ch : run)
        width_ += ch.width;
    // The word goes on from what is held of it into the run, which is read where it lies: only what is left
    // uncut is held at the end. What is cut off while the word is read would be cut off once all of it is,
    // since the rest only grows; widths are whole numbers of the font's units, whose sums and differences
    // are exact.
    if (const std::optional<Uncut> rest = cut_off_while_too_wide(run))
        hold_rest_of_word(run, *rest, ends_in_run);
}

std::optional<NarrowestScan::Uncut> NarrowestScan::cut_off_while_too_wide(std::span<const TextChar> run)
{
    const std::size_t held = word_.size();
    const auto char_at = [&](std::size_t at) -> Held {
        if (at < held)
            return word_[at];
        const TextChar& ch = run[at - held];
        return {ch.code_point, ch.width, ch.role};
    };
    const double longest = longest_word_;
    const double column_width = column_.width;
    const double column_right = column_.right();
    Uncut rest{.start = word_start_, .width = word_width_};
    // Cuts off the first character, followed by one as wide as given; false where the narrowest form is not
    // one that the characters tell.
    const auto cut_off = [&](const Held& first, double next_width) {
        // The mark that a cut line would end with, of the font of the character before it, stands beyond the
        // line and is left out, wherever the column is that narrow.
        const double mark = mark_width(first.role);
        // As `wrap_mark_fits` tells, the mark after it fits where it does not pass the line's end.
        if (first.width > longest || first.width + next_width + mark <= column_width ||
            !(column_.x + first.width + mark > column_right)) {
            failed_ = true;
            return false;
        }
        set_at(0, first);
        rest.width -= first.width;
        return true;
    };
    std::size_t end = held + 1;
    // While what is held of the word is cut off, and then within the run alone.
    for (; end <= held + run.size() && rest.start < held; ++end) {
        rest.width += run[end - 1 - held].width;
        for (; end - rest.start > 1 && rest.width > longest; ++rest.start) {
            if (!cut_off(char_at(rest.start), char_at(rest.start + 1).width))
                return std::nullopt;
        }
    }
    for (; end <= held + run.size(); ++end) {
        rest.width += run[end - 1 - held].width;
        for (; end - rest.start > 1 && rest.width > longest; ++rest.start) {
            const TextChar& first = run[rest.start - held];
            if (!cut_off({first.code_point, first.width, first.role}, run[rest.start + 1 - held].width))
                return std::nullopt;
        }
    }
    return rest;
}

double NarrowestScan::mark_width(FontRole role)
{
    if (mark_.role != role) {
        const Font& font = pass_->font(role);
        mark_ = {.role = role, .width = font.glyph(cut_mark(font)).advance_px()};
    }
    return mark_.width;
}

void NarrowestScan::hold_rest_of_word(std::span<const TextChar> run, Uncut rest, bool ends_in_run)
{
    const std::size_t held = word_.size();
    if (rest.start >= held && ends_in_run) {
        // What is left of a word that ends here is its last line, set as the word's end would set it: a
        // character after it that is not a space fails the scan anyway.
        word_.clear();
        double offset = 0;
        for (const TextChar& ch : run.subspan(rest.start - held)) {
            set_at(offset, {ch.code_point, ch.width, ch.role});
            offset += ch.width;
        }
    } else if (rest.start >= held) {
        word_.clear();
        for (const TextChar& ch : run.subspan(rest.start - held))
            word_.push_back({ch.code_point, ch.width, ch.role});
    } else {
        word_.erase(word_.begin(), word_.begin() + static_cast<std::ptrdiff_t>(rest.start));
        for (const TextChar& ch : run)
            word_.push_back({ch.code_point, ch.width, ch.role});
    }
    word_width_ = rest.width;
    word_start_ = 0;
}

void NarrowestScan::Found::add(const Found& later)
{
    right = std::max(right, later.right);
    width += later.width;
    ended_word = ended_word || later.ended_word;
}

NarrowestScan::Found NarrowestScan::take_found()
{
    const Found found{.right = right_, .width = width_, .ended_word = ended_word_};
    right_ = 0;
    width_ = 0;
    ended_word_ = false;
    return found;
}

bool NarrowestScan::goes_on_as(const NarrowestScan& other) const
{
    const auto alike = [](const Held& one, const Held& another) {
        return one.code_point == another.code_point && one.width == another.width && one.role == another.role;
    };
    const std::span<const Held> held = std::span(word_).subspan(word_start_);
    const std::span<const Held> other_held = std::span(other.word_).subspan(other.word_start_);
    const std::span<const std::pair<double, Held>> far = std::span(far_).subspan(far_start_);
    const std::span<const std::pair<double, Held>> other_far =
        std::span(other.far_).subspan(other.far_start_);
    return column_.x == other.column_.x && column_.width == other.column_.width &&
           longest_word_ == other.longest_word_ && cuts_ == other.cuts_ && in_word_ == other.in_word_ &&
           failed_ == other.failed_ && word_width_ == other.word_width_ &&
           std::ranges::equal(held, other_held, alike) &&
           std::ranges::equal(far, other_far, [&](const auto& one, const auto& another) {
               return one.first == another.first && alike(one.second, another.second);
           });
}

void NarrowestScan::shrink_to_held()
{
    word_.erase(word_.begin(), word_.begin() + static_cast<std::ptrdiff_t>(word_start_));
    word_start_ = 0;
    word_.shrink_to_fit();
    far_.erase(far_.begin(), far_.begin() + static_cast<std::ptrdiff_t>(far_start_));
    far_start_ = 0;
    far_.shrink_to_fit();
}

bool NarrowestScan::move_word(double by)
{
    const double end = word_width_ + by;
    // The glyphs set already, and those passed, lie a float's error or more before the newest kept, which
    // reaches out to where the word stands now: those that were set stay passed once it moves.
    if (cuts_ || failed_ || !in_word_ || far_start_ == far_.size() ||
        !(end - far_slack(end) > kMostExactOffset))
        return false;
    word_width_ = end;
    for (auto& [offset, ch] : std::span(far_).subspan(far_start_))
        offset += by;
    return true;
}

void NarrowestScan::end_word()
{
    ended_word_ = true;
    if (!failed_ && cuts_)
        set_line(std::span(word_).subspan(word_start_));
    settle_far();
    word_.clear();
    word_start_ = 0;
    word_width_ = 0;
    in_word_ = false;
}

void NarrowestScan::set_line(std::span<const Held> line)
{
    double offset = 0;
    for (const Held& ch : line) {
        set_at(offset, ch);
        offset += ch.width;
    }
}

void NarrowestScan::set_at(double offset, const Held& ch)
{
    // The setter puts each glyph at its line's start plus its offset and its left bearing, as a float, and a
    // cell's extent reads its right edge as that plus its advance less the bearing. From a start at 0 both
    // hold the sums exactly, as long as the offset is small enough for a float; beyond, the edge is found as
    // the setter and the extent find it.
    right_ = std::max(right_, edge_at(*pass_, offset, ch));
}

double NarrowestScan::edge_at(const Pass& pass, double offset, const Held& ch)
{
    if (offset + ch.width <= kMostExactOffset)
        return offset + ch.width;
    const auto bearing = static_cast<double>(pass.font(ch.role).glyph(ch.code_point).left);
    return static_cast<double>(static_cast<float>(offset + bearing)) + (ch.width - bearing);
}

double NarrowestScan::far_slack(double end)
{
    // A float holds a place this far out to within this much, bearings included, which are a glyph's size:
    // a glyph whose exact edge lies further than twice that before the newest's is passed by it.
    constexpr double kMostBearing = 1 << 12;
    constexpr double kTwiceFloatError = 1.0 / (1 << 22);
    return (end + kMostBearing) * kTwiceFloatError + 1.0 / 64;
}

void NarrowestScan::set_far(double offset, const Held& ch)
{
    const double end = offset + ch.width;
    if (end <= kMostExactOffset) {
        right_ = std::max(right_, end);
        return;
    }
    const double slack = far_slack(end);
    // Edges only grow along a line, so where the last one kept is passed, all of them are.
    if (!far_.empty() && far_.back().first + far_.back().second.width < end - slack) {
        far_.clear();
        far_start_ = 0;
    }
    far_.emplace_back(offset, ch);
    while (far_[far_start_].first + far_[far_start_].second.width < end - slack)
        ++far_start_;
    if (far_start_ > 64 && far_start_ > far_.size() / 2) {
        far_.erase(far_.begin(), far_.begin() + static_cast<std::ptrdiff_t>(far_start_));
        far_start_ = 0;
    }
}

void NarrowestScan::settle_far()
{
    for (const auto& [offset, ch] : std::span(far_).subspan(far_start_))
        set_at(offset, ch);
    far_.clear();
    far_start_ = 0;
}

}  // namespace quorvel::flow
