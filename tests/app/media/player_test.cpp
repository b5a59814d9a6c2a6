/*
 * Drives the audio player through whole clips: opening, seeking, looping, sections, markers,
 * bookmarks, speed, volume and keys. Commands act on the one player in the app, so references
 * returned by `play` stay good from clip to clip. Some changes only show after frames have run,
 * such as reaching the end of a clip or new bookmarks becoming marks. Tests on a moving clip take
 * the time just before the command and allow for what has passed; tests that need exact samples or
 * positions pause first.
 */
#include <chrono>
#include <cmath>
#include <vector>

#include <gmock/gmock.h>

#include "app/library/bookmark_commands.h"
#include "app/media/marks_and_sections.h"
#include "app/media/media_fixture.h"
#include "app/media/media_panel_input.h"
#include "app/media/player_upkeep.h"
#include "audio/audio_output.h"
#include "audio/media_addresses.h"
#include "hypertext/page_address.h"

namespace quorvel::app {
namespace {

using testing::ElementsAre;
using testing::Field;
using testing::HasSubstr;

class Player : public MediaFixture {
protected:
    /// What the output gives the device next, taken while the device is closed.
    std::vector<float> pull(int frames)
    {
        // Pausing closes the device, so nothing else takes samples while the test calls `fill`.
        // The clip stays paused afterwards, and callers that need it playing must resume it.
        audio_pause(app(), true);
        // One float per frame, which suits the mono files that `tone_file` makes.
        std::vector<float> out(static_cast<std::size_t>(frames));
        fill(app().audio.out.get(), out.data(), frames);
        return out;
    }

