/*
 * Checks the reason reported when the build cannot fetch an address. A table pairs addresses with
 * the exact text expected, and a final snap: address shows the supported case. The expected texts
 * presuppose a build with these network features switched off, so turning one on would change the
 * answers for its addresses.
 */
#include <gtest/gtest.h>

#include "services/remote_addresses.h"
#include "services/remote_fetch_support.h"
#include "services/service_fixture.h"
#include "support/scoped_user_dirs.h"

namespace quorvel {
namespace {

TEST(RemoteFetchSupport, NamesWhatEachSchemeWouldNeed)
{
    // Not used by name: the object matters for its lifetime, which spans all the checks below.
    const test::ScopedUserDirs dirs;
    // An address gets the most specific reason that fits. "media:wikidata:1" lacks the Q of a
    // record id and is called invalid, while Q1 is well formed and only lacks HTTPS. The
    // standardebooks.org address is an https page too, but gets the ebook text and not the one for
    // web pages. Four different sites share the forum text, and a local path or mailto: is not
    // remote at all.
    const test::Mapping cases[] = {
        {"media:wikidata:1", "invalid media record"},
        {"media:wikidata:Q1", "media records require HTTPS support"},
        {"feed:x.org/atom", "RSS / Atom feeds need build with -DQUORVEL_FEEDS=ON"},
        {"gemini://x.org/", "gemini:// needs TLS (build with -DQUORVEL_GEMINI=ON)"},
        {"gopher://x.org/1/", "gopher:// needs build with -DQUORVEL_GOPHER=ON"},
        {"spartan://x.org/", "spartan:// needs build with -DQUORVEL_SPARTAN=ON"},
        {"nex://x.org/", "nex:// needs build with -DQUORVEL_NEX=ON"},
        {"finger://ada@x.org", "finger:// needs build with -DQUORVEL_FINGER=ON"},
        {"news:comp.lang.c", "Usenet needs build with -DQUORVEL_NNTP=ON"},
        {"nostr:npub180cvv07tjdrrgpa0j7j7tmnyl2yr6yr7l8j4s3evf6u64th6gkwsyjh6w6",
         "Nostr needs build with -DQUORVEL_NOSTR=ON"},
        {"reddit:r/rust/", "Reddit needs build with -DQUORVEL_REDDIT=ON"},
        {"lemmy:lemmy.ml/c/linux", "Lemmy needs build with -DQUORVEL_LEMMY=ON"},
        {"mastodon:mastodon.social/@ada", "Mastodon needs an HTTPS-enabled build"},
        {"threads:@nasa", "Threads and ActivityPub need an HTTPS-enabled build"},
        {"matrix:r/room:x.org", "Matrix needs build with -DQUORVEL_MATRIX=ON"},
        {"youtube:watch?v=abc", "YouTube needs build with -DQUORVEL_YOUTUBE=ON"},
        {"github:o/r", "Repository services require HTTPS support"},
        {"git:github.com/o/r?path=a", "Repository services require HTTPS support"},
        {"mega:file/abcdef!0123456789012345678901234567890123456789012",
         "MEGA needs a build with a native TLS backend (OpenSSL or Mbed TLS)"},
        {"ia:prelinger", "The Internet Archive needs a build with a network feature"},
        {"odysee:@ada", "Video sites need build with -DQUORVEL_VIDEO=ON"},
        {"fourchan:g/thread/1", "Forums need build with -DQUORVEL_FORUMS=ON"},
        {"bsky:ann.bsky.social", "Forums need build with -DQUORVEL_FORUMS=ON"},
        {"twitter:jack", "Forums need build with -DQUORVEL_FORUMS=ON"},
        {"digg:tech", "Forums need build with -DQUORVEL_FORUMS=ON"},
        {"hn:item?id=8", "Hacker News needs build with -DQUORVEL_HN=ON"},
        {"https://standardebooks.org/ebooks/a/b", "Ebook downloads need build with -DQUORVEL_EBOOKS=ON"},
        {"sitemap:https://x.org/", "sitemap: needs build with -DQUORVEL_WEB=ON"},
        {"wikipedia:en:Uhr", "wikipedia: needs build with -DQUORVEL_WIKIPEDIA=ON"},
        {"pmc:PMC12", "pmc: needs build with -DQUORVEL_WEB=ON"},
        {"wayback:https://x.org/", "wayback: needs build with -DQUORVEL_WEB=ON"},
        {"headless:https://x.org/", "headless: needs build with -DQUORVEL_WEB=ON"},
        {"https://x.org/a", "Web pages need build with -DQUORVEL_WEB=ON"},
        {"/home/a.md", "not a remote URL"},
        {"mailto:a@x.org", "not a remote URL"},
    };
    for (const auto& [address, expected] : cases) {
        // Filled in advance, so the comparison below proves that the call replaces the old text
        // and does not append to it.
        std::string reason = "before";
        EXPECT_FALSE(app::remote_fetch_supported(address, &reason)) << address;
        EXPECT_EQ(reason, expected) << address;
        // The reason is optional, and leaving it out must not change the answer.
        EXPECT_FALSE(app::remote_fetch_supported(address)) << address;
    }
    // On success the caller's text is left alone, so a caller should look at it only after a false
    // result.
    std::string untouched = "kept";
    EXPECT_TRUE(app::remote_fetch_supported("snap:" + std::string(32, 'a') + "/https://x.org/", &untouched));
    EXPECT_EQ(untouched, "kept");
}

}  // namespace
}  // namespace quorvel
