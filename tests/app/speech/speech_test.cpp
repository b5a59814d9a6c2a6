/*
 * Reads a page aloud in a test application and checks the sentences, the clips made and played for
 * them, and the panel that seeks, follows the page and sets the volume. Tests that need sound
 * install one shared tone engine; the others run without an engine and look at the reader's state
 * alone. Clips are made on another thread, so a test settles and runs frames before it looks at
 * the player, and the fixture takes the engine out again afterwards.
 */
#include <atomic>
#include <chrono>
#include <thread>

#include <gmock/gmock.h>

#include "app/media/media_fixture.h"
#include "app/media/media_layout.h"
#include "app/media/media_panel_input.h"
#include "app/shell/status_message.h"
#include "app/speech/speech_clips.h"
#include "app/speech/speech_page_tracking.h"
#include "app/speech/speech_panel.h"
#include "app/speech/speech_reader.h"
#include "app/views/view_slots.h"
#include "audio/speech_engine.h"

namespace quorvel::app {
namespace {

using testing::ElementsAre;

/// Speaks every sentence as a short tone, and lists a few voices.
class ToneEngine : public SpeechEngine {
public:
    // Atomic, since a clip's thread may add to a counter while the test reads it.
    std::atomic<int> clips = 0;
    std::atomic<int> lists = 0;

    std::vector<std::uint8_t> synthesize(const std::string&, const std::string&, int, std::string&) override
    {
        ++clips;
        return test::wav_file(test::sine(440, 0.5, 8000), 8000, 1);
    }

    std::vector<std::string> voices(std::string&, std::string* default_voice) override
    {
        ++lists;
        if (default_voice)
            *default_voice = "en-a";
        // Out of order, with a duplicate, an empty name and one with a line break, so that a
        // caller which passes the list on as it is fails CleansTheEnginesVoices.
        return {"en-b", "en-a", "en-a", "", "x\ny"};
    }
};

ToneEngine& shared_engine()
{
    // Made on first use and kept until the program exits, so a clip's thread that outlasts its
    // test still has a live engine to call.
    static ToneEngine engine;
    return engine;
}

class Speech : public MediaFixture {
protected:
    // The engine outlives the test: a clip's thread may still be in it when the test ends.
    Speech() : engine(shared_engine())
    {
        // The engine is shared, so without this reset the clips of an earlier test would add to
        // the two that a later one expects.
        engine.clips = 0;
        engine.lists = 0;
    }
    ~Speech() override { set_speech_engine(nullptr); }

    void read_aloud(std::string_view text)
    {
        start_with(text);
        place_speech_cursor(app(), Caret{}, true);
    }

    /// Runs frames until the reader and player have settled on a clip.
    void wait_for_clip()
    {
        settle();
        run_frames();
    }

