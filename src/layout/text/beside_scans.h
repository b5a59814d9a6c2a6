#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "layout/engine/pass.h"
#include "layout/text/measure_resumes.h"
#include "layout/text/narrowest_scan.h"

/// The narrowest forms of a paragraph that a measure asks for beside its lines, one with every word left
/// whole and one with long words cut (`Scope::whole_beside`, `Scope::cut_beside`), read from the same
/// characters as the lines, window by window:
/// - `ask` takes up what was asked, where the paragraph's characters can tell it;
/// - `read_to` gives them the characters of the window up to a place, `scanned` is how far they read in it;
/// - `settle` and `settle_kept` give the answers, from the scans or from all a measure that keeps its places
///   found.

namespace quorvel::flow {

class BesideScans {
public:
    /// Takes up the forms asked for, in a column from 0 as wide as the lines are, unread so far.
    void ask(Pass& pass, const Paragraph& paragraph, Column column)
    {
        cut_ = ask(pass, paragraph, column, pass.scope.cut_beside);
        whole_ = ask(pass, paragraph, column, pass.scope.whole_beside);
        whole_asked_ = pass.scope.whole_beside;
        cut_asked_ = pass.scope.cut_beside;
    }

    /// Whether any form is read beside the lines.
    bool any() const { return whole_ || cut_; }
    std::optional<NarrowestScan>& whole() { return whole_; }
    std::optional<NarrowestScan>& cut() { return cut_; }

    /// The characters of the window given to the scans.
    std::size_t scanned() const { return scanned_; }
    /// Gives the scans the characters of `window` from those they read up to `end`.
    void read_to(std::span<const TextChar> window, std::size_t end)
    {
        const std::span<const TextChar> chars = window.subspan(scanned_, end - scanned_);
        if (whole_)
            whole_->read(chars);
        if (cut_)
            cut_->read(chars);
        scanned_ = end;
    }
    /// Gives both forms a text read whole at once, `window` up to `end`. The form with long words cut is
    /// kept only of a text wider than a word left whole, which both scans sum alike: a text no wider is not
    /// read for it, as most cells are not.
    void read_whole_text(std::span<const TextChar> window, std::size_t end)
    {
        const std::span<const TextChar> chars = window.subspan(scanned_, end - scanned_);
        whole_->read(chars);
        if (!(whole_->width() > cut_asked_->uncut))
            cut_.reset();
        else
            cut_->read(chars);
        scanned_ = end;
    }
    /// Leaves the characters of the window up to `end` unread by the scans.
    void skip_to(std::size_t end) { scanned_ = end; }
    /// Follows the window, which forgot its first `count` characters.
    void dropped(std::size_t count) { scanned_ -= count; }
    /// Follows the window, which now holds a single character, given to none.
    void restarted() { scanned_ = 0; }

    /// Gives the forms from the scans.
    void settle()
    {
        // Only a text wider than a word left whole may hold a longer one.
        if (cut_ && cut_->width() > cut_asked_->uncut)
            cut_asked_->right = cut_->right();
        if (whole_)
            whole_asked_->right = whole_->right();
        cut_.reset();
        whole_.reset();
    }
    /// Gives the forms of a measure that keeps its places, from `all` that it found, ending as `end` tells.
    void settle_kept(const ScanFinds& all, const ScansEnd& end)
    {
        if (cut_ && all.cut.width > cut_asked_->uncut)
            cut_asked_->right = end.cut_failed ? std::nullopt : std::optional(all.cut.right);
        if (whole_)
            whole_asked_->right = end.whole_failed ? std::nullopt : std::optional(all.whole.right);
        cut_.reset();
        whole_.reset();
    }

private:
    /// A form asked for, to be read from the paragraph's characters; nothing where it cannot be.
    static std::optional<NarrowestScan> ask(Pass& pass, const Paragraph& paragraph, Column column,
                                            NarrowestAsked* asked)
    {
        if (!asked || asked->read)
            return std::nullopt;
        asked->read = true;
        if (paragraph.is_code() || column.x != 0 || column.width != asked->within)
            return std::nullopt;
        return NarrowestScan(pass, {0, 1}, asked->uncut);
    }

    std::optional<NarrowestScan> whole_;
    std::optional<NarrowestScan> cut_;
    NarrowestAsked* whole_asked_ = nullptr;
    NarrowestAsked* cut_asked_ = nullptr;
    std::size_t scanned_ = 0;
};

}  // namespace quorvel::flow
