#pragma once

#include <memory>
#include <string>

#include "audio/audio_decoder.h"
#include "audio/byte_feed.h"

// Decoders over a feed that a download is filling. WAV, MP3 and FLAC are decoded while they arrive, each
// read waiting for its bytes; any other format waits for the whole resource and is decoded from memory.

namespace quorvel {

/// Null on failure, with the reason in `error`: "stopped" when the wait was cut short, the feed's own
/// message when its download failed, or why the decoder refused.
AudioDecoderPtr open_audio_feed(std::shared_ptr<ByteFeed> feed, const FeedWait& wait,
                                std::string* error = nullptr);

/// The format of the feed's first bytes, waiting for them; `Unknown` when the wait was cut short.
AudioFormat feed_sniff(ByteFeed& feed, const FeedWait& wait);

/// Whether the decoder reads a feed that was still growing when it was opened.
bool audio_streaming(const AudioDecoder& decoder);

/// Lets a decoder whose read was cut short wait again, from the current seek generation on.
void audio_rearm(AudioDecoder& decoder);

/// Whether a stop or a seek cut the last read short.
bool audio_interrupted(const AudioDecoder& decoder);

}  // namespace quorvel
