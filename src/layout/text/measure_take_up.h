#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "document/span_text.h"
#include "layout/engine/pass.h"
#include "layout/text/earlier_lines.h"
#include "layout/text/measure_resumes.h"
#include "layout/text/narrowest_scan.h"

namespace quorvel::flow {

/// The take-up, by a measure of a long text of one run after an edit, of the measure kept of the text
/// before it: the place it goes on from, before the edit, and the places after the edit where its lines and
/// its scans of the narrowest forms meet those of the earlier measure, each apart, and take what that found
/// after them. It keeps the scans' places of the measure after the edit; the measure keeps its lines'.
class MeasureTakeUp {
public:
    /// The characters at a text's end that tell how far its last word reaches.
    static constexpr std::size_t kTailChars = 64;

    /// A place of the earlier measure that a line of this one begins at, in the text after the edit, with
    /// the lines above standing as they stood there or moved as a whole.
    struct Meeting {
        std::size_t place = 0;  ///< Its number among the earlier places.
        TextPlace at{};         ///< Where the line begins.
        /// How far the lines before the place read, in the text after the edit.
        std::size_t read_to = 0;
        std::ptrdiff_t lines_added = 0;
        bool lines_moved = false;
        MeasureFinds after{};  ///< What the earlier measure found after the place, to its end.
        PlaceShift shift{};    ///< How far its places after this one moved.
    };

    /// Lines past the edit that break as the earlier measure's lines from a place on, in a word of
    /// characters all alike (`EvenCuts`): those from the line that begins at the place's depth, as many as
    /// lie between it and a later place, each a line's characters further on.
    struct EvenLines {
        std::size_t model = 0;  ///< The earlier place at the depth of the first line.
        std::size_t last = 0;   ///< The last earlier place that they reach.
        std::size_t lines = 0;  ///< How many lines they are.
        std::size_t line_bytes = 0;
        TextPlace next{};  ///< Where the line after them begins.
        /// How far the earlier places from the model on move to stand among them.
        PlaceShift shift{};
        /// Whether the lines above some of those places were gained or lost since they were found, so that
        /// what they found of how deep lines reach is to be told by the last line.
        bool lines_moved = false;
    };

    MeasureTakeUp(Pass& pass, const Paragraph& paragraph, double width)
        : pass_(pass), paragraph_(paragraph), width_(width)
    {
    }

    MeasureTakeUp(const MeasureTakeUp&) = delete;
    MeasureTakeUp& operator=(const MeasureTakeUp&) = delete;

    /// Takes up `earlier`, the measure kept of the text before the edit, and finds the last of its places
    /// that the edit leaves as it was, to go on from; nothing where it goes on from none. Where the earlier
    /// measure held no "://" and the edit brings none, sets `marks_addresses` false.
    std::optional<std::size_t> find(const MeasureResumes::Kept& earlier, bool uniform,
                                    std::optional<bool>& marks_addresses);

    /// Takes up the scans of the narrowest forms kept before the edit where they stood last at or before the
    /// lines' place `at`, which lies before the edit, into `whole` and `cut`, and reads them on to there;
    /// and looks for their places after the edit to meet. False where none is gone on from.
    bool take_up_scans(TextPlace at, std::optional<NarrowestScan>& whole, std::optional<NarrowestScan>& cut);

    /// The earlier measure, once found; null where none is.
    const MeasureResumes::Kept* earlier() const { return earlier_; }
    /// Whether this measure's lines met the earlier one's, and so found all there is.
    bool met() const { return met_; }
    /// Whether its scans met the earlier ones.
    bool scans_met() const { return scans_met_; }

    /// The byte, in the text after the edit, before which no line may meet the earlier measure's next
    /// place; the largest there is where none is left.
    std::size_t next_meet_byte() const
    {
        return meeting_ ? meeting_->next() : std::numeric_limits<std::size_t>::max();
    }

