#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "document/span_text.h"
#include "layout/engine/pass.h"
#include "layout/layout_settings.h"
#include "layout/text/cut_word_lines.h"
#include "layout/text/line_table_cache.h"
#include "layout/text/narrowest_scan.h"
#include "layout/text/paragraph_text.h"
#include "layout/text/shifted_stretches.h"

namespace quorvel::flow {

/// Lines of a measure that each cut a word of characters of one width and one size in bytes, and read no
/// other (`CutLine::even`): each holds as many characters as every other, and a line cut from any of them
/// breaks as they did.
struct EvenCuts {
    enum class Lines : std::uint8_t { None, Even, Uneven };
    Lines lines = Lines::None;
    /// Of each line: its characters, their bytes and how wide they are together.
    std::size_t chars = 0;
    std::size_t bytes = 0;
    double width = 0;

    static EvenCuts of(const CutLine& line);
    static EvenCuts uneven() { return {.lines = Lines::Uneven}; }

    bool even() const { return lines == Lines::Even; }
    /// Adds the lines after these.
    void add(const EvenCuts& later);
};

/// What a measure of a long text found between two places in it, of what it was asked to find: the widths
/// in which its lines break alike, how far its glyphs reach, and the narrowest forms read beside its lines;
/// and whether its lines were even.
struct MeasureFinds {
    BreakRooms rooms{};
    GlyphReach reach{.one_line = false};
    TextSize size{};
    EvenCuts even{};
    bool any = false;  ///< Whether these are of any stretch of the text.

    /// Adds what the measure found after these.
    void add(const MeasureFinds& later);
};

/// What the scans of the narrowest forms read beside the lines found between two places in the text.
struct ScanFinds {
    NarrowestScan::Found whole{};
    NarrowestScan::Found cut{};

    void add(const ScanFinds& later);
};

/// The start of a line in a measure of a long text, every few thousand characters: a measure of the text
/// after an edit beyond it goes on from there, and one that breaks the lines after an edit before it again
/// meets the lines broken before there and takes what was found after it.
struct MeasurePlace {
    TextPlace at{};
    /// The lines before the place read the text no further than this byte.
    std::size_t read_to = 0;
    /// The lines above it that moved the next ones down, and how far: the depth of the line there, which
    /// holds only where the lines above it are those that were above it when it was found.
    std::size_t lines = 0;
    double depth = 0;
    MeasureFinds before{};  ///< Since the place before it, or the text's start.
};

/// A character before which the scans of the narrowest forms read beside the lines stood, every few
/// thousand characters: they go on from there as the lines do, and meet the scans before an edit anywhere
/// after it, as what they hold is local.
struct ScanPlace {
    TextPlace at{};
    ScanFinds before{};
    /// The scans as they stood there, what they found taken.
    std::optional<NarrowestScan> whole{};
    std::optional<NarrowestScan> cut{};
};

/// How far places moved since they were found, by the edits before them.
struct PlaceShift {
    std::ptrdiff_t chars = 0;
    std::ptrdiff_t bytes = 0;
    std::ptrdiff_t lines = 0;
    /// Of the word that the scan with every word whole reads at a place of the scans, which an edit in it
    /// made wider.
    double word = 0;
    /// Where the word moved so, its glyphs' edges found there stand where they stood before the edit.
    bool word_moved = false;

    void add(const PlaceShift& later);
};

/// Where the scans of the narrowest forms of a measure of a long text ended.
struct ScansEnd {
    ScanFinds last{};  ///< Since their last place.
    bool whole_failed = false;
    bool cut_failed = false;
    /// Where the text ends in a word that the scan with every word whole reads: how wide it is, and where
    /// its last characters begin.
    bool in_word = false;
    double word_width = 0;
    TextPlace tail{};
    PlaceShift shift{};
};

/// Where a measure of a long text ended.
struct MeasureEnd {
    MeasureFinds last{};  ///< Of the lines, since their last place.
    std::size_t lines = 0;
    double depth = 0;
    std::size_t last_line = 0;  ///< The lines above the last one that moved the next ones down.
    PlaceShift shift{};
    ScansEnd scans{};
};

/// How the store of a measure's places reads a place moved by the edits before it.
template <class Place>
struct PlaceMoves {
    /// A run holds at most this many places, so that a measure after an edit copies no more.
    static constexpr std::size_t kStretch = 64;
    /// A place of the scans holds their states, which a join of runs would copy.
    static constexpr bool kJoinsShortRuns = false;
    using Sum = decltype(Place::before);

    static TextPlace moved_at(TextPlace at, const PlaceShift& shift)
    {
        at.offset = static_cast<std::uint32_t>(static_cast<std::ptrdiff_t>(at.offset) + shift.chars);
        at.byte = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(at.byte) + shift.bytes);
        return at;
    }
    static Place moved(Place place, const PlaceShift& shift)
    {
        place.at = moved_at(place.at, shift);
        if constexpr (requires { place.read_to; })
            place.read_to =
                static_cast<std::size_t>(static_cast<std::ptrdiff_t>(place.read_to) + shift.bytes);
        if constexpr (requires { place.lines; })
            place.lines = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(place.lines) + shift.lines);
        return place;
    }
    static PlaceShift then(PlaceShift earlier, const PlaceShift& later)
    {
        earlier.add(later);
        return earlier;
    }
    static void add(Sum& sum, const Place& place) { sum.add(place.before); }
    static void add(Sum& sum, const Sum& more) { sum.add(more); }
};

