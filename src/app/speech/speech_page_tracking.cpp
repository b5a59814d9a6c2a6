/*
 * Keeps a spoken reading tied to its page while that page is swapped for another, edited or
 * closed. Each frame, update_speech first settles whether app.speech is still on its page, then
 * moves to the next sentence once a clip has ended, and last centers the spoken text. A reading
 * whose page is gone is marked lost but goes on sounding. Follow then looks for the page in the
 * views, after that in the tabs, and in the end opens it anew. Reattaching builds a whole new
 * reading from the view and puts it in the place of app.speech.
 */
#include "app/speech/speech_page_tracking.h"

#include <algorithm>

#include "app/commands/command_steps.h"
#include "app/hypertext/pane_locator.h"
#include "app/media/player_transport.h"
#include "app/navigation/open_in_tab.h"
#include "app/shell/app.h"
#include "app/shell/status_message.h"
#include "app/shell/tabs_and_titles.h"
#include "app/speech/speech_clips.h"
#include "app/speech/speech_reader.h"
#include "app/speech/speech_reader_internal.h"
#include "app/views/view_modes.h"
#include "app/views/view_slots.h"
#include "audio/speech_casting.h"
#include "foundation/view_settings.h"
#include "hypertext/locator.h"
#include "hypertext/page_address.h"

