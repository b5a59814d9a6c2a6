#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "audio/byte_feed.h"

// Fills a feed through a transport: random access once the server answers byte ranges, a restart where a
// waiting reader needs bytes, a read-ahead bound for large resources, and a check whether a complete
// cached copy is still current.

namespace quorvel {

/// What a transport reports of an answer before its body.
struct FeedHead {
    std::int64_t offset = 0;  ///< Of the body's first byte.
    std::int64_t total = -1;  ///< Of the whole resource; -1 when the answer does not tell.
    bool ranged = false;      ///< The body lies at `offset` and other transfers may start elsewhere.
    std::string type{};
    std::string etag{};
    std::string modified{};
};

using FeedHeadHandler = std::function<bool(const FeedHead& head)>;
using FeedDataHandler = std::function<bool(std::string_view bytes)>;

/// One transfer of the resource from an offset, handing the head and then the body in order to the
/// handlers, and abandoning it when one answers false. Answers empty when the body came whole, else why not.
using FeedFetch = std::function<std::string(std::int64_t offset, const FeedHeadHandler& on_head,
                                            const FeedDataHandler& on_data)>;

/// Fills the feed and ends it. Runs on the feed's own thread.
void feed_download(ByteFeed& feed, const FeedFetch& fetch);

}  // namespace quorvel
