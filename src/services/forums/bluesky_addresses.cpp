/*
 * Translates between Bluesky's paths, record addresses and actor objects on one side and refs and
 * display texts on the other.
 */
#include "services/forums/bluesky_addresses.h"

#include "foundation/text.h"
#include "services/common/forum_builders.h"
#include "services/common/forum_values.h"
#include "services/forums/forum_page.h"

namespace quorvel::forum::bluesky {

std::string bsky_ref(std::string_view path, std::string_view fragment)
{
    return site_ref(ForumSite::Bluesky, path, fragment);
}

std::string_view rkey_of(std::string_view uri)
{
    return after_last(uri, '/');
}

std::string_view profile_tab(const ForumRef& ref)
{
    // "ann.example/media" gives "media", but "hashtag/media" is the tag "media" and no tab.
    const auto halves = split_once(ref.path, '/');
    if (halves && halves->before != "hashtag" && is_one_of(halves->after, {"replies", "media", "feeds"}))
        return halves->after;
    return {};
}

const std::string& handle_of(const Json& actor)
{
    // Bluesky reports "handle.invalid" for a handle that fails verification. It identifies nobody,
    // so the DID takes its place.
    const std::string& handle = str(actor, "handle");
    return is_one_of(handle, {"", "handle.invalid"}) ? str(actor, "did") : handle;
}

std::string display_of(const Json& actor)
{
    const std::string& name = str(actor, "displayName");
    const std::string& handle = str(actor, "handle");
    if (handle.empty())
        return name.empty() ? str(actor, "did") : name;
    return name.empty() ? "@" + handle : concat({name, " (@", handle, ")"});
}

void native_links(Document& doc)
{
    map_links(doc, [](std::string& target) { make_native(target, "bsky:"); });
}

}  // namespace quorvel::forum::bluesky
