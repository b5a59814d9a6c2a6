/*
 * Answers for a backend that is absent: the name is empty, every ability is false, and open_media
 * returns null, with a message if the caller passed a string.
 */
#include "audio/media_backend.h"

namespace quorvel {

std::string media_backend_name()
{
    return {};
}

bool media_backend_reads_feeds()
{
    return false;
}

bool media_backend_plays_hls()
{
    return false;
}

bool media_backend_plays_dash()
{
    return false;
}

std::unique_ptr<MediaSource> open_media(const std::string& /*address*/, const MediaOptions& /*options*/,
                                        std::string* error)
{
    if (error != nullptr)
        error->assign(kNoVideoMessage);
    return nullptr;
}

}  // namespace quorvel
