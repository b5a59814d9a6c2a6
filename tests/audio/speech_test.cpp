/*
 * Checks the way from a document to spoken sound: text is cut into sentences with carets, times
 * and speakers, a voice is chosen for each speaker, and an engine turns text into audio. The
 * casting tests work on plain strings, the sentence tests build small documents and compare what
 * would be read. The engine in use is state shared by the whole program, so the test that puts one
 * in place has to take it out again, or the test that expects none would depend on the order of
 * running.
 */
#include <atomic>
#include <string>
#include <unordered_set>
#include <vector>

#include <gmock/gmock.h>

#include "audio/audio_decoder.h"
#include "audio/speech_casting.h"
#include "audio/speech_engine.h"
#include "audio/speech_sentences.h"
#include "document/document.h"
#include "sound_fixtures.h"

namespace quorvel {
namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;

TEST(SpeechCasting, ReadsTheLanguageOfAVoice)
{
    // The code is the leading run of letters in lower case, whatever separator follows. A name
    // that starts with a digit has no language.
    for (const auto& [name, code] :
         {std::pair{"en-GB", "en"}, {"de_DE-x-low", "de"}, {"English", "english"}, {"2voice", ""}, {"", ""}})
        EXPECT_EQ(voice_language(name), code) << name;
}

TEST(SpeechCasting, CastsTheOtherVoicesOfALanguage)
{
    // The list holds a duplicate and an empty name on purpose; neither may reach the cast, which
    // comes out sorted.
    const std::vector<std::string> voices = {"en-US-a", "en-GB-b", "fr-FR-c", "en-US-b", "en-GB-b", ""};
    // The language of the base voice beats the one passed in: en-US-a keeps the cast English
    // despite "fr", and is itself left out. Without a base voice the passed language decides, and
    // without either all voices take part.
    EXPECT_THAT(speech_cast(voices, "en-US-a", "fr"), ElementsAre("en-GB-b", "en-US-b"));
    EXPECT_THAT(speech_cast(voices, "", "fr-CA"), ElementsAre("fr-FR-c"));
    EXPECT_THAT(speech_cast(voices, "", ""), ElementsAre("en-GB-b", "en-US-a", "en-US-b", "fr-FR-c"));
    const std::vector<std::string> cast = {"one", "two"};
    // Speaker 0 and the unknown speaker -1 keep the base voice. The others go round the cast by
    // (speaker - 1) modulo its size: speaker 3 gives 2 % 2 = 0, so "one" again.
    for (const auto& [speaker, voice] :
         {std::pair{-1, "base"}, {0, "base"}, {1, "one"}, {2, "two"}, {3, "one"}, {4, "two"}})
        EXPECT_EQ(cast_voice(speaker, "base", cast), voice) << speaker;
    EXPECT_EQ(cast_voice(3, "base", {}), "base");
}

TEST(SpeechCasting, NumbersSpeakersInTheOrderTheySpeak)
{
    std::vector<std::string> speakers;
    std::vector<int> numbers;
    for (const std::string key : {"a", "b", "a", "c", ""})
        numbers.push_back(speaker_index(speakers, key));
    // A key seen before keeps its number, and an empty key gives -1 without being added to the
    // list.
    EXPECT_THAT(numbers, ElementsAre(0, 1, 0, 2, -1));
    EXPECT_THAT(speakers, ElementsAre("a", "b", "c"));
}

TEST(SpeechCasting, ChoosesTheVoiceOfASentence)
{
    const std::vector<std::string> voices = {"en-a", "en-b", "de-c"};
    const struct {
        VoiceChoice choice;
        std::string voice;
    } cases[] = {
        {{.author_voices = false, .speaker = 1, .configured = "en-a", .voices = &voices}, "en-a"},
        {{.author_voices = true, .speaker = 1, .configured = "en-a", .voices = nullptr}, "en-a"},
        {{.author_voices = true, .speaker = 1, .configured = "en-a", .voices = &voices}, "en-b"},
        {{.author_voices = true, .speaker = 0, .configured = "", .voices = &voices}, ""},
        {{.author_voices = true, .speaker = 1, .lang = "de", .voices = &voices, .default_voice = "en-a"},
         "de-c"},
        {{.author_voices = true, .speaker = 2, .lang = "en", .voices = &voices, .default_voice = "en-a"},
         "en-b"},
    };
    for (const auto& [choice, voice] : cases)
        EXPECT_EQ(choose_voice(choice), voice) << choice.speaker << " " << choice.configured;
}

TEST(SpeechCasting, ResumesWhereTheReadingWas)
{
    const std::vector<std::string> old_texts = {"A", "B", "C", "D"};
    // The old sentence 1, "B", is gone, so reading goes on at the next old sentence that survives:
    // "C", now at 2. The flag is false because that is not the sentence that was being read.
    EXPECT_EQ(resume_speech(old_texts, 1, {"A", "X", "C", "D"}, 16), (SpeechResume{2, false}));
    // "B" has moved to the front and is found there, so the flag is true.
    EXPECT_EQ(resume_speech(old_texts, 1, {"B", "A", "C"}, 16), (SpeechResume{0, true}));
    // An index past the old sentences, an empty new list and texts with nothing in common all give
    // no place to resume.
    EXPECT_EQ(resume_speech(old_texts, 4, {"A"}, 16), std::nullopt);
    EXPECT_EQ(resume_speech(old_texts, 1, {}, 16), std::nullopt);
    EXPECT_EQ(resume_speech(old_texts, 0, {"X", "Y"}, 16), std::nullopt);
}

TEST(SpeechEngine, SaysThatThereIsNone)
{
    std::atomic<bool> cancel = false;
    std::string error;
    EXPECT_TRUE(synthesize_speech("Hello.", "", 100, cancel, error).empty());
    EXPECT_EQ(error, "Text to speech is available on Linux and Android");
    std::string default_voice;
    // Cleared so that the next check cannot pass on the message left by the call before.
    error.clear();
    EXPECT_TRUE(list_speech_voices(cancel, error, &default_voice).empty());
    EXPECT_EQ(error, "Text to speech is available on Linux and Android");
    // A cancelled call returns nothing and leaves the error untouched, so a caller can tell
    // cancelling from failing.
    cancel = true;
    error = "kept";
    EXPECT_TRUE(synthesize_speech("Hello.", "", 100, cancel, error).empty());
    EXPECT_EQ(error, "kept");
}

/// An engine that speaks every text as a short tone.
struct ToneEngine : SpeechEngine {
    std::vector<std::uint8_t> synthesize(const std::string& /*text*/, const std::string& voice, int rate,
                                         std::string& /*error*/) override
    {
        // Kept for the test, which checks that voice and rate arrive at the engine unchanged.
        last_voice = voice;
        last_rate = rate;
        return test::wav_file(test::sine(440, 0.2, 16000), 16000, 1);
    }
    std::vector<std::string> voices(std::string& /*error*/, std::string* default_voice) override
    {
        // The caller may pass null when it does not want the default voice.
        if (default_voice != nullptr)
            *default_voice = "en-a";
        return {"en-a", "en-b"};
    }
    std::string last_voice;
    int last_rate = 0;
};

TEST(SpeechEngine, SpeaksThroughAnEngineThatIsPutInPlace)
{
    ToneEngine engine;
    // Only the address is handed over; the engine lives on this stack frame and must stay in place
    // until the pointer is reset.
    set_speech_engine(&engine);
    std::atomic<bool> cancel = false;
    std::string error;
    AudioDecoderPtr clip = open_audio(synthesize_speech("Hello.", "en-b", 150, cancel, error), &error);
    std::string default_voice;
    const std::vector<std::string> voices = list_speech_voices(cancel, error, &default_voice);
    // Must come before the ASSERT, which leaves the test on failure and would otherwise keep a
    // pointer to a destroyed engine in place for later tests.
    set_speech_engine(nullptr);
    ASSERT_TRUE(clip) << error;
    // 0.2 s at 16000 Hz are 3200 frames.
    EXPECT_EQ(audio_frames(*clip), 3200U);
    EXPECT_EQ(engine.last_voice, "en-b");
    EXPECT_EQ(engine.last_rate, 150);
    EXPECT_THAT(voices, ElementsAre("en-a", "en-b"));
    EXPECT_EQ(default_voice, "en-a");
}

/// A document of blocks under the root, each of the given kind and text.
struct Blocks {
    Document doc;
    std::vector<NodeId> ids;