/// The places of a measure of a long text, of its lines or of its scans, in stretches that the measures of
/// the texts that letters make of it share, each moved as a whole and keeping what its places found.
template <class Place>
class Places : public ShiftedStretches<Place, PlaceShift, PlaceMoves<Place>> {
public:
    using Finds = decltype(Place::before);

    /// The start of place `index`, and how far the lines before it read, where they are now.
    TextPlace at(std::size_t index) const
    {
        return PlaceMoves<Place>::moved_at(this->found(index).at, this->shift(index));
    }
    std::size_t read_to(std::size_t index) const requires requires(const Place& place) { place.read_to; }
    {
        return static_cast<std::size_t>(static_cast<std::ptrdiff_t>(this->found(index).read_to) +
                                        this->shift(index).bytes);
    }
    std::size_t lines(std::size_t index) const requires requires(const Place& place) { place.lines; }
    {
        return static_cast<std::size_t>(static_cast<std::ptrdiff_t>(this->found(index).lines) +
                                        this->shift(index).lines);
    }

    /// Whether a place from `first` on, or before `end`, stands in a word that moved.
    bool word_moved_from(std::size_t first) const { return this->shifted_from(first, word_moved); }
    bool word_moved_to(std::size_t end) const { return this->shifted_before(end, word_moved); }
    /// Whether a place from `first` on, or before `end`, has other than as many lines above it as when it
    /// was found.
    bool lines_moved_from(std::size_t first) const { return this->shifted_from(first, lines_moved); }
    bool lines_moved_to(std::size_t end) const { return this->shifted_before(end, lines_moved); }

    /// Adds the places of `other` from `first` on, moved further by `shift`.
    void append(const Places& other, std::size_t first, const PlaceShift& shift)
    {
        this->append_moved(other, first, other.size(), shift);
    }

private:
    static bool word_moved(const PlaceShift& shift) { return shift.word_moved; }
    static bool lines_moved(const PlaceShift& shift) { return shift.lines != 0; }
};

using MeasurePlaces = Places<MeasurePlace>;
using ScanPlaces = Places<ScanPlace>;

/// The measures of the few long texts measured last, each with its places, as a column's cell of one long
/// word is measured with each letter typed into it: at the table's width and in its column's room.
class MeasureResumes {
public:
    /// Everything that decides what a measure of a text finds, but its characters.
    struct Key {
        LineTable::Key lines;  ///< Its stamp aside: the text is told from the one kept.
        LayoutSettings settings;
        const DocStyle* style = nullptr;
        std::uint32_t style_number = 0;
        double x = 0;
        double top = 0;
        double uncut = 0;
        BlockAlign align = BlockAlign::Start;
        /// Of the one run, which with its font decide how its characters are set.
        InlineKind kind = InlineKind::Text;
        Marks marks{};
        bool rooms = false;
        bool reach = false;
        bool size = false;
        /// The narrowest forms read beside the lines: how wide a word stands whole, and within what width.
        std::optional<std::pair<double, double>> whole{};
        std::optional<std::pair<double, double>> cut{};

        bool operator==(const Key&) const = default;
    };

    struct Kept {
        Key key;
        SpanText text;
        MeasurePlaces places;  ///< Of its lines.
        ScanPlaces scans;      ///< Of its scans of the narrowest forms, where it read them.
        MeasureEnd end;
        bool marks_addresses = true;  ///< Whether the text may hold a bare address.
        /// The measure stopped at its last place, within the lines its layout allowed: a measure of the
        /// same text goes on from there, and one after an edit from its last place before the edit, but
        /// none meets its places after the edit, as it knows nothing of how it ends.
        bool unfinished = false;
    };

    /// The measure kept for `key`, of the text as it was then; null where none is. Valid until the next call.
    const Kept* find(const Key& key);

    /// The finished measure of `text`, as it is now, whose lines broke as a view's lines of `lines` break:
    /// at the same width, in the same fonts and settings, its long words cut as a view cuts them. Null where
    /// none is kept, or its text may hold an address.
    const Kept* finished_of(const LineTable::Key& lines, const LayoutSettings& settings,
                            const SpanText& text) const;

    /// The latest measure, finished or not, of what was the text of the view's lines of `lines`, as
    /// `finished_of` tells it, whatever the text was then; null where none is kept.
    const Kept* latest_of(const LineTable::Key& lines, const LayoutSettings& settings) const;

    /// Keeps a measure in place of the one of the same key, or of the one used longest ago.
    void store(Kept kept);

private:
    /// The texts of a few cells, each at a few widths.
    static constexpr std::size_t kTextsKept = 8;

    std::vector<Kept> kept_;  ///< The one used last is at the end.
};

}  // namespace quorvel::flow
