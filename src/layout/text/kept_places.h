#pragma once

#include <cstddef>
#include <optional>
#include <utility>

#include "layout/text/measure_resumes.h"
#include "layout/text/paragraph_text.h"

/// The places that a measure of a long text keeps as it goes, for the next measure after an edit to go on
/// from: a line's start every few thousand characters (`due_at`), each with what the measure found before
/// it. The latest waits for how far the lines after it read (`open`, `line_read`, `keep_waiting`); the
/// measure then keeps them all (`take`).

namespace quorvel::flow {

class KeptPlaces {
public:
    /// How far apart the places are, and how many lines after one the lines before it may read.
    static constexpr std::size_t kPlaceChars = 1 << 12;
    static constexpr int kLinesReadAhead = 3;

    /// Goes on from place `place` of an earlier measure's `earlier`, keeping those up to it.
    void go_on_from(const MeasurePlaces& earlier, std::size_t place)
    {
        places_ = earlier;
        places_.keep_first(place + 1);
        found_ = earlier.sum_to(place);
        last_ = earlier.at(place).offset;
    }

    /// What the measure found up to the last place.
    const MeasureFinds& found() const { return found_; }
    /// The character at which the last place stands.
    std::size_t last() const { return last_; }
    /// Whether a place is due at a line that begins at character `number`.
    bool due_at(std::size_t number) const { return number >= last_ + kPlaceChars; }
    /// Whether the latest place waits for how far its lines read.
    bool waiting() const { return waiting_.has_value(); }

    /// Opens a place at `at`, under `lines` lines at `depth`, after what the measure found `before` it since
    /// the place before; it waits for how far the next few lines read.
    void open(TextPlace at, std::size_t lines, double depth, const MeasureFinds& before)
    {
        found_.add(before);
        waiting_ = MeasurePlace{.at = at, .lines = lines, .depth = depth, .before = before};
        lines_to_read_to_ = kLinesReadAhead;
        last_ = at.offset;
    }
    /// Counts a line after the waiting place; true where it is the last that place waits for.
    bool line_read() { return --lines_to_read_to_ == 0; }
    /// Keeps the waiting place, if one waits, as read to byte `read_to`.
    void keep_waiting(std::size_t read_to)
    {
        if (!waiting_)
            return;
        waiting_->read_to = read_to;
        places_.push_back(std::move(*waiting_));
        waiting_.reset();
    }
    /// Keeps a place that waits for nothing.
    void add(MeasurePlace place)
    {
        found_.add(place.before);
        places_.push_back(std::move(place));
    }
    /// The places kept and what was found up to the last, for lines taken from an earlier measure to add
    /// theirs to.
    MeasurePlaces& places() { return places_; }
    MeasureFinds& found() { return found_; }
    /// The last place now stands at character `number`, as lines taken from an earlier measure leave it.
    void moved_on_to(std::size_t number) { last_ = number; }

    /// The latest place at or before character `number`, or the text's start.
    TextPlace latest_at_or_before(std::size_t number) const
    {
        if (waiting_ && waiting_->at.offset <= number)
            return waiting_->at;
        for (std::size_t place = places_.size(); place > 0; --place) {
            if (places_.at(place - 1).offset <= number)
                return places_.at(place - 1);
        }
        return {};
    }

    /// The places, for the measure after an edit.
    MeasurePlaces take() { return std::move(places_); }

private:
    MeasurePlaces places_;
    std::optional<MeasurePlace> waiting_;
    int lines_to_read_to_ = 0;
    MeasureFinds found_;
    std::size_t last_ = 0;
};

}  // namespace quorvel::flow