    Blocks(std::initializer_list<std::pair<NodeKind, std::string_view>> blocks)
    {
        const NodeId root = doc.create(NodeKind::Doc);
        for (const auto& [kind, text] : blocks) {
            // ids holds the blocks in the order given, without the root, so ids[0] is the first
            // block.
            ids.push_back(doc.create(kind, root));
            doc.append_text(ids.back(), text);
        }
    }

    SpeechText read(Caret caret = {}) const { return speech_sentences({.doc = &doc}, caret); }
};

std::vector<std::string> texts(const SpeechText& text)
{
    std::vector<std::string> out;
    for (const SpeechSentence& sentence : text.sentences)
        out.push_back(sentence.text);
    return out;
}

TEST(SpeechSentences, CutsTextAtTheEndsOfSentences)
{
    // A full stop cuts only before a space or the end, so "3.5" and "e.g" stay whole, and so does
    // an ellipsis run into the next word. Closing quotes belong to the sentence before them. The
    // ideographic marks cut without a space, a line break cuts without any mark, and blank text
    // gives no sentence.
    const struct {
        std::string_view text;
        std::vector<std::string> sentences;
    } cases[] = {
        {"One. Two! Three?", {"One.", "Two!", "Three?"}},
        {"Version 3.5 is out, e.g here. Then", {"Version 3.5 is out, e.g here.", "Then"}},
        {"He said \"stop.\" Then left...  Fine", {"He said \"stop.\"", "Then left...", "Fine"}},
        {"Wait\u2026what? Yes", {"Wait\u2026what?", "Yes"}},
        {"\u4E00\u3002\u4E8C\uFF01\u4E09", {"\u4E00\u3002", "\u4E8C\uFF01", "\u4E09"}},
        {"line one\nline two", {"line one", "line two"}},
        {"  \t ", {}},
    };
    for (const auto& [text, sentences] : cases)
        EXPECT_THAT(texts(Blocks{{NodeKind::Paragraph, text}}.read()), ElementsAreArray(sentences)) << text;
}

TEST(SpeechSentences, CutsALongSentenceAtItsLastSpace)
{
    std::string words;
    while (words.size() < 700)
        words += "word ";
    const SpeechText text = Blocks{{NodeKind::Paragraph, words}}.read();
    ASSERT_GE(text.sentences.size(), 2U);
    // The limit is 600 bytes. With "word " five bytes long, the last space within it is the 600th
    // byte, which leaves 599 once the space is dropped.
    EXPECT_EQ(text.sentences[0].text.size(), 599U);
    EXPECT_EQ(text.sentences[0].end.offset, 599U);
    const std::string unbroken(700, 'x');
    const Blocks unbroken_block{{NodeKind::Paragraph, unbroken}};
    // Without any space the cut falls at the limit itself.
    EXPECT_EQ(unbroken_block.read().sentences[0].text.size(), 600U);
}

TEST(SpeechSentences, EstimatesWhenEachSentenceBegins)
{
    const SpeechText text = Blocks{{NodeKind::Paragraph, "Hi. " + std::string(59, 'a') + "."}}.read();
    ASSERT_EQ(text.sentences.size(), 2U);
    EXPECT_EQ(text.sentences[0].time, 0);
    // The second sentence has 60 characters and takes 4.4 - 0.4 = 4 s, or 15 a second. At that
    // rate the three characters of "Hi." would take 0.2 s, so short sentences count for more than
    // their length.
    EXPECT_DOUBLE_EQ(text.sentences[1].time, 0.4);
    EXPECT_DOUBLE_EQ(text.total_time, 4.4);
    // The root is created first, so the paragraph is node 2. The offsets 4 and 64 span the 60
    // characters after "Hi. ".
    EXPECT_EQ(text.sentences[1].start, (Caret{2, 0, 4}));
    EXPECT_EQ(text.sentences[1].end, (Caret{2, 0, 64}));
}

TEST(SpeechSentences, ReadsOnlyWhatTheViewShows)
{
    Blocks blocks{{NodeKind::Paragraph, "Shown."}, {NodeKind::Chrome, ""}, {NodeKind::Footnote, ""}};
    // The text sits in paragraphs inside the two blocks, so skipping a block has to skip its
    // children too.
    blocks.doc.append_text(blocks.doc.create(NodeKind::Paragraph, blocks.ids[1]), "Menu.");
    blocks.doc.append_text(blocks.doc.create(NodeKind::Paragraph, blocks.ids[2]), "A note.");
    // The footnote is left out in both views, the menu only in the reader view.
    EXPECT_THAT(texts(speech_sentences({.doc = &blocks.doc}, {})), ElementsAre("Shown.", "Menu."));
    EXPECT_THAT(texts(speech_sentences({.doc = &blocks.doc, .reader = true}, {})), ElementsAre("Shown."));

    Document doc;
    const NodeId root = doc.create(NodeKind::Doc);
    const NodeId section = doc.create(NodeKind::Section, root);
    doc.append_text(doc.create(NodeKind::Heading, section), "Heading.");
    doc.append_text(doc.create(NodeKind::Paragraph, section), "Body.");
    const std::unordered_set<NodeId> folded = {section};
    // Folding a section hides its body but not its heading, so the heading is still read.
    EXPECT_THAT(texts(speech_sentences({.doc = &doc, .folded_sections = &folded}, {})),
                ElementsAre("Heading."));
    EXPECT_THAT(texts(speech_sentences({.doc = &doc}, {})), ElementsAre("Heading.", "Body."));
}

TEST(SpeechSentences, StartsAtTheSentenceOfTheCaret)
{
    const Blocks blocks{{NodeKind::Paragraph, "One. Two. Three."}, {NodeKind::Paragraph, "Four."}};
    const NodeId first = blocks.ids[0];
    // Offset 6 lies within "Two.", sentence 1. Offset 16 is the end of the first paragraph, where
    // nothing is left to read, so the next one starts at 3. At the end of the document the last
    // sentence is kept, and a caret that was not set starts at 0.
    for (const auto& [caret, start] : {std::pair{Caret{first, 0, 0}, 0U},
                                       {Caret{first, 0, 6}, 1U},
                                       {Caret{first, 0, 16}, 3U},
                                       {Caret{blocks.ids[1], 0, 5}, 3U},
                                       {Caret{}, 0U}})
        EXPECT_EQ(blocks.read(caret).start, start) << caret.node << ":" << caret.offset;
}

TEST(SpeechSentences, CountsAnImageAsOneCharacter)
{
    Document doc;
    const NodeId root = doc.create(NodeKind::Doc);
    const NodeId paragraph = doc.create(NodeKind::Paragraph, root);
    doc.append_text(paragraph, "See ");
    doc.append_text(paragraph, "", InlineKind::Image);
    doc.append_text(paragraph, " here.");
    const SpeechText text = speech_sentences({.doc = &doc}, {});
    ASSERT_EQ(text.sentences.size(), 1U);
    // The image is read as a single space between the two spaces of its neighbours, hence three in
    // a row. It still takes up span 1, so the end lies in span 2.
    EXPECT_EQ(text.sentences[0].text, "See   here.");
    EXPECT_EQ(text.sentences[0].end, (Caret{paragraph, 2, 6}));
}

}  // namespace
}  // namespace quorvel

