#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "layout/text/paragraph_text.h"

namespace quorvel::flow {

/// What a measure asks of the one paragraph of a cell's text, laid out in the narrowest form that its column
/// allows: the right edge of its glyphs, if its words alone tell it.
struct NarrowestAsked {
    double uncut = 0;   ///< A word up to this wide stands whole.
    double within = 0;  ///< Beside lines of this width, a column from 0 that it narrows to one pixel.
    bool read = false;
    std::optional<double> right{};
};

/// The right edge of the glyphs of a text broken in lines of `column`, as `break_line` breaks it and the line
/// setter places it, words up to `uncut` wide whole, where the column is narrower than any of its words, so
/// that each begins a line, and the
/// text holds only words between single spaces, each wider than the column: each line then holds a word
/// whole, or a character of one that is cut, and its right edge follows from its characters' widths.
/// Nothing for any other text, or a column that does not start at 0.
std::optional<double> narrowest_right(const Pass& pass, std::span<const TextChar> text, Column column,
                                      double uncut);

/// The same of a text read a window at a time, so that a long one is not held whole: the characters are
/// given in order, each once.
class NarrowestScan {
public:
    /// Reads into the pass's spare room for a word, and gives it back when done.
    NarrowestScan(const Pass& pass, Column column, double uncut);
    ~NarrowestScan();
    NarrowestScan(NarrowestScan&&) noexcept = default;
    NarrowestScan& operator=(NarrowestScan&&) noexcept = default;
    /// A copy goes on as the scan would from where it stands.
    NarrowestScan(const NarrowestScan&) = default;
    NarrowestScan& operator=(const NarrowestScan&) = default;

    /// A copy kept past its pass reads no more, and gives nothing back to it; one taken up again reads on in
    /// the pass that takes it up, with that pass's fonts.
    void keep_past_pass() { pass_ = nullptr; }
    void take_up_in(const Pass& pass)
    {
        pass_ = &pass;
        mark_ = {};
    }

    void read(std::span<const TextChar> chars);
    /// Once every character is read.
    std::optional<double> right();
    /// The widths of all the characters read, added up.
    double width() const { return width_; }

    /// What a scan found since it was last asked: how far its glyphs reached, how wide its characters were
    /// together, and whether a word ended.
    struct Found {
        double right = 0;
        double width = 0;
        bool ended_word = false;

        void add(const Found& later);
    };
    /// What the scan found since it was last asked, which it then forgets: a long text's scan is told apart
    /// in stretches, so that a later scan may take up those of the text after an edit.
    Found take_found();
    /// Whether the scan goes on from where it stands as `other` does from where it stands, in the text that
    /// follows: all that it holds is alike, but for what each found and the cut mark's width it keeps at
    /// hand, which its pass's fonts tell.
    bool goes_on_as(const NarrowestScan& other) const;
    bool in_word() const { return in_word_; }
    bool failed() const { return failed_; }
    /// Of the part of the current word held, or set so far where no word is cut.
    double word_width() const { return word_width_; }
    /// Gives up the room of what it holds no more, for a copy to be kept.
    void shrink_to_held();
    /// Moves the word that a scan setting every word whole stands in `by` further along its line, as an edit
    /// before the scan's place in it makes it wider, so that it goes on as a scan of the edited text would.
    /// False where it cannot tell that: it cuts words, stands in none, or the word reaches so little beyond
    /// where glyphs' places are exact that a glyph set before now might still reach furthest.
    bool move_word(double by);

    using Held = HeldChar;
    /// The right edge of a glyph set at this offset from a line's start at 0, as the setter and the extent
    /// find it.
    static double edge_at(const Pass& pass, double offset, const Held& ch);
    /// Below this, the places of glyphs, which are floats, hold sums of widths exactly.
    static constexpr double kMostExactOffset = 1 << 16;
    /// How far before the edge of the newest glyph, this far out, an older one's exact edge must lie for
    /// the newest to reach further once both are placed as floats.
    static double far_slack(double end);

private:
    /// The characters of a word, none of them a space, where no word is cut: each is set where it stands,
    /// but those that the run's last glyph passes are not held meanwhile.
    void read_whole_run(std::span<const TextChar> run);
    /// The same where long words are cut: the first character of the word goes onto a line of its own while
    /// the rest is too wide to stand whole, and while more than it is left. A word that ends with the run
    /// is not held.
    void read_cut_run(std::span<const TextChar> run, bool ends_in_run);
    /// What is left of a word uncut: from `start` on, in what is held of it and then in the run, this wide.
    struct Uncut {
        std::size_t start = 0;
        double width = 0;
    };
    /// Cuts off the word's first character while the rest is too wide to stand whole, first from what is
    /// held of it and then from the run; nothing where the scan fails at a cut.
    std::optional<Uncut> cut_off_while_too_wide(std::span<const TextChar> run);
    /// Holds what is left of the word for the runs after, or sets it as the word's last line where it ends
    /// with the run.
    void hold_rest_of_word(std::span<const TextChar> run, Uncut rest, bool ends_in_run);
    void end_word();
    /// Notes the right edge of the glyphs of a line set from 0.
    void set_line(std::span<const Held> line);

    /// Notes the right edge of a glyph set at this offset from a line's start at 0.
    void set_at(double offset, const Held& ch);
    /// The same of a glyph beyond where its place holds the sum of widths exactly, whose right edge is
    /// found as the setter and the extent find it, once no glyph after it on the line can pass it.
    void set_far(double offset, const Held& ch);
    void settle_far();

    const Pass* pass_;
    Column column_;
    double longest_word_;
    /// Where no word is too wide to stand whole, each is set as it is read, and none is kept.
    bool cuts_;
    std::vector<Held> word_;  ///< The part of the current word not yet cut off, from `word_start_` on.
    std::size_t word_start_ = 0;
    double word_width_ = 0;  ///< Of that part.
    bool in_word_ = false;
    bool failed_ = false;
    bool ended_word_ = false;
    double right_ = 0;
    double width_ = 0;
    /// The width of the mark that ends a cut line, in the font of the last role that a cut was made in: the
    /// pass's fonts tell it, so it is only kept at hand, and two scans that keep it for other roles, or none,
    /// go on alike.
    struct CutMark {
        std::optional<FontRole> role{};
        double width = 0;
    };
    CutMark mark_{};
    double mark_width(FontRole role);
    /// The last glyphs of a line set far from its start, with their offsets, of which one may reach furthest:
    /// those from `far_start_` on.
    std::vector<std::pair<double, Held>> far_;
    std::size_t far_start_ = 0;
};

}  // namespace quorvel::flow
