/*
 * Passes speech requests to the engine in a global atomic pointer, or reports that there is none.
 * `cancel` is read once, before the engine is called, and is not handed on to it.
 */
#include "audio/speech_engine.h"

namespace quorvel {
namespace {

/// The engine in place; this build carries none.
std::atomic<SpeechEngine*> g_speech_engine = nullptr;

}  // namespace

std::vector<std::uint8_t> synthesize_speech(const std::string& text, const std::string& voice, int rate,
                                            const std::atomic<bool>& cancel, std::string& error)
{
    // A cancelled call leaves `error` as it was.
    if (cancel.load())
        return {};
    if (SpeechEngine* engine = g_speech_engine.load())
        return engine->synthesize(text, voice, rate, error);
    error = kNoSpeechMessage;
    return {};
}

std::vector<std::string> list_speech_voices(const std::atomic<bool>& cancel, std::string& error,
                                            std::string* default_voice)
{
    if (cancel.load())
        return {};
    if (SpeechEngine* engine = g_speech_engine.load())
        return engine->voices(error, default_voice);
    error = kNoSpeechMessage;
    return {};
}

void set_speech_engine(SpeechEngine* engine)
{
    // Stores the bare pointer without owning it, so the caller must keep the engine alive while
    // calls may use it.
    g_speech_engine.store(engine);
}

}  // namespace quorvel
