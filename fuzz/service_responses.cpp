// Reads any bytes as a service's JSON answer: the first byte picks the adapter, the rest is the answer,
// which stands for every answer that adapter takes. The page it makes is written as markup.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/json.h"
#include "markup/markup.h"
#include "services/fediverse/mastodon_documents.h"
#include "services/forums/discourse.h"
#include "services/forums/flarum.h"
#include "services/forums/lobsters.h"
#include "services/forums/stackexchange.h"
#include "services/social/bluesky_pages.h"
#include "services/social/fourchan_pages.h"

namespace {

using quorvel::Document;
using quorvel::ForumRef;
using quorvel::ForumSite;
using quorvel::Json;

using Adapter = std::function<Document(const Json&)>;

// Copies host and path into strings, so the reference does not depend on the views it was made
// from.
ForumRef ref(ForumSite site, std::string_view host, std::string_view path)
{
    return {.site = site, .host = std::string(host), .path = std::string(path)};
}

// The position of an entry is what an input's first byte selects, so inserting or reordering
// entries makes existing seeds reach other adapters. The array size must match the list: a shorter
// list would leave empty functions at the end, which throw when called.
const std::array<Adapter, 13>& adapters()
{
    // These references are static, so the lambdas can name them without a capture and they stay
    // valid for as long as the table does.
    static const ForumRef discourse = ref(ForumSite::Discourse, "forum.example.org", "t/topic/12");
    static const ForumRef lobsters = ref(ForumSite::Lobsters, "", "s/abc123");
    static const ForumRef se = ref(ForumSite::StackExchange, "stackoverflow.com", "questions/1");
    static const ForumRef flarum = ref(ForumSite::Flarum, "discuss.example.org", "d/7");
    static const ForumRef chan = ref(ForumSite::FourChan, "", "g/thread/1");
    static const ForumRef bsky = ref(ForumSite::Bluesky, "", "profile/someone.bsky.social");
    // Adapters that take several answers get the same parsed value for each, and its address where
    // they take a pointer, so one input fills all the parameters.
    static const std::array<Adapter, 13> all{
        [](const Json& a) { return quorvel::discourse_list_document(a, discourse); },
        [](const Json& a) { return quorvel::discourse_topic_document(a, discourse); },
        [](const Json& a) { return quorvel::lobsters_list_document(a, lobsters); },
        [](const Json& a) { return quorvel::lobsters_story_document(a, lobsters); },
        [](const Json& a) { return quorvel::se_list_document(a, se); },
        [](const Json& a) { return quorvel::se_question_document(a, a, &a, se); },
        [](const Json& a) { return quorvel::se_user_document(a, a, &a, se); },
        [](const Json& a) { return quorvel::flarum_list_document(a, flarum); },
        [](const Json& a) { return quorvel::flarum_discussion_document(a, a, flarum); },
        [](const Json& a) { return quorvel::fourchan_thread_document(a, chan); },
        [](const Json& a) { return quorvel::fourchan_catalog_document(a, chan); },
        [](const Json& a) { return quorvel::bsky_feed_document(a, bsky, &a); },
        [](const Json& a) {
            // Made inside the lambda because only this adapter takes this type of reference.
            const quorvel::MastodonRef status{.host = "mastodon.social", .status_id = "109"};
            return quorvel::mastodon_document(status, a, a);
        },
    };
    return all;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Without a first byte there is no adapter to pick, and size - 1 below would wrap around.
    if (size == 0)
        return 0;
    // The remainder maps all 256 byte values onto the table: with 13 entries, byte 27 gives index
    // 1, the Discourse topic adapter.
    const Adapter& adapter = adapters()[data[0] % adapters().size()];
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    // The parsed value stays in this local while the adapter runs, because adapters receive
    // references and pointers to it.
    const std::optional<Json> answer = quorvel::json_parse(text);
    // Bytes that do not parse as JSON end the run normally and reach no adapter.
    if (!answer)
        return 0;
    (void)quorvel::serialize_markup(adapter(*answer));
    return 0;
}
