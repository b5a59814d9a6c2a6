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

}  // namespace quorvel
