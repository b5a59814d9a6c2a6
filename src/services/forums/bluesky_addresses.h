#pragma once

#include <string>
#include <string_view>

#include "document/document.h"
#include "foundation/json.h"
#include "services/forums/forum_ref.h"

// The paths of Bluesky are "ACTOR[/TAB]", "ACTOR/post/KEY", "ACTOR/feed/KEY", "hashtag/TAG" and "search".

namespace quorvel::forum::bluesky {

std::string bsky_ref(std::string_view path, std::string_view fragment = {});

/// The record key: the last segment of an "at://" address.
std::string_view rkey_of(std::string_view uri);

/// "replies", "media" or "feeds" on that tab of a profile; else empty.
std::string_view profile_tab(const ForumRef& ref);

/// What names an actor in a path: the handle if it is valid, else the DID.
const std::string& handle_of(const Json& actor);

/// "Name (@handle)", or as much of that as is known, or else the DID.
std::string display_of(const Json& actor);

/// Turns the links to Bluesky's own web pages into refs.
void native_links(Document& doc);

}  // namespace quorvel::forum::bluesky
