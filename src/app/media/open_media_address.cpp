/*
 * Turns an address, with or without a time fragment, into an item of the one player. The fragment
 * is split off and the base resolved first; then the item already open is sought in, or it is
 * stopped and a new one started. A new item takes one of three roads: the media backend, a byte
 * feed read by a playback, or a local load for the decoder. Starting returns while the state is
 * still Loading, and update_audio later takes the result and uses the start time left in start_at.
 */
#include "app/media/open_media_address.h"

#include <algorithm>

#include "app/media/player_internal.h"
#include "app/media/player_transport.h"
#include "app/shell/app.h"
#include "app/shell/status_message.h"
#include "audio/audio_load.h"
#include "audio/audio_tags_and_names.h"
#include "audio/media_addresses.h"
#include "audio/media_backend.h"
#include "foundation/paths.h"
#include "foundation/user_dirs.h"
#include "foundation/version.h"
#include "hypertext/page_address.h"
#include "store/database.h"

namespace quorvel::app {
namespace {

/// The local path that a "file:" or "datadir:" address names, the base as it is for anything else, or
/// nothing after saying why it cannot be played.
std::optional<std::string> local_base(App& app, const std::string& base)
{
    if (base.size() > 4 && base.starts_with("file:")) {
        std::string path = file_url_path(base);
        if (path.empty()) {
            flash_status(app, "Not a local file URL: " + base);
            return std::nullopt;
        }
        return path;
    }
    if (base.size() > 7 && base.starts_with("datadir:")) {
        std::string path = data_address_path(base);
        if (path.empty()) {
            flash_status(app, "Bundled media unavailable: " + base);
            return std::nullopt;
        }
        return path;
    }
    return base;
}

// The end is cut only when the length is known: from 50 to 90 in an item of 60 s gives 50 to 60,
// while an item still loading has duration 0 and keeps 90.
void section_from_fragment(AudioPlayer& player, double start, double end)
{
    const double b = player.duration > 0 ? std::min(end, player.duration) : end;
    set_section(player, start, b);
}

void show_media_panel(App& app)
{
    app.tool(WindowKind::Media).open = true;
}

/// A fragment on the address of the item that is open, or opening, moves within it.
bool seek_within(App& app, const MediaAddress& split)
{
    AudioPlayer& player = app.audio;
    // An output alone satisfies have_media, even after a failure, so Failed is ruled out here and
    // the caller starts the item anew.
    if (have_media(player) && player.state != AudioState::Failed) {
        if (player.visit != 0 && has_database())
            database()->store_visit_leave(player.visit, now_epoch_ms());
        // Clearing the id keeps clear_audio_clip from storing a second leave for the same visit.
        player.visit = 0;
        if (split.end)
            section_from_fragment(player, *split.start, *split.end);
        audio_seek(app, *split.start);
        // A seek that succeeds turns Ended into Paused and clears section_paused, so this toggle
        // resumes at the new time instead of going back to A or 0.
        if (player.state != AudioState::Playing)
            audio_toggle(app);
        show_media_panel(app);
        flash_status(app, player.title + " at " + format_audio_time(*split.start));
        return true;
    }
    if (player.state == AudioState::Loading) {
        // Nothing can be sought while loading, so the time waits in start_at until the item has
        // opened.
        player.start_at = *split.start;
        if (split.end)
            section_from_fragment(player, *split.start, *split.end);
        return true;
    }
    return false;
}

// An HLS address wins over the content type. Otherwise the type decides when there is one, and the
// address only when there is none.
bool backend_road(std::string_view base, std::string_view content_type)
{
    if (media_backend_name().empty())
        return false;
    if (is_hls_url(base))
        return true;
    return content_type.empty() ? needs_media_backend(base) : type_needs_media_backend(content_type);
}

void open_with_backend(AudioPlayer& player, const std::string& base, std::string_view content_type)
{
    MediaOptions options;
    options.hls = is_hls_type(content_type);
    options.user_agent = user_agent("video");
    // HLS gets no feed. For other remote items the feed is held by both the options and the
    // player, so that clear_audio_clip can stop it.
    if (remote(base) && !options.hls && !is_hls_url(base) && media_backend_reads_feeds()) {
        player.feed = start_feed(base, false);
        options.feed = player.feed;
    }
    player.media = media_start(base, std::move(options));
}

}  // namespace

bool play_audio(App& app, const std::string& address, std::string_view content_type, std::string_view title)
{
    MediaAddress split = split_media_address(address);
    // Resolved before anything is stopped, so a refused address leaves the present item playing.
    const std::optional<std::string> base = local_base(app, split.base);
    if (!base)
        return false;

    AudioPlayer& player = app.audio;
    if (split.start && *base == player.address && seek_within(app, split))
        return true;

    // This replaces the whole player, so the fields are filled in only afterwards. The views
    // content_type and title must not point into the player's own strings, which are gone after
    // this call.
    audio_stop(app);
    player.address = *base;
    player.content_type = std::string(content_type);
    if (split.start)
        player.start_at = *split.start;
    // An end without a start makes a section from 0.
    if (split.end)
        section_from_fragment(player, split.start.value_or(0), *split.end);
    player.title = title.empty() ? audio_name_of(*base) : std::string(title);
    player.state = AudioState::Loading;

    if (backend_road(*base, content_type)) {
        open_with_backend(player, *base, content_type);
    } else if (remote(*base)) {
        player.feed = start_feed(*base, true);
        player.media = media_start(*base, remote_media_options(*base, player.feed));
    } else {
        player.load = start_local_load(*base);
        show_media_panel(app);
        flash_status(app, "Playing " + player.title);
        return true;
    }
    show_media_panel(app);
    flash_status(app, "Opening " + player.title);
    return true;
}

std::string canonical_media_address(std::string_view address)
{
    const MediaAddress split = split_media_address(address);
    // Only the base is made canonical; the times are put back on it, so a moment or a section
    // keeps an address apart from that of the whole medium.
    const std::string base = canonical_address(split.base);
    if (!split.start)
        return base;
    if (split.end)
        return media_range_address(base, *split.start, *split.end);
    return media_time_address(base, *split.start);
}

}  // namespace quorvel::app
