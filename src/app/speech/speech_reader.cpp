/*
 * Holds the one reading in app.speech and answers where the voice is, both as a time and as carets
 * in the text. read_view turns a view into a list of sentences, each with its carets and its
 * estimated start time. place_speech_cursor makes such a list the current reading, and the toggle,
 * stop and seek functions change its state along with the audio clip, which covers one sentence at
 * a time. Stored times are for a rate of 100 percent, while times passed in or returned are for
 * the rate in the settings, so each crossing between the two has to convert.
 */
#include "app/speech/speech_reader.h"

#include <algorithm>

#include "app/commands/command_steps.h"
#include "app/hypertext/pane_locator.h"
#include "app/hypertext/quote_marks.h"
#include "app/hypertext/view_address.h"
#include "app/media/player_transport.h"
#include "app/shell/app.h"
#include "app/shell/document_buffers.h"
#include "app/shell/status_message.h"
#include "app/shell/tabs_and_titles.h"
#include "app/speech/speech_clips.h"
#include "app/speech/speech_reader_internal.h"
#include "app/views/folds.h"
#include "app/views/scrolling.h"
#include "app/views/view_modes.h"
#include "app/views/view_slots.h"
#include "app/windows/window_stack.h"
#include "foundation/text.h"
#include "ui/ui.h"