    /// Where a line begins with character `number`, whose byte `byte_of` tells, at the earlier measure's
    /// next place in the text after the edit, with the measure standing there as that one did: `lines`
    /// above it, at `depth`, which move as a whole only in a `uniform` text, and bottoms told by the last
    /// line where `bottoms_from_last`. Nothing where it does not meet one there.
    template <class ByteOf>
    std::optional<Meeting> meets(std::size_t number, ByteOf&& byte_of, std::size_t lines, double depth,
                                 bool bottoms_from_last, bool uniform)
    {
        const std::optional<std::size_t> candidate = meeting_ ? meeting_->candidate() : std::nullopt;
        if (!candidate)
            return std::nullopt;
        // A line that begins before the next place to meet needs no byte of its own.
        if (was_at(*candidate).offset > number + kMaxCharsAdded)
            return std::nullopt;
        const std::size_t byte = byte_of(number);
        std::optional<Meeting> met;
        meeting_->meets(byte, [&](std::size_t place) {
            met = meeting(place, number, byte, lines, depth, bottoms_from_last, uniform);
            return met.has_value();
        });
        return met;
    }

    /// The lines that begin at `at`, past the edit, under `lines` lines at `depth`, where they break as the
    /// earlier measure's from the place at that depth on: the text past the edit reads as it did, and the
    /// characters that both read lie in one stretch of its even lines. Nothing where they do not; at most
    /// as many as lie between two of its places, and never fewer than `least`.
    std::optional<EvenLines> even_lines_at(TextPlace at, std::size_t lines, double depth, std::size_t least);

    /// Adds to `places` the earlier places that `even` reaches, moved, and what they found to
    /// `found_to_place`.
    void take_even_places(const EvenLines& even, MeasurePlaces& places, MeasureFinds& found_to_place);

    /// The count of lines above the next earlier place after `lines` lines, at which lines may be taken
    /// evenly from it; the largest there is where none is.
    std::size_t next_even_lines(std::size_t lines) const;

    /// The number of the character, in the text after the edit, before which the scans may next meet those
    /// of the earlier measure: at one of its scans' places after the edit, which the scans, having read the
    /// characters before `scanned`, have not read past. Nothing where none is left.
    std::optional<std::size_t> next_scan_target(std::size_t scanned);

    /// Where the scans `whole` and `cut` have read up to character `number`, the place before which the
    /// earlier scans stood at the next to meet: meets them where they stand as those did, and takes what
    /// those found after, and how they ended, into `end`.
    bool scans_meet_earlier(std::size_t number, std::optional<NarrowestScan>& whole,
                            std::optional<NarrowestScan>& cut, ScansEnd& end);

    /// Notes where the scans stand, having read the characters before `at`, and what they found since.
    void add_scan_place(TextPlace at, std::optional<NarrowestScan>& whole, std::optional<NarrowestScan>& cut);

    /// Where the scans read all of the text, whose last characters begin at `tail`: notes how they ended in
    /// `end`, and all they found.
    void end_scans(std::optional<NarrowestScan>& whole, std::optional<NarrowestScan>& cut, TextPlace tail,
                   ScansEnd& end);

    /// The scans' places, to keep for the measure after the next edit.
    ScanPlaces& scan_places() { return scan_places_; }
    /// All that the scans found, once they read all of the text or met the earlier ones.
    const ScanFinds& scans_all() const { return scans_all_; }

    /// A measure reads no further than the place it stopped at, but for a character or so after it: the text
    /// must reach as far unchanged.
    static constexpr std::size_t kBytesPastPlace = 8;

private:
    /// How many characters an edit may add before a place for a line there to meet it: more are met only
    /// once the line's byte is known, which a line far before the place does not look up.
    static constexpr std::size_t kMaxCharsAdded = 1 << 20;

