#pragma once

#include <string>
#include <string_view>

#include "foundation/text.h"
#include "services/forums/forum_ref.h"

// The paths of 4chan are empty (the list of boards), "BOARD" and "BOARD/thread/NUMBER".

namespace quorvel::forum::fourchan {

inline std::string_view board_of(const ForumRef& ref)
{
    return before_any(ref.path, "/");
}

inline std::string chan_ref(std::string_view path, std::string_view fragment = {})
{
    return site_ref(ForumSite::FourChan, path, fragment);
}

}  // namespace quorvel::forum::fourchan
