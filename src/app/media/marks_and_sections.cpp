/*
 * Carries out what the user picks in the media menus and on the A-B and loop buttons, and keeps
 * the list of bookmarked times for the item being played. media_action takes the open menu out of
 * the App and hands it to the speech choosers or to media_menu_word, which passes the words about
 * a range on to section_word. Words that set one marker work out the other one too, and both go to
 * the player together. The list of marks is a cache on the player, compared with the bookmark
 * generation and the player's address before it is rebuilt.
 */
#include "app/media/marks_and_sections.h"

#include <algorithm>
#include <utility>

#include "app/commands/command_steps.h"
#include "app/library/bookmark_commands.h"
#include "app/media/player_internal.h"
#include "app/media/player_transport.h"
#include "app/shell/app.h"
#include "app/shell/status_message.h"
#include "app/speech/speech_reader.h"
#include "app/speech/speech_settings.h"
#include "audio/audio_tags_and_names.h"
#include "audio/media_addresses.h"
#include "foundation/civil_time.h"
#include "hypertext/page_address.h"

namespace quorvel::app {
namespace {

// When one marker is moved from the menu, the other stays only if more than this lies between
// them.
constexpr double kMinSection = 0.2;
// The length given to a section whose other end is not known or no longer fits; the ends of the
// file can make it shorter.
constexpr double kMarkerSpan = 10;

std::string today()
{
    return format_local_time(unix_now(), "%Y-%m-%d");
}

void bookmark(App& app, std::string address, std::string title)
{
    Bookmark mark;
    mark.address = std::move(address);
    mark.title = std::move(title);
    mark.at = today();
    add_bookmark(app, std::move(mark));
}

/// A section made from the menu keeps clear of a position already past its end, which would count as a
/// crossing of B on the next frame.
void settle_section(App& app, double a, double b)
{
    AudioPlayer& player = app.audio;
    set_section(player, a, b);
    if (audio_position(app) > player.section_b)
        player.last_position = player.section_b - 0.001;
}

// Keeps B when it still lies beyond the new A, and otherwise puts it kMarkerSpan later. In a file
// of length 60 with a section from 5 to 30, A at 12 gives 12 to 30, A at 29.9 gives 29.9 to 39.9,
// and A at 55 gives 55 to 60.
void set_a_at(App& app, double time)
{
    const AudioPlayer& player = app.audio;
    const double t = std::clamp(time, 0.0, player.duration);
    double b = player.section && player.section_b > t + kMinSection ? player.section_b : t + kMarkerSpan;
    b = std::min(b, player.duration);
    settle_section(app, t, b);
}

// The mirror of set_a_at: with a section from 5 to 30, B at 20 keeps A at 5, while B at 5.1 is too
// close to it and gives 0 to 5.1.
void set_b_at(App& app, double time)
{
    const AudioPlayer& player = app.audio;
    const double t = std::clamp(time, 0.0, player.duration);
    const double a = player.section && t - kMinSection > player.section_a ? player.section_a
                                                                          : std::max(t - kMarkerSpan, 0.0);
    settle_section(app, a, t);
}

// Receives whatever media_menu_word did not recognise, so an unknown word ends here without
// effect.
void section_word(App& app, const MediaMenu& menu, const std::string& word, const std::string& base)
{
    AudioPlayer& player = app.audio;
    // Written as a negation so that a NaN end is turned away along with an empty or reversed
    // range.
    if (!(menu.to > menu.from))
        return;
    const std::string raddr = media_range_address(base, menu.from, menu.to);
    if (word == "bookmark-section") {
        bookmark(app, raddr, player.title + " " + section_text(menu.from, menu.to));
    } else if (word == "unbookmark-section") {
        remove_bookmark(app, menu.section_label.empty() ? raddr : menu.section_label);
    } else if (word == "copy-section") {
        copy_address(app, raddr);
    } else if (word == "use-section" && seekable(player)) {
        // The section has to be set before the seek, which reads the start back from the player.
        set_section(player, menu.from, std::min(menu.to, player.duration));
        audio_seek(app, player.section_a);
    }
}

void media_menu_word(App& app, const MediaMenu& menu, const std::string& word)
{
    AudioPlayer& player = app.audio;
    if (!menu.has_time || player.address.empty())
        return;
    // Addresses for bookmarking and copying are built on the canonical form, the same form by
    // which update_media_marks matches bookmarks to the item.
    const std::string base = canonical_address(player.address);
    const std::string taddr = media_time_address(base, menu.time);
    if (word == "bookmark-time") {
        bookmark(app, taddr, player.title + " at " + format_audio_time(menu.time));
    } else if (word == "unbookmark-time") {
        remove_bookmark(app, menu.time_label.empty() ? taddr : menu.time_label);
    } else if (word == "bookmark-file") {
        bookmark(app, base, player.title);
    } else if (word == "unbookmark-file") {
        // The marks may be older than the last change to the bookmarks. Refreshing them first
        // makes file_bookmark current, and it holds the bookmark's own spelling, which can differ
        // from the canonical address.
        update_media_marks(app);
        remove_bookmark(app, player.file_bookmark.empty() ? base : player.file_bookmark);
    } else if (word == "seek") {
        if (seekable(player))
            audio_seek(app, menu.time);
    } else if (word == "copy-time") {
        copy_address(app, taddr);
    } else if (word == "set-a") {
        if (seekable(player))
            set_a_at(app, menu.time);
    } else if (word == "set-b") {
        if (seekable(player))
            set_b_at(app, menu.time);
    } else {
        section_word(app, menu, word, base);
    }
}

}  // namespace

void update_media_marks(App& app)
{
    AudioPlayer& player = app.audio;
    // Code that changes app.bookmarks has to change bookmark_generation too, or this test keeps
    // the old marks.
    if (player.marks_valid && player.marks_stamp == app.bookmark_generation &&
        player.marks_address == player.address)
        return;
    // The key is stored before the return for an empty address, so a player with nothing loaded
    // also passes the test above on later calls.
    player.marks_stamp = app.bookmark_generation;
    player.marks_valid = true;
    player.marks_address = player.address;
    player.marks.clear();
    player.file_bookmark.clear();
    if (player.address.empty())
        return;

    const std::string base = canonical_address(player.address);
    for (const Bookmark& mark : app.bookmarks) {
        const MediaAddress split = split_media_address(mark.address);
        if (!is_playable_url(split.base) || canonical_address(split.base) != base)
            continue;
        // An address without a start time stands for the whole file. The first such bookmark is
        // remembered, and neither it nor a later duplicate becomes a mark on the bar.
        if (!split.start) {
            if (player.file_bookmark.empty())
                player.file_bookmark = mark.address;
            continue;
        }
        // An end of -1 marks a single point, as draw_seek_marks draws a range only when the end
        // lies after the start.
        player.marks.push_back({*split.start, split.end.value_or(-1), mark.address});
    }
    // The sort is not stable, so marks with equal starts come in no promised order.
    std::ranges::sort(player.marks, {}, &MediaMark::start);
}

void media_action(App& app, const std::string& word)
{
    // Every word acts on the menu that was open when it was chosen.
    const MediaMenu menu = std::exchange(app.media_menu, MediaMenu{});
    switch (menu.settings) {
    case MediaMenu::Speech::None: media_menu_word(app, menu, word); break;
    case MediaMenu::Speech::Rate: choose_speech_rate(app, menu, word); break;
    case MediaMenu::Speech::Voice: choose_speech_voice(app, menu, word); break;
    }
}

void audio_toggle_ab(App& app)
{
    AudioPlayer& player = app.audio;
    if (speech_active(app))
        return;
    // Switching off leaves section_a and section_b as they were; the section flag alone says
    // whether they count.
    if (player.section) {
        player.section = false;
        player.section_paused = false;
        return;
    }
    if (!seekable(player)) {
        flash_status(app, "A-B markers need a file of known length");
        return;
    }
    const double pos = audio_position(app);
    // The section starts at the position and is pushed back when it would run past the end. In a
    // file of length 60, position 55 gives 50 to 60; in one of length 6, the span shrinks to 6 and
    // position 2 gives 0 to 6.
    const double span = std::min(kMarkerSpan, player.duration);
    double a = pos;
    double b = pos + span;
    if (b > player.duration) {
        a = std::max(player.duration - span, 0.0);
        b = player.duration;
    }
    set_section(player, a, std::min(b, player.duration));
    player.last_position = pos;
    flash_status(app, "A-B " + section_text(player.section_a, player.section_b) +
                          ": drag A and B on the seek bar");
}

void audio_toggle_loop(App& app)
{
    AudioPlayer& player = app.audio;
    if (speech_active(app))
        return;
    // The flag is flipped whether or not anything is loaded; the section matters only for the
    // wording of the message.
    player.loop = !player.loop;
    if (!player.loop)
        flash_status(app, "Loop off");
    else if (player.section)
        flash_status(app, "Looping the section " + section_text(player.section_a, player.section_b));
    else
        flash_status(app, "Looping the whole file");
}

}  // namespace quorvel::app