namespace quorvel::app {
namespace {

constexpr unsigned kResumeWindow = 16;
constexpr std::string_view kNotOnPage = "The spoken text is no longer on the page";

/// A buffer that a reading can find its page in: neither still loading nor a blank tab.
bool page_buffer(const DocBuffer* buffer)
{
    return buffer && !buffer->placeholder && !buffer->new_tab;
}

std::string page_part(const std::string& address)
{
    return parse_locator(address).page;
}

/// The live view that shows an address's page, the reading's own view first; -1 for none.
int view_showing(App& app, const std::string& address)
{
    // Only the page part is compared, so addresses that differ in the rest still count as the same
    // page.
    const std::string page = page_part(address);
    std::vector<int> views = live_views(app);
    // The rotation puts the reading's own view first and keeps the order of the others: with views
    // 0, 1, 2, 3 and own view 2, the search goes 2, 0, 1, 3.
    if (const auto own = std::ranges::find(views, app.speech.view); own != views.end())
        std::rotate(views.begin(), own, own + 1);
    for (const int view : views) {
        const DocBuffer* buffer = find_buf(app, app.panes[view].buffer);
        if (page_buffer(buffer) && page_address(buffer->path) == page)
            return view;
    }
    return -1;
}

/// The prepared clip goes on with the new reading when it is for the sentence that comes next there too.
void carry_prepared_clip(SpeechReader& old_reading, SpeechReader& reading, bool exact)
{
    // Only a clip made for the sentence right after the spoken one can be kept. The caller must
    // have set reading.index already, as the texts are compared one past it.
    const bool next_one = old_reading.load && old_reading.load_index == old_reading.index + 1;
    const bool follows = reading.index + 1 < reading.sentences.size();
    if (exact && next_one && follows &&
        reading.sentences[reading.index + 1].text == old_reading.sentences[old_reading.load_index].text) {
        reading.load = std::move(old_reading.load);
        reading.load_index = reading.index + 1;
        return;
    }
    cancel_speech_load(old_reading.load);
}

/// Reads the view anew and moves the reading onto it, at the sentence that was being spoken.
bool attach_speech(App& app, int view)
{
    std::size_t start = 0;
    SpeechReader reading = read_view(app, view, app.panes[view].sel.active, start);
    // This is app.speech itself and no copy, so whatever is needed from it must be taken before
    // the assignment below overwrites it.
    SpeechReader& old_reading = app.speech;
    const auto found = resume_speech(sentence_texts(old_reading), static_cast<unsigned>(old_reading.index),
                                     sentence_texts(reading), kResumeWindow);
    // Without a match app.speech stays untouched, and the old reading goes on.
    if (!found)
        return false;
    reading.playing = old_reading.playing;
    reading.index = found->index;
    // The place within the sentence and the finished mark carry over only when the same sentence
    // was found.
    if (found->exact) {
        reading.fraction = old_reading.fraction;
        reading.finished = old_reading.finished;
    }
    carry_prepared_clip(old_reading, reading, found->exact);
    app.speech = std::move(reading);
    // With the same sentence the sounding clip is still right and is left alone. Otherwise it
    // belongs to another text and is replaced or cleared.
    if (found->exact)
        return true;
    if (app.speech.playing)
        load_speech_clip(app);
    else
        clear_audio_clip(app);
    return true;
}

/// Whether the reading is on its page this frame; false also when it ended the reading.
bool check_page(App& app)
{
    SpeechReader& reading = app.speech;
    const DocBuffer* buffer = find_buf(app, reading.buffer);
    // The carets of the sentences fit one state of the text, so an edit since the reading was made
    // counts as losing the page, just as a closed buffer or view does.
    const bool there = buffer && buffer->edits == reading.buffer_version && view_live(app, reading.view);
    if (!there) {
        reading.away = false;
        reading.lost = true;
        flash_status(app, "Reading on without the page; Follow shows it again");
        return false;
    }
    Pane& pane = app.panes[reading.view];
    // Another buffer in the view only puts the reading away. It isn't lost, and it is picked up
    // again once the view shows its buffer.
    if (pane.buffer != reading.buffer) {
        reading.away = true;
        return false;
    }
    // On return the cut and the reader mode are taken as they are now. A change of either while
    // the page stays in view stops the audio instead.
    if (reading.away) {
        reading.away = false;
        reading.cut = pane_cut(app, pane);
        reading.reader = pane_reader(app, pane);
    } else if (reading.cut != pane_cut(app, pane) || reading.reader != pane_reader(app, pane)) {
        audio_stop(app);
        return false;
    }
    const NodeId node = reading.sentences[reading.index].start.node;
    if (!speech_sentence_shown(app, reading, reading.view, node)) {
        audio_stop(app);
        return false;
    }
    return true;
}

// Tried on each frame while refind is set. As long as no view shows the page, refind stays set and
// the wait goes on; a page without the spoken text ends it.
bool wait_for_page(App& app)
{
    const int view = view_showing(app, app.speech.address);
    if (view < 0)
        return false;
    if (!attach_speech(app, view)) {
        app.speech.refind = false;
        flash_status(app, kNotOnPage);
        return false;
    }
    show_cursor(app);
    return app.panes[app.speech.view].buffer == app.speech.buffer;
}

/// False when the frame's step is over.
bool follow_the_clip(App& app)
{
    SpeechReader& reading = app.speech;
    switch (app.audio.state) {
    // With playing off, the next speech_toggle turns it on, sees the failed state and loads the
    // clip again.
    case AudioState::Failed: reading.playing = false; return false;
    case AudioState::Playing: prefetch_speech_clip(app); return true;
    case AudioState::Ended:
        if (!reading.playing)
            return false;
        // The index stays on the last sentence, so that sentences[index] remains valid: with 3
        // sentences it stops at 2, and finished marks the end.
        if (reading.index + 1 >= reading.sentences.size()) {
            reading.playing = false;
            reading.finished = true;
            return false;
        }
        ++reading.index;
        reading.fraction = 0;
        load_speech_clip(app);
        return true;
    default: return true;
    }
}

void set_follow(App& app, bool on)
{
    app.view_settings.speech_follow = on;
    save_view_settings(app.view_settings);
}

/// Shows the page's buffer in a view, from the tabs when one holds it, or else in a new tab.
void bring_back_page(App& app)
{
    SpeechReader& reading = app.speech;
    // focused_pane refers into app.panes, so its distance from the start of the array is the
    // number of the view.
    const int target =
        view_live(app, reading.view) ? reading.view : static_cast<int>(&focused_pane(app) - app.panes.data());
    const std::string page = page_part(reading.address);
    for (const BufferId id : app.tabs) {
        const DocBuffer* buffer = find_buf(app, id);
        if (page_buffer(buffer) && page_address(buffer->path) == page) {
            select_view_tab(app, target, id);
            if (attach_speech(app, target))
                show_cursor(app);
            else
                flash_status(app, kNotOnPage);
            return;
        }
    }
    const std::string address = reading.address;
    const BufferId id = open_link_in_tab(app, target, address, false, false);
    if (id == kNoBuffer)
        return;
    select_view_tab(app, target, id);
    // The new tab may still be loading, and page_buffer turns such a buffer down, so wait_for_page
    // does the attaching on a later frame.
    app.speech.refind = true;
    flash_status(app, "Opening " + address);
}

}  // namespace

void update_speech(App& app)
{
    SpeechReader& reading = app.speech;
    if (reading.sentences.empty())
        return;
    bool on_page = false;
    if (!reading.lost) {
        on_page = check_page(app);
        // check_page may have ended the reading, and then there is no sentence left to follow.
        if (reading.sentences.empty())
            return;
    }
    if (reading.lost && reading.refind)
        on_page = wait_for_page(app);
    if (!follow_the_clip(app))
        return;
    if (on_page && reading.playing && speech_following(app))
        show_cursor(app);
}

void toggle_speech_follow(App& app)
{
    SpeechReader& reading = app.speech;
    // A click during the wait only calls it off and leaves the setting alone.
    if (reading.refind) {
        reading.refind = false;
        return;
    }
    if (reading.sentences.empty() || !reading.lost) {
        set_follow(app, !app.view_settings.speech_follow);
        // An empty highlight means that the view isn't showing the reading or that the reading is
        // finished, so there is nothing to center.
        if (app.view_settings.speech_follow && view_live(app, reading.view) &&
            !speech_highlight(app, reading.view).empty())
            show_cursor(app);
        return;
    }
    if (!app.view_settings.speech_follow)
        set_follow(app, true);
    if (reading.address.empty()) {
        flash_status(app, "This reading has no page to show");
        return;
    }
    if (const int view = view_showing(app, reading.address); view >= 0) {
        if (attach_speech(app, view))
            show_cursor(app);
        else
            flash_status(app, kNotOnPage);
        return;
    }
    bring_back_page(app);
}

void speech_action(App& app, const std::string& word)
{
    SpeechReader& reading = app.speech;
    if (reading.sentences.empty())
        return;
    if (word == "show") {
        if (!reading.lost && view_live(app, reading.view)) {
            if (app.panes[reading.view].buffer != reading.buffer)
                select_view_tab(app, reading.view, reading.buffer);
            reading.away = false;
            show_cursor(app);
        } else if (reading.lost && !reading.refind) {
            // This would call off a wait in progress, hence the test of refind before it.
            toggle_speech_follow(app);
        }
    } else if (word == "copy-url") {
        if (!reading.address.empty())
            copy_address(app, reading.address);
    } else if (word == "copy-title") {
        if (!reading.title.empty())
            copy_address(app, reading.title);
    }
}

}  // namespace quorvel::app