namespace quorvel {
namespace {

TEST(SpeechSentences, NumbersTheSpeakersOfAThread)
{
    Document doc;
    const NodeId root = doc.create(NodeKind::Doc);
    const NodeId thread = doc.create(NodeKind::Thread, root);
    for (const auto& [author, text] :
         {std::pair{"Ada", "Hello there."}, {"Bob", "Hi Ada."}, {"Ada", "Bye."}}) {
        const NodeId message = doc.create(NodeKind::Message, thread);
        // The author of a message is kept in its src, and this is what tells the speakers apart.
        doc.edit(message).set_src(author);
        doc.append_text(doc.create(NodeKind::Paragraph, message), text);
    }
    const SpeechText text = speech_sentences({.doc = &doc}, {});
    std::vector<int> speakers;
    for (const SpeechSentence& sentence : text.sentences)
        speakers.push_back(sentence.speaker);
    // Ada speaks twice but stays speaker 0, so three sentences give two speakers.
    EXPECT_THAT(speakers, ElementsAre(0, 1, 0));
    EXPECT_EQ(text.speakers.size(), 2U);
}

}  // namespace
}  // namespace quorvel

namespace quorvel {
namespace {

TEST(SpeechSentences, ReadsTheFieldsOfARecordWithTheirSeparators)
{
    Document doc;
    const NodeId root = doc.create(NodeKind::Doc);
    const NodeId record = doc.create(NodeKind::Metadata, root);
    // rel may hold several words; "author" among them is enough to put "by " before the name.
    doc.append_span(record, {.kind = InlineKind::Link,
                             .text = "Ada",
                             .attributes = SpanAttributes{.href = "/ada", .rel = "me author"}});
    // A span of nothing but white space is read as the separator between two fields.
    doc.append_span(record, {.text = " \n"});
    doc.append_span(record, {.text = "1843", .attributes = SpanAttributes{.rel = "published"}});
    const SpeechText text = speech_sentences({.doc = &doc}, {});
    ASSERT_EQ(text.sentences.size(), 1U);
    EXPECT_EQ(text.sentences[0].text, "by Ada · 1843");
    EXPECT_EQ(text.sentences[0].start, (Caret{record, 0, 0}));
    // Carets count in the document, not in the spoken text: "1843" is span 2 and ends at 4, and
    // the added "by " and dot shift nothing.
    EXPECT_EQ(text.sentences[0].end, (Caret{record, 2, 4}));
}

}  // namespace
}  // namespace quorvel
