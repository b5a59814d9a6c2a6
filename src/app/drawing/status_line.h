#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/rect.h"
#include "store/page_observation.h"

namespace quorvel::app {

struct App;

/// Chooses the colours of the message.
enum class StatusTone : std::uint8_t { Hint, Info, Browsing, Compare, Prompt, Flash };

/// Bytes of a status text, from `from` up to `to`.
struct StatusTextRange {
    std::size_t from = 0;
    std::size_t to = 0;

    bool empty() const { return from >= to; }
    friend bool operator==(const StatusTextRange&, const StatusTextRange&) = default;
};

struct StatusLine {
    StatusTone tone = StatusTone::Hint;
    std::string text{};
    std::string right{};         ///< The counts of the focused view; empty for none.
    StatusTextRange selected{};  ///< The part of a prompt's text that typing replaces.
};

struct StatusPictures;

/// What the status line says now.
StatusLine compute_status(App& app);

/// Draws the bar. Its boxes are copied from `pictures` while they say what they said when painted, and are
/// drawn afresh without them.
void draw_status_bar(App& app, StatusPictures* pictures);
void draw_status_bar(App& app);
void release_status_pictures(StatusPictures& pictures);

/// Where the bar is, which it fills whole; empty when it is hidden.
Rect status_bar_rect(const App& app);

/// Where the message and the counts stand in the bar; the counts' box is empty when they are left out.
struct StatusBoxes {
    Rect message{};
    Rect right{};
};

/// Lays out the bar for counts of this width, which get no box when it is 0; the message takes the rest.
StatusBoxes status_boxes(const Rect& bar, int right_w);

/// The focused view's place in its history, to follow other text; empty without a history.
std::string nav_position(App& app);
/// How a fetched page differs from its last snapshot; empty when there was none.
std::string freshness_label(const PageObservation& observation);

}  // namespace quorvel::app