namespace quorvel::app {
namespace {

// At least 1, because positions and durations are divided by it.
double rate_of(const App& app)
{
    return std::max(app.view_settings.speech_rate, 1);
}

/// The time at which the sentence after one begins, or the end of the whole.
double next_time(const SpeechReader& reading, std::size_t index)
{
    return index + 1 < reading.sentences.size() ? reading.sentences[index + 1].time : reading.total_time;
}

std::string reading_title(const App& app, const Document& doc, BufferId buffer)
{
    std::string title(trimmed(doc.meta.title, " \t"));
    if (title.empty())
        title = buffer_tab_label(app, buffer);
    // One leading star is dropped, whether the title came from the document or from the tab.
    if (title.starts_with('*'))
        title.erase(0, 1);
    return title;
}

// The result points into the buffer's document and folds, so it may only be used while that buffer
// exists.
SpeechView view_of(App& app, Pane& pane, const DocBuffer& buffer, NodeId cut, bool reader)
{
    SpeechView view;
    view.doc = &buffer.doc;
    view.cut = cut;
    view.reader = reader;
    view.folds = &buffer.folds;
    view.folded_sections = folded_sections_of(app, pane);
    view.links = view_quote_links(app, pane);
    return view;
}

bool reading_shown(const App& app, const SpeechReader& reading)
{
    // The slot number is checked before it is used as an index, and callers may use
    // sentences[index] once this is true.
    return !reading.lost && is_view_slot(reading.view) && !reading.sentences.empty() &&
           app.panes[reading.view].buffer == reading.buffer;
}

/// The characters that a span counts for when read: an image or a formula is one.
std::size_t read_length(const InlineSpan& span)
{
    return span.kind == InlineKind::Image || span.kind == InlineKind::Math ? 1 : span_length(span);
}

/// The caret so many characters after the start of a sentence, within its one node.
Caret caret_after(NodeView node, Caret start, std::size_t count)
{
    // Walks span by span and uses up the count. From offset 3 in a span of 5, followed by an image
    // and a span of 4, a count of 4 takes 2, then 1 for the image, and ends at offset 1 of the
    // third span. A count that just fills a span stays at its end.
    Caret at = start;
    while (count > 0 && at.span < node.spans.size()) {
        const std::size_t length = read_length(node.spans[at.span]);
        const std::size_t room = length - std::min<std::size_t>(at.offset, length);
        if (count <= room) {
            at.offset += static_cast<std::uint32_t>(count);
            return at;
        }
        count -= room;
        ++at.span;
        at.offset = 0;
    }
    return at;
}

// The counterpart of caret_after, and both must measure with read_length. In the example there,
// the distance between the two carets comes out as 2 + 1 + 1 = 4. Both carets must lie in this
// node.
std::size_t characters_between(NodeView node, const Caret& start, const Caret& end)
{
    std::size_t count = 0;
    for (std::uint32_t span = start.span; span <= end.span && span < node.spans.size(); ++span) {
        std::size_t length = read_length(node.spans[span]);
        if (span == end.span)
            length = std::min<std::size_t>(length, end.offset);
        const std::size_t from = span == start.span ? start.offset : 0;
        count += length > from ? length - from : 0;
    }
    return count;
}

}  // namespace

SpeechReader read_view(App& app, int slot, const Caret& caret, std::size_t& start)
{
    Pane& pane = app.panes[slot];
    SpeechReader reading;
    DocBuffer* buffer = find_buf(app, pane.buffer);
    // Set before the early return, so the caller gets a defined value even with an empty reading.
    start = 0;
    if (!buffer)
        return reading;
    const Document& doc = doc_of(app, pane);
    reading.buffer = pane.buffer;
    reading.view = slot;
    // The carets in the sentences fit just this state of the text. Later checks compare the number
    // to see whether they still apply.
    reading.buffer_version = buffer->edits;
    reading.cut = pane_cut(app, pane);
    reading.reader = pane_reader(app, pane);
    reading.lang = doc.meta.lang;
    reading.address = pane_address(app, pane);
    reading.title = reading_title(app, doc, pane.buffer);

    SpeechText text = speech_sentences(view_of(app, pane, *buffer, reading.cut, reading.reader), caret);
    reading.sentences = std::move(text.sentences);
    reading.speakers = std::move(text.speakers);
    reading.total_time = text.total_time;
    start = text.start;
    return reading;
}

// Combines the cut and reader mode stored in the reading with the folds as they are now, so
// folding the spoken passage away is noticed.
bool speech_sentence_shown(App& app, const SpeechReader& reading, int slot, NodeId node)
{
    Pane& pane = app.panes[slot];
    const DocBuffer* buffer = find_buf(app, pane.buffer);
    if (!buffer)
        return false;
    const SpeechView view = view_of(app, pane, *buffer, reading.cut, reading.reader);
    return fold_hiding(buffer->doc, node, &buffer->folds) == kNoNode && speech_node_visible(view, node);
}

// Keeps the order and the count, so an index found in these texts is also an index into the
// sentences.
std::vector<std::string> sentence_texts(const SpeechReader& reading)
{
    std::vector<std::string> texts;
    texts.reserve(reading.sentences.size());
    for (const SpeechSentence& sentence : reading.sentences)
        texts.push_back(sentence.text);
    return texts;
}

bool reading_view_matches(App& app, int view)
{
    const SpeechReader& reading = app.speech;
    // A finished reading matches no view, which takes the highlight and the spoken mark off the
    // page.
    if (!reading_shown(app, reading) || view != reading.view || reading.finished)
        return false;
    const DocBuffer* buffer = find_buf(app, reading.buffer);
    return buffer && buffer->edits == reading.buffer_version;
}

// Scrolls to the end of what has been spoken, or to the start of the sentence if nothing can be
// marked yet. It does nothing when the view shows another buffer or the reading is lost, so
// callers need not test for that.
void show_cursor(App& app)
{
    const SpeechReader& reading = app.speech;
    if (!reading_shown(app, reading))
        return;
    const Selection spoken = speech_spoken(app, reading.view);
    const Caret caret = spoken.empty() ? reading.sentences[reading.index].start : spoken.active;
    scroll_caret_to_center(app, app.panes[reading.view], caret);
}

// True for a paused, stopped or finished reading as well, since these keep their sentences.
bool speech_active(const App& app)
{
    return !app.speech.sentences.empty();
}

void place_speech_cursor(App& app, std::optional<Caret> caret, bool play)
{
    Pane& pane = focused_pane(app);
    if (!find_buf(app, pane.buffer))
        return;
    std::size_t start = 0;
    SpeechReader reading = read_view(app, app.focus, caret.value_or(pane.sel.active), start);
    // The view is read before anything is stopped, so one without text leaves the present reading
    // as it was.
    if (reading.sentences.empty()) {
        flash_status(app, "No text to read in this view");
        return;
    }
    // Has to be read before audio_stop and the assignment below, after which the old playing flag
    // is gone. Moving the place during a reading thus keeps it playing.
    if (!play)
        play = app.speech.playing;
    audio_stop(app);
    reading.index = start;
    reading.playing = play;
    app.speech = std::move(reading);

    open_tool_window(app, WindowKind::Speech);
    show_cursor(app);
    preload_speech_cast(app);
    if (play)
        load_speech_clip(app);
}

void speech_toggle(App& app)
{
    SpeechReader& reading = app.speech;
    if (reading.sentences.empty()) {
        // Placed without playing, because the flip further down turns playing on.
        place_speech_cursor(app, std::nullopt, false);
        if (reading.sentences.empty())
            return;
    }
    if (reading.finished)
        speech_seek(app, 0);
    reading.playing = !reading.playing;
    const AudioState state = app.audio.state;
    // With no clip or a failed one there is nothing to resume, so the clip is loaded. In the other
    // states the existing output is paused or resumed.
    if (reading.playing && (state == AudioState::Idle || state == AudioState::Failed)) {
        load_speech_clip(app);
        return;
    }
    if (app.audio.out)
        audio_pause(app, !reading.playing);
}

// Keeps the sentences and the index but sets the fraction to 0, so a later start begins the same
// sentence from its beginning.
void stop_speech(App& app)
{
    SpeechReader& reading = app.speech;
    if (reading.sentences.empty())
        return;
    cancel_speech_load(reading.load);
    reading.load.reset();
    reading.playing = false;
    reading.finished = false;
    reading.fraction = 0;
    clear_audio_clip(app);
}

void speech_seek(App& app, double time)
{
    SpeechReader& reading = app.speech;
    if (reading.sentences.empty())
        return;
    // Converts listening time to stored time and keeps it within the reading: at a rate of 200, 30
    // seconds in become 60.
    const double t = std::clamp(time * rate_of(app) / 100, 0.0, reading.total_time);
    // Finds the first sentence that starts after t, and the one before it contains t. This needs
    // the sentences sorted by time. With starts 0, 4 and 9 and t = 5 it finds the third, so k is 1
    // and the fraction is (5 - 4) / 5 = 0.2.
    const auto after = std::ranges::upper_bound(reading.sentences, t, {}, &SpeechSentence::time);
    const auto k =
        static_cast<std::size_t>(std::max<std::ptrdiff_t>(after - reading.sentences.begin() - 1, 0));
    reading.finished = false;
    const double begin = reading.sentences[k].time;
    const double length = next_time(reading, k) - begin;
    // Stays just below 1, so that seeking to the very end still lands inside the last sentence and
    // doesn't pass for a finished one.
    reading.fraction = std::min(length > 0 ? (t - begin) / length : 0.0, 0.999);

    const AudioPlayer& player = app.audio;
    if (k == reading.index) {
        // Scaled by the real length of the clip, as the stored times are only estimates.
        if (player.duration > 0 && player.out)
            audio_seek(app, reading.fraction * player.duration);
    } else {
        reading.index = k;
        if (reading.playing)
            load_speech_clip(app);
        else
            clear_audio_clip(app);
    }
    show_cursor(app);
}

// Takes the clip's own position once it has one. While a clip is loading or absent, the stored
// fraction stands in, so the mark doesn't jump back.
double speech_sentence_fraction(const App& app)
{
    const SpeechReader& reading = app.speech;
    if (reading.sentences.empty())
        return 0;
    if (reading.finished)
        return 1;
    const AudioPlayer& player = app.audio;
    const bool clip = player.state == AudioState::Playing || player.state == AudioState::Paused ||
                      player.state == AudioState::Ended;
    if (player.duration > 0 && clip)
        return std::clamp(audio_position(app) / player.duration, 0.0, 1.0);
    return std::clamp(reading.fraction, 0.0, 1.0);
}

double speech_position(const App& app)
{
    const SpeechReader& reading = app.speech;
    if (reading.sentences.empty())
        return 0;
    if (reading.finished)
        return reading.total_time * 100 / rate_of(app);
    const double begin = reading.sentences[reading.index].time;
    const double spoken = (next_time(reading, reading.index) - begin) * speech_sentence_fraction(app);
    // For a sentence from 60 to 70 that is half spoken, the stored time is 65, and at a rate of
    // 130 that is 50 seconds of listening.
    return (begin + spoken) * 100 / rate_of(app);
}

double speech_duration(const App& app)
{
    return app.speech.total_time * 100 / rate_of(app);
}

// False for a lost reading even with the setting on; the setting takes effect again once the page
// is found.
bool speech_following(const App& app)
{
    return app.view_settings.speech_follow && !app.speech.sentences.empty() && !app.speech.lost;
}

Selection speech_highlight(App& app, int view)
{
    if (!reading_view_matches(app, view))
        return {};
    const SpeechSentence& sentence = app.speech.sentences[app.speech.index];
    return {sentence.start, sentence.end};
}

Selection speech_spoken(App& app, int view)
{
    if (!reading_view_matches(app, view))
        return {};
    const SpeechSentence& sentence = app.speech.sentences[app.speech.index];
    // The counting below works within one node, so a sentence that spans several gets no spoken
    // mark.
    if (sentence.start.node != sentence.end.node)
        return {};
    const double f = speech_sentence_fraction(app);
    if (!(f > 0))
        return {};
    const NodeView node = find_buf(app, app.speech.buffer)->doc.get(sentence.start.node);
    const std::size_t total = characters_between(node, sentence.start, sentence.end);
    // Rounds down to whole characters: 40 at 0.26 give 10. A count of 0 returns an empty selection
    // below, and show_cursor then falls back on the start of the sentence.
    const std::size_t count = f < 1 ? static_cast<std::size_t>(f * static_cast<double>(total)) : total;
    if (count == 0)
        return {};
    return {sentence.start, caret_after(node, sentence.start, std::min(count, total))};
}

// Darkens the color, green and blue more than red, and makes it more opaque up to a limit of 230:
// (200, 200, 100, 120) becomes (144, 96, 32, 160).
Rgba speech_read_color(Rgba base)
{
    const auto scaled = [](std::uint8_t channel, int percent) {
        return static_cast<std::uint8_t>(channel * percent / 100);
    };
    return {scaled(base.r, 72), scaled(base.g, 48), scaled(base.b, 32),
            static_cast<std::uint8_t>(std::min(base.a + 40, 230))};
}

void toggle_speech_panel(App& app)
{
    if (app.tool(WindowKind::Speech).open)
        close_speech_panel(app);
    else
        open_tool_window(app, WindowKind::Speech);
}

void close_speech_panel(App& app)
{
    FloatWindow& window = app.tool(WindowKind::Speech);
    if (float_active(app, window))
        unfocus_float(app, window);
    window.open = false;
    app.speech_volume_drag = false;
    MediaMenu& menu = app.media_menu;
    // Has to come before the menu is reset below, which drops this pointer to the voice list.
    if (menu.voices)
        menu.voices->cancel.exchange(true);
    // The menu that a panel opened goes with it.
    if (menu.settings != MediaMenu::Speech::None || menu.speed_menu || menu.has_time)
        app.ui->close_popups();
    menu = MediaMenu{};
    // Closing the panel also stops the sound, so no reading goes on without its controls.
    if (!app.speech.sentences.empty())
        audio_stop(app);
}

}  // namespace quorvel::app