    // Goes through `add_bookmark`, so unlike a direct push into the list it needs no change of the
    // generation by the test.
    void bookmark(const std::string& address)
    {
        Bookmark mark;
        mark.address = address;
        add_bookmark(app(), mark);
    }
};

TEST_F(Player, PlaysALocalFileFromItsDecoder)
{
    const std::string path = tone_file("tone.wav", 3);
    const AudioPlayer& player = play(path);
    ASSERT_EQ(player.state, AudioState::Playing) << player.error;
    EXPECT_EQ(player.title, "tone.wav");
    EXPECT_DOUBLE_EQ(player.duration, 3.0);
    ASSERT_TRUE(player.out);

    // At 8000 samples a second this is half a second of sound, or about 220 periods of the tone,
    // enough to measure it to within 2 Hz.
    const std::vector<float> samples = pull(4000);
    EXPECT_NEAR(test::measured_frequency(samples, 8000), 440, 2);
    EXPECT_EQ(player.state, AudioState::Paused);
    EXPECT_EQ(player.out->output.device, 0U) << "a paused clip holds no device";
}

TEST_F(Player, SeeksWithinTheFileAndStaysAtItsEnd)
{
    const std::string path = tone_file("tone.wav", 3);
    play(path);
    auto since = std::chrono::steady_clock::now();
    // A negative time is held at the start of the file.
    audio_seek(app(), -4);
    EXPECT_TRUE(played_from(0, since));
    since = std::chrono::steady_clock::now();
    audio_seek(app(), 1.5);
    EXPECT_TRUE(played_from(1.5, since));

    // Times this large do not fit any integer sample index, so the limit to the file's length has
    // to apply before the conversion.
    audio_seek(app(), 1e300);
    EXPECT_DOUBLE_EQ(audio_position(app()), 3.0) << "a seek past the end lands on it";
    EXPECT_TRUE(app().audio.out->ended.load());
    const std::vector<float> samples = pull(100);
    // Past the end the output hands out silence, not leftovers of earlier blocks.
    EXPECT_THAT(samples, testing::Each(0.0F));
}

TEST_F(Player, EndsAndLoopsTheWholeFile)
{
    const std::string path = tone_file("tone.wav", 1);
    AudioPlayer& player = play(path);
    // Seeking to the very end stands in for playing the whole second. The frames after it turn the
    // end of the sound into the state `Ended`.
    audio_seek(app(), 1.0);
    run_frames();
    EXPECT_EQ(player.state, AudioState::Ended);

    auto since = std::chrono::steady_clock::now();
    audio_toggle(app());
    EXPECT_EQ(player.state, AudioState::Playing);
    EXPECT_TRUE(played_from(0, since)) << "what has ended starts again";

    audio_toggle_loop(app());
    EXPECT_EQ(app().status_text, "Looping the whole file");
    // Taken before the seek, since the jump back to the start happens somewhere in the frames that
    // follow.
    since = std::chrono::steady_clock::now();
    audio_seek(app(), 1.0);
    run_frames();
    EXPECT_EQ(player.state, AudioState::Playing);
    EXPECT_TRUE(played_from(0, since));
    audio_toggle_loop(app());
    EXPECT_EQ(app().status_text, "Loop off");
}

TEST_F(Player, PlaysTheSectionOfAFragmentAndPausesAtItsEnd)
{
    const std::string path = tone_file("tone.wav", 12);
    // Taken before the file opens, because the clip starts playing as soon as it has loaded. The
    // time spent loading only widens the upper bound; the position may not be below 5 in any case.
    auto since = std::chrono::steady_clock::now();
    AudioPlayer& player = play(path + "#t=5,8");
    ASSERT_EQ(player.state, AudioState::Playing) << player.error;
    EXPECT_TRUE(player.section);
    EXPECT_DOUBLE_EQ(player.section_a, 5);
    EXPECT_DOUBLE_EQ(player.section_b, 8);
    EXPECT_TRUE(played_from(5, since));

    // The end of a section counts when the position crosses B between two frames: here from 7.9 to
    // 8.1, with B at 8. A plain seek past B is not a crossing, so the earlier position is put back
    // by hand.
    audio_seek(app(), 7.9);
    run_frames();
    audio_seek(app(), 8.1);
    player.last_position = 7.9;  // as if one frame saw the position just before B
    run_frames();
    EXPECT_EQ(player.state, AudioState::Paused);
    // This flag tells a pause at B from one by the user. Because of it the next toggle goes back
    // to A instead of playing on from 8.1.
    EXPECT_TRUE(player.section_paused);
    since = std::chrono::steady_clock::now();
    audio_toggle(app());
    EXPECT_EQ(player.state, AudioState::Playing);
    EXPECT_TRUE(played_from(5, since)) << "resuming after B starts at A";

    audio_toggle_loop(app());
    EXPECT_THAT(app().status_text, HasSubstr("Looping the section 0:05"));
    audio_seek(app(), 7.9);
    run_frames();
    // The same crossing with the loop on: the player jumps to A within the frame and keeps
    // playing.
    audio_seek(app(), 8.2);
    player.last_position = 7.9;
    since = std::chrono::steady_clock::now();
    run_frames();
    EXPECT_EQ(player.state, AudioState::Playing);
    EXPECT_TRUE(played_from(5, since));
}

TEST_F(Player, AFragmentOnTheOpenItemOnlySeeks)
{
    const std::string path = tone_file("tone.wav", 12);
    AudioPlayer& player = play(path);
    const auto* const out = player.out.get();
    // Paused first, so that `Playing` below shows that opening the address also resumes the clip.
    audio_pause(app(), true);
    const auto since = std::chrono::steady_clock::now();
    EXPECT_TRUE(play_audio(app(), path + "#t=6"));
    // The same output object means that the file was not opened again. That is also why no
    // `settle` is needed before the state is checked.
    EXPECT_EQ(player.out.get(), out);
    EXPECT_EQ(player.state, AudioState::Playing);
    EXPECT_TRUE(played_from(6, since));
    EXPECT_EQ(app().status_text, "tone.wav at 0:06");
}

TEST_F(Player, RefusesAddressesThatNameNoFile)
{
    start_with("# Notes\n");
    // In turn: no path at all, a path on another host, an escaped line feed, an escape without its
    // two hex digits, and a bundled file that does not exist.
    const struct {
        std::string address;
        std::string status;
    } cases[] = {
        {"file:", "Not a local file URL: file:"},
        {"file://host/x.wav", "Not a local file URL: file://host/x.wav"},
        {"file:///a%0Ab.wav", "Not a local file URL: file:///a%0Ab.wav"},
        {"file:///a%4.wav", "Not a local file URL: file:///a%4.wav"},
        {"datadir:no/such.wav", "Bundled media unavailable: datadir:no/such.wav"},
    };
    for (const auto& [address, status] : cases) {
        // A refused address returns false and leaves the player idle. An address that is accepted
        // but cannot be played ends in `Failed` instead, as the next test shows.
        EXPECT_FALSE(play_audio(app(), address)) << address;
        EXPECT_EQ(app().status_text, status);
        EXPECT_EQ(app().audio.state, AudioState::Idle);
    }
}

TEST_F(Player, ReportsAFileThatCannotBePlayed)
{
    const std::string path = dirs.write("broken.wav", "RIFF, but nothing more");
    AudioPlayer& player = play(path);
    EXPECT_EQ(player.state, AudioState::Failed);
    // Only the start of the message is compared, since the rest is the decoder's own reason.
    EXPECT_THAT(app().status_text, HasSubstr("Cannot play broken.wav: "));

    // The address is accepted and taken as a plain path, so the error repeats it unconverted.
    // `missing` and `player` are the same object, now holding the second clip.
    AudioPlayer& missing = play("File:///nowhere.mp3");
    EXPECT_EQ(missing.state, AudioState::Failed);
    EXPECT_EQ(missing.error, "cannot open File:///nowhere.mp3") << "only \"file:\" in its own case converts";
}

TEST_F(Player, SaysThatARemoteItemNeedsATransport)
{
    AudioPlayer& player = play("https://example.org/talk.mp3");
    EXPECT_EQ(player.state, AudioState::Failed);
    EXPECT_EQ(player.error, "this build has no HTTP client");
    EXPECT_EQ(app().status_text, "Cannot play talk.mp3: this build has no HTTP client");
    // With no clip to move in, a skip must leave the position at 0.
    audio_skip(app(), 10);
    EXPECT_EQ(audio_position(app()), 0);
}

TEST_F(Player, PlaysAFailedItemAgainWithinTheSameVisit)
{
    const std::string path = dirs.write("late.wav", "not yet");
    AudioPlayer& player = play(path);
    ASSERT_EQ(player.state, AudioState::Failed);
    // A value the test can recognise: playing the item again must not replace it.
    player.visit = 42;
    // Writes a real sound file under the same name, so the path that failed before can now be
    // loaded.
    tone_file("late.wav", 1);
    audio_toggle(app());
    // Loading finishes in later frames, so the state is checked before `settle` runs any.
    EXPECT_EQ(player.state, AudioState::Loading);
    EXPECT_EQ(player.visit, 42);
    settle();
    EXPECT_EQ(player.state, AudioState::Playing) << player.error;
}

TEST_F(Player, KeepsSpeedVolumeAndLoopAcrossClips)
{
    const std::string path = tone_file("tone.wav", 2);
    AudioPlayer& player = play(path);
    // Speeds below 25 percent are raised to 25, which reaches the output as a tempo of 0.25.
    audio_set_speed(app(), 10);
    EXPECT_EQ(player.speed, 25);
    EXPECT_THAT(app().status_text, testing::AllOf(HasSubstr("Speed "), HasSubstr(" (same pitch)")));
    EXPECT_DOUBLE_EQ(player.out->tempo.load(), 0.25);
    // At normal speed there is no pitch to preserve, so the message leaves the remark out.
    audio_set_speed(app(), 100);
    EXPECT_THAT(app().status_text, testing::Not(HasSubstr("pitch")));

    audio_set_volume(app(), 0.5F);
    // The gain is the square of the volume: 0.5 * 0.5 = 0.25. The tone peaks at 0.5, so the
    // loudest sample below is 0.5 * 0.25 = 0.125.
    EXPECT_FLOAT_EQ(player.out->gain.load(), 0.25F);
    const std::vector<float> samples = pull(400);
    EXPECT_NEAR(*std::ranges::max_element(samples), 0.125, 0.01);

    // Speed and loop are moved off their defaults first; otherwise a reset by `clear_audio_clip`
    // would go unnoticed.
    audio_set_speed(app(), 150);
    audio_toggle_loop(app());
    clear_audio_clip(app());
    EXPECT_EQ(player.state, AudioState::Idle);
    EXPECT_FALSE(player.out);
    EXPECT_EQ(player.speed, 150);
    EXPECT_FLOAT_EQ(player.volume, 0.5F);
    EXPECT_TRUE(player.loop);
}

TEST_F(Player, SetsMarkersAroundThePosition)
{
    const struct {
        double length;
        double at;
        double a;
        double b;
    } cases[] = {{60, 55, 50, 60}, {4, 1, 0, 4}, {60, 20, 20, 30}};
    // The markers span 10 s from the position. From 55 in a file of 60 s that would end at 65, so
    // the span moves back to 50–60. A file of 4 s is shorter than the span and is taken whole.
    for (const auto& [length, at, a, b] : cases) {
        // A rate of 1000 keeps the minute-long files small, at 60000 samples, and is still more
        // than twice the tone's 440 Hz.
        const std::string path = tone_file("long.wav", length, 440, 1000);
        AudioPlayer& player = play(path);
        // Paused, the position holds still between the seek and the markers.
        audio_pause(app(), true);
        audio_seek(app(), at);
        audio_toggle_ab(app());
        EXPECT_TRUE(player.section) << length << " " << at;
        EXPECT_NEAR(player.section_a, a, 0.01) << length << " " << at;
        EXPECT_NEAR(player.section_b, b, 0.01) << length << " " << at;
        audio_toggle_ab(app());
        EXPECT_FALSE(player.section);
    }
}

// Nothing has been opened, so there is no length to place markers in. The command must say so and
// leave no section behind.
TEST_F(Player, MarkersNeedAKnownLength)
{
    start_with("# Notes\n");
    audio_toggle_ab(app());
    EXPECT_EQ(app().status_text, "A-B markers need a file of known length");
    EXPECT_FALSE(app().audio.section);
}

TEST_F(Player, SetsAAndBFromTheMenu)
{
    const struct {
        const char* word;
        double time;
        double a;
        // The marker not chosen defaults to the start or end of the file. The least length of 0.2
        // s wins over the defaults: B at 0.1 becomes 0.2, and A at 11.95 puts B at 12.15.
        double b;
    } cases[] = {
        {"set-a", 5, 5, 12}, {"set-b", 3, 0, 3}, {"set-b", 0.1, 0, 0.2}, {"set-a", 11.95, 11.95, 12.15}};
    for (const auto& [word, time, a, b] : cases) {
        const std::string path = tone_file("tone.wav", 12);
        // Opening the item again drops the section of the previous round. If A stayed at 5,
        // setting B to 3 could not give 0 to 3.
        AudioPlayer& player = play(path);
        app().media_menu.has_time = true;
        app().media_menu.time = time;
        media_action(app(), word);
        EXPECT_TRUE(player.section) << word << " " << time;
        EXPECT_NEAR(player.section_a, a, 1e-9) << word << " " << time;
        EXPECT_NEAR(player.section_b, b, 1e-9) << word << " " << time;
        EXPECT_FALSE(app().media_menu.has_time) << "the menu is used up";
    }
}

TEST_F(Player, MakesMarksOfTheBookmarksOfTheItem)
{
    const std::string path = tone_file("tone.wav", 12);
    const AudioPlayer& player = play(path);
    const std::string base = canonical_address(path);
    // Of these five, only the first two become marks. The bare address is the bookmark of the file
    // itself, and the last two belong to other items.
    bookmark(media_range_address(base, 4, 6));
    bookmark(media_time_address(base, 2));
    bookmark(base);
    bookmark(media_time_address(canonical_address(tone_file("other.wav", 1)), 1));
    bookmark("https://example.org/page#t=3");
    run_frames();

    // Marks are sorted by start, not by the order of bookmarking: 2 comes before 4 although it was
    // added later. A mark for a single time has an end of -1.
    EXPECT_THAT(player.marks, ElementsAre(Field(&MediaMark::start, 2), Field(&MediaMark::start, 4)));
    EXPECT_EQ(player.marks[0].end, -1);
    EXPECT_EQ(player.marks[1].end, 6);
    EXPECT_EQ(player.file_bookmark, base);

    app().media_menu.has_time = true;
    app().media_menu.time = 2;
    // The label carries the address of the mark, which tells the command which bookmark to remove.
    app().media_menu.time_label = player.marks[0].address;
    media_action(app(), "unbookmark-time");
    run_frames();
    EXPECT_THAT(player.marks, ElementsAre(Field(&MediaMark::start, 4)));
}

TEST_F(Player, BookmarksTimesAndSectionsFromTheMenu)
{
    const std::string path = tone_file("tone.wav", 12);
    const AudioPlayer& player = play(path);
    MediaMenu& menu = app().media_menu;
    menu.has_time = true;
    menu.time = 3;
    media_action(app(), "bookmark-time");
    // Each menu action clears `has_time`, so it is set again before the next one.
    menu.has_time = true;
    menu.from = 5;
    menu.to = 20;
    media_action(app(), "bookmark-section");
    run_frames();
    ASSERT_EQ(player.marks.size(), 2U);
    // The bookmark keeps the end as given, 0:20, although the file lasts 12 s. The cut to 12 only
    // happens when the section is used.
    EXPECT_EQ(app().bookmarks.back().title, "tone.wav 0:05–0:20");

    menu.has_time = true;
    menu.from = 5;
    menu.to = 20;
    media_action(app(), "use-section");
    EXPECT_DOUBLE_EQ(player.section_a, 5);
    EXPECT_DOUBLE_EQ(player.section_b, 12) << "a section that runs past the end is cut there";
}

TEST_F(Player, ChangesSpeedAndKeepsThePitch)
{
    const std::string path = tone_file("tone.wav", 12, 440, 8000);
    for (const int percent : {25, 50, 200, 400}) {
        AudioPlayer& player = play(path);
        audio_set_speed(app(), percent);
        // Paused before the seek, so that the device takes nothing and the position starts at
        // exactly 1 s.
        audio_pause(app(), true);
        audio_seek(app(), 1);
        // One second of output. It uses 0.25 s of the file at 25 percent and 4 s at 400 percent,
        // so even the fastest round ends at about 5 s, well inside the 12 s file.
        std::vector<float> samples(8000);
        fill(player.out.get(), samples.data(), 8000);
        const double played = audio_position(app()) - 1;
        EXPECT_NEAR(played, percent / 100.0, 0.05 * percent / 100.0) << percent;
        // Leaves out the first quarter of a second, where the changed tempo may not have settled
        // yet.
        const std::span<const float> steady(samples.begin() + 2000, samples.end());
        // Allows 1 percent. Plain resampling would fail by far: at 200 percent the tone would
        // measure 880 Hz.
        EXPECT_NEAR(test::measured_frequency(steady, 8000), 440, 4.4) << percent;
    }
}

TEST_F(Player, TakesTheKeysOfTheFocusedPanel)
{
    const std::string path = tone_file("tone.wav", 12);
    AudioPlayer& player = play(path);
    // Both fields are needed: the focus is on a tool window, and that window is the media panel.
    app().key_focus = KeyFocus::OtherTool;
    app().key_focus_kind = WindowKind::Media;
    const auto key = [&](SDL_Keycode code, SDL_Keymod mod = SDL_KMOD_NONE) {
        SDL_KeyboardEvent event{};
        event.key = code;
        event.mod = mod;
        return media_panel_key(app(), event);
    };
    auto since = std::chrono::steady_clock::now();
    // End goes to one second before the end, 12 - 1 = 11, so there is still something to hear.
    EXPECT_TRUE(key(SDLK_END));
    EXPECT_TRUE(played_from(11, since));
    since = std::chrono::steady_clock::now();
    // With Shift the step is 60 s, and 11 - 60 is held at 0.
    EXPECT_TRUE(key(SDLK_LEFT, SDL_KMOD_LSHIFT));
    EXPECT_TRUE(played_from(0, since)) << "a minute back, from 0:11";
    since = std::chrono::steady_clock::now();
    EXPECT_TRUE(key(SDLK_L));
    EXPECT_TRUE(played_from(10, since));
    EXPECT_TRUE(key(SDLK_RIGHTBRACKET));
    EXPECT_GT(player.speed, 100);
    EXPECT_TRUE(key(SDLK_BACKSPACE));
    EXPECT_EQ(player.speed, 100);
    EXPECT_TRUE(key(SDLK_M));
    EXPECT_EQ(player.volume, 0);
    // Up adds 0.1 to the volume, starting here from the 0 that M left.
    EXPECT_TRUE(key(SDLK_UP));
    EXPECT_NEAR(player.volume, 0.1, 1e-6);
    // A letter key also arrives as typed text. The flag keeps that text from being used a second
    // time.
    EXPECT_TRUE(app().swallow_text);
    // With Ctrl held, L is not the panel's key. Returning false leaves it to others, as with
    // Escape outside full screen and keys that have no meaning here.
    EXPECT_FALSE(key(SDLK_L, SDL_KMOD_LCTRL));
    EXPECT_FALSE(key(SDLK_ESCAPE)) << "Escape only leaves full screen";
    EXPECT_FALSE(key(SDLK_N));
}

// Repeats opening, seeking and stopping while the device takes sound in the background, to bring
// out trouble in how the two share the output. The latest seek goes to 0.3 * 4 = 1.2 s, so the
// clip of 2 s does not reach its end through seeking.
TEST_F(Player, PlaysSeeksAndClosesOverAndOver)
{
    const std::string path = tone_file("tone.wav", 2, 440, 44100);
    for (int round = 0; round < 12; ++round) {
        AudioPlayer& player = play(path);
        ASSERT_EQ(player.state, AudioState::Playing) << player.error;
        // Alternates between changed and normal tempo, so both ways of producing sound are started
        // and torn down.
        audio_set_speed(app(), round % 2 == 0 ? 150 : 100);
        for (int seek = 0; seek < 5; ++seek) {
            audio_seek(app(), 0.3 * seek);
            // Gives the device a moment to take samples between seeks; without it the seeks could
            // follow each other with no playback between them.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            run_frames();
        }
        // In rounds 0, 3, 6 and 9 the clip is paused before the stop, so stopping is tried both
        // with and without an open device.
        if (round % 3 == 0)
            audio_toggle(app());
        audio_stop(app());
        EXPECT_EQ(player.state, AudioState::Idle);
    }
}

}  // namespace
}  // namespace quorvel::app
