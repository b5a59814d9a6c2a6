#pragma once

#include <string>
#include <string_view>

#include "services/forums/forum_ref.h"

namespace quorvel {

/// The address of the same page on the site itself; empty if it has none.
std::string forum_web_url(const ForumRef& ref);

/// The ref text for a web address of a known page; else empty. Discourse and Flarum run on any host, and
/// so are never recognised.
std::string forum_ref_from_web_url(std::string_view url);

/// The ref text of the page above; empty for one that has none.
std::string forum_up_ref(const ForumRef& ref);

}  // namespace quorvel