    /// Where the earlier place `place` is in the text it was found in; where the next place to meet is
    /// stays at hand while it is the next, as each line asks.
    TextPlace was_at(std::size_t place)
    {
        if (next_meet_at_.first != place)
            next_meet_at_ = {place, earlier_->places.at(place)};
        return next_meet_at_.second;
    }
    /// Meets the earlier place `place` where a line begins with character `number`, at `byte`, unless the
    /// lines above stand otherwise than there.
    std::optional<Meeting> meeting(std::size_t place, std::size_t number, std::size_t byte, std::size_t lines,
                                   double depth, bool bottoms_from_last, bool uniform);

    /// How many characters the edit added before a place found at `was`, now at `byte`: counted from where
    /// the measure began, and found again as the lines find a character's byte. False where the two differ,
    /// and the scans meet none.
    bool find_chars_added(TextPlace was, std::size_t byte);

    /// The right edge of the last word of the text set whole, once it is `width` wide: its last glyphs reach
    /// furthest, where those before them are passed by more than a float's error. Nothing where that is not
    /// so, or its last characters do not lie after byte `after`.
    std::optional<double> last_word_right(const ScansEnd& end, double width, std::size_t after);

    /// Earlier places from `first` to `last` whose lines since the place before each were even alike, so
    /// that the bytes from the place before the first to the last are characters alike.
    struct EvenStretch {
        std::size_t first = 0;
        std::size_t last = 0;
        EvenCuts cuts{};
    };
    /// The stretch of even places that holds the earlier place `place`; the one found last is kept.
    std::optional<EvenStretch> even_stretch_holding(std::size_t place);
    /// The earlier place at `depth`, under `lines` lines as this measure's line there is, where no lines
    /// above it were gained or lost since.
    std::optional<std::size_t> place_at_depth(std::size_t lines, double depth) const;
    /// The last earlier place of `stretch` past `model` up to which the lines from `at`, and those from
    /// `model` on, read only its characters alike; nothing where there is none.
    std::optional<std::size_t> last_place_read_alike(const EvenStretch& stretch, std::size_t model,
                                                     TextPlace at) const;
    /// The lines from `at`, under `lines` lines, that break as the earlier ones from `model` to `last`, each
    /// `cuts` long; nothing where the places between hold other lines, or fewer than `least`.
    std::optional<EvenLines> even_lines_between(std::size_t model, std::size_t last, const EvenCuts& cuts,
                                                TextPlace at, std::size_t lines, std::size_t least) const;

    Pass& pass_;
    const Paragraph& paragraph_;
    double width_;
    std::optional<EvenStretch> even_stretch_;
    const MeasureResumes::Kept* earlier_ = nullptr;
    std::ptrdiff_t bytes_added_ = 0;
    std::size_t meet_from_ = 0;  ///< The byte from which the text is as it was after the edit.
    /// Where the earlier measure's places began, by their bytes, for the lines after the edit to meet.
    struct PlaceStarts {
        const MeasurePlaces* places = nullptr;

        std::size_t size() const { return places->size(); }
        std::size_t start(std::size_t index) const { return places->at(index).byte; }
        void read(std::size_t first, std::size_t end, std::vector<std::size_t>& into) const
        {
            for (std::size_t index = first; index < end; ++index)
                into.push_back(start(index));
        }
    };
    PlaceStarts place_starts_;
    std::optional<MeetingPoint<PlaceStarts>> meeting_;
    std::pair<std::size_t, TextPlace> next_meet_at_{SIZE_MAX, {}};
    bool met_ = false;
    /// Of the scans of the narrowest forms, which keep places of their own: they, what they found up to the
    /// last and in all, the place of the measure before the edit that they may meet next, and whether they
    /// met one. The lines went on from `resumed_at_`, before the edit, and the characters after it moved
    /// `chars_added_`, once known.
    ScanPlaces scan_places_;
    ScanFinds scans_to_place_;
    ScanFinds scans_all_;
    std::size_t next_scan_meet_ = 0;
    bool scans_met_ = false;
    TextPlace resumed_at_{};
    std::optional<std::ptrdiff_t> chars_added_;
};

}  // namespace quorvel::flow
