#pragma once

#include <string>
#include <string_view>

#include "audio/audio_decoder.h"
#include "foundation/text.h"

namespace quorvel {

/// The names and versions of the decoders.
std::string audio_decoder_versions();

/// Such as "MP3 · 44100 Hz · stereo".
std::string audio_describe(const AudioDecoder& decoder);

/// A time as a clock shows it.
std::string format_audio_time(double seconds);

/// What to call the file at an address.
std::string audio_name_of(std::string_view address);

/// Whether a path, or a web, `file:` or `datadir:` address, ends in one of the extensions.
bool url_has_extension(std::string_view address, WordList extensions);

bool is_audio_url(std::string_view address);

}  // namespace quorvel
