// Functions that are declared and called, but whose features are not built yet. They do nothing and find
// nothing. Building a feature means removing its lines here; the README lists what is missing.

#include "audio/audio_tags_and_names.h"

namespace quorvel {

// audio/audio_tags_and_names.h

std::string audio_decoder_versions()
{
    return {};
}

}  // namespace quorvel