    ToneEngine& engine;
};

TEST_F(Speech, SaysThatThereIsNoEngine)
{
    read_aloud("Dr. Smith arrived. Version 3.5 is out.\n");
    const SpeechReader& reading = app().speech;
    ASSERT_EQ(reading.sentences.size(), 3U);
    EXPECT_TRUE(app().tool(WindowKind::Speech).open);
    EXPECT_EQ(app().audio.title, "Text to Speech");

    wait_for_clip();
    EXPECT_EQ(app().audio.state, AudioState::Failed);
    EXPECT_EQ(app().audio.error, kNoSpeechMessage);
    EXPECT_FALSE(reading.playing) << "a failed clip stops the reading";
    EXPECT_EQ(reading.sentences.size(), 3U);
}

TEST_F(Speech, ReadsSentenceAfterSentenceAndMakesTheNextClipAhead)
{
    // Installed before the reading starts, so that the first sentence already finds an engine.
    set_speech_engine(&engine);
    read_aloud("One two three. Four five six.\n");
    wait_for_clip();
    ASSERT_EQ(app().audio.state, AudioState::Playing) << app().audio.error;
    EXPECT_EQ(app().speech.index, 0U);
    run_frames();
    ASSERT_TRUE(app().speech.load) << "the next sentence's clip is made while this one plays";

    // Jumping to the end of the clip spares the wait for the tone; the frames after it let the
    // reader notice the end and go on.
    audio_seek(app(), app().audio.duration);
    run_frames();
    run_frames();
    EXPECT_EQ(app().speech.index, 1U);
    wait_for_clip();
    EXPECT_EQ(app().audio.state, AudioState::Playing);
    EXPECT_EQ(engine.clips.load(), 2) << "the clip made ahead was used";

    audio_seek(app(), app().audio.duration);
    run_frames();
    run_frames();
    EXPECT_TRUE(app().speech.finished);
    EXPECT_FALSE(app().speech.playing);
    EXPECT_DOUBLE_EQ(speech_position(app()), speech_duration(app()));
}

TEST_F(Speech, GivesTimesAtTheChosenRate)
{
    // Sentences of 3 and 60 characters. No engine is installed, so their times come without a
    // clip, and the rate set after the reading began still counts.
    read_aloud("Hi. " + std::string(59, 'a') + ".\n");
    app().view_settings.speech_rate = 200;
    EXPECT_NEAR(speech_duration(app()), 2.2, 1e-9);
    stop_speech(app());
    // Far past the 2.2 seconds of the whole reading: the seek ends in the last sentence, just
    // short of its end.
    speech_seek(app(), 100);
    EXPECT_EQ(app().speech.index, 1U);
    EXPECT_LE(app().speech.fraction, 0.999);
}

TEST_F(Speech, KeepsReadingWithoutAChangedPageAndFollowsItBack)
{
    read_aloud("First sentence here. Second one.\n");
    stop_speech(app());
    // Only the edit count moves and the text stays the same; that is enough for the reader to take
    // the page as changed.
    ++buffer().edits;
    update_speech(app());
    EXPECT_TRUE(app().speech.lost);
    EXPECT_EQ(app().status_text, "Reading on without the page; Follow shows it again");
    EXPECT_TRUE(speech_highlight(app(), kMainView).empty());

    toggle_speech_follow(app());
    EXPECT_FALSE(app().speech.lost) << "the page was read again";
    EXPECT_EQ(app().speech.index, 0U);
    EXPECT_FALSE(speech_highlight(app(), kMainView).empty());
}

TEST_F(Speech, SeeksWhenTheKnobIsLetGo)
{
    read_aloud("First sentence here. Second one. Third and last.\n");
    stop_speech(app());
    const MediaLayout layout = speech_layout(app());
    const SDL_Rect& seek = layout.seek;
    // A press near the left end only starts the drag. The release at the right end picks the
    // place, which is in the third sentence.
    click_speech_panel(app(), seek.x + 1, seek.y + 1);
    EXPECT_EQ(app().audio.drag, MediaDrag::Seek);
    EXPECT_EQ(app().speech.index, 0U) << "nothing moves before the release";
    release_speech_seek(app(), seek.x + seek.w);
    EXPECT_EQ(app().audio.drag, MediaDrag::None);
    EXPECT_EQ(app().speech.index, 2U);
    EXPECT_EQ(app().speech.sentences.size(), 3U);

    SDL_KeyboardEvent key{};
    key.key = SDLK_HOME;
    app().key_focus = KeyFocus::OtherTool;
    app().key_focus_kind = WindowKind::Speech;
    EXPECT_TRUE(media_panel_key(app(), key));
    EXPECT_EQ(app().speech.index, 0U);
    key.key = SDLK_N;
    EXPECT_FALSE(media_panel_key(app(), key));
}

TEST_F(Speech, CleansTheEnginesVoices)
{
    set_speech_engine(&engine);
    const std::shared_ptr<SpeechVoiceLoad> list = start_voice_list();
    // Waits at most 2000 times 5 ms, about ten seconds, so a list that is never done fails the
    // test instead of hanging it.
    for (int i = 0; i < 2000 && !list->done.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(list->done.load());
    EXPECT_THAT(list->voices, ElementsAre("en-a", "en-b"));
    EXPECT_EQ(list->default_voice, "en-a");
}

TEST_F(Speech, KeepsTheSpeechVolumeWithinItsRange)
{
    start_with("# Notes\n");
    set_speech_volume(app(), 1.5F);
    EXPECT_FLOAT_EQ(app().speech_volume, 1.0F);
    set_speech_volume(app(), -1);
    EXPECT_FLOAT_EQ(app().speech_volume, 0.0F);
}

TEST(SpeechReadColor, DarkensTheBaseAndMakesItLessClear)
{
    // Red, green and blue keep about 72, 48 and 32 percent, cut to whole numbers: 255 gives 183,
    // 122 and 81. Alpha gains less the higher it starts: 100 becomes 140, but 220 only 230.
    EXPECT_EQ(speech_read_color({100, 200, 250, 100}), (Rgba{72, 96, 80, 140}));
    EXPECT_EQ(speech_read_color({255, 255, 255, 220}), (Rgba{183, 122, 81, 230}));
}

}  // namespace
}  // namespace quorvel::app
