/*
 * Checks the translation between web addresses and the program's own short addresses for many
 * services, together with what is derived from an address: the bar, the navigation rows, the way
 * up, and file or feed addresses. The main table is run in both directions, so a row must be exact
 * on either side. Other tests list addresses that have to be refused, and the last ones cover link
 * resolution for small protocols and Nostr identifiers. An empty string or an empty optional is
 * the answer for an address that does not apply.
 */
#include <gtest/gtest.h>

#include "services/address_mapping.h"
#include "services/discovery/feed_address.h"
#include "services/hosts/forge_web_addresses.h"
#include "services/hosts/git_blob_refs.h"
#include "services/hosts/mega_refs.h"
#include "services/nostr/nostr_ref.h"
#include "services/reference/archive_addresses.h"
#include "services/service_fixture.h"
#include "services/smallnet/gopher_address.h"
#include "services/smallnet/smallnet_address.h"
#include "services/social/reddit_addresses.h"
#include "services/usenet/nntp_address.h"

namespace quorvel {
namespace {

using test::Mapping;

TEST(AddressMapping, TakesEveryServiceToOurAddressAndBack)
{
    const struct {
        std::string_view web;
        std::string_view native;
        std::string_view bar;
    } cases[] = {
        {"https://www.threads.com/@nasa", "threads:@nasa", "Threads"},
        {"https://mastodon.social/@ada/12", "mastodon:mastodon.social/@ada/12", "mastodon.social"},
        {"https://www.youtube.com/c/name", "youtube:c/name", "YouTube"},
        {"https://odysee.com/@ada", "odysee:@ada", "Odysee"},
        {"https://dailymotion.com/video/x1", "dailymotion:video/x1", "Dailymotion"},
        {"https://media.ccc.de/c/38c3", "mediaccc:c/38c3", "media.ccc.de"},
        {"https://framatube.org/videos/watch/1", "peertube:framatube.org/videos/watch/1", "PeerTube"},
        {"https://archive.org/details/prelinger", "ia:prelinger", "Internet Archive"},
        {"https://pmc.ncbi.nlm.nih.gov/articles/PMC12/", "pmc:PMC12", "PubMed Central"},
        {"https://mega.nz/folder/abcdef#0123456789012345678901/file/ghijkl",
         "mega:folder/abcdef!0123456789012345678901/file/ghijkl", "MEGA"},
        {"https://matrix.to/#/#room:x.org", "matrix:r/room:x.org", "Matrix"},
        {"https://lobste.rs/s/abc", "lobsters:s/abc", "Lobsters"},
        {"https://github.com/o/r/blob/a%26b/src/c/x.c", "github:o/r/blob/src/c/x.c?ref=a%26b", "GitHub"},
        {"https://gitlab.com/g/s/p/-/merge_requests/5", "gitlab:g/s/p/-/merge_requests/5", "GitLab"},
        {"https://en.wikipedia.org/wiki/AC/DC", "wikipedia:AC/DC", "Wikipedia"},
        {"https://de.wikipedia.org/wiki/Uhr", "wikipedia:de:Uhr", "Wikipedia"},
        {"https://news.ycombinator.com/item?id=8", "hn:item?id=8", "Hacker News"},
        {"https://www.reddit.com/r/c/", "reddit:r/c/", "Reddit"},
        {"https://lemmy.ml/c/linux", "lemmy:lemmy.ml/c/linux", "lemmy.ml"},
        {"https://boards.4chan.org/g/thread/123", "fourchan:g/thread/123", "4chan"},
        {"https://bsky.app/profile/ann.bsky.social/post/3k", "bsky:ann.bsky.social/post/3k", "Bluesky"},
        {"https://digg.com/tech/abc123", "digg:tech/abc123", "Digg"},
        {"https://x.com/jack/status/20", "twitter:jack/status/20", "X"},
        {"https://mega.nz/file/abcdef#0123456789012345678901234567890123456789012",
         "mega:file/abcdef!0123456789012345678901234567890123456789012", "MEGA"},
        {"https://www.lesswrong.com/posts/abc/title", "lesswrong:posts/abc/title", "LessWrong"},
        {"https://stackoverflow.com/questions/11", "stackexchange:stackoverflow.com/questions/11",
         "stackoverflow.com"},
        {"https://www.youtube.com/watch?v=abc", "youtube:watch?v=abc", "YouTube"},
    };
    for (const auto& [web, native, name] : cases) {
        // Parts of an address may change place on the way. For GitHub the branch a%26b moves from
        // the path into the ref query and stays escaped, since a bare & would end the value there.
        // For Wikipedia the language is written out only when it is not English: de:Uhr, but plain
        // AC/DC.
        EXPECT_EQ(native_url_for(web), native) << web;
        EXPECT_EQ(web_url_for(native), web);
        // The first call turns the web address into the native one and the second turns it back,
        // so one function has to recognise both forms.
        EXPECT_EQ(alternate_view_url(alternate_view_url(web)), web);
        // An address without a bar gives an empty ServiceBar here, so the checks below fail with a
        // message instead of reading an empty optional.
        const ServiceBar bar = service_bar(native).value_or(ServiceBar{});
        EXPECT_EQ(bar.name, name);
        EXPECT_NE(bar.color, 0u);
    }
}

TEST(AddressMapping, KnowsNothingOfOtherAddresses)
{
    // Several of these resemble known addresses: a local path with a /c/ segment, a commit page on
    // a known host, and a mail address whose domain is a known host. A matching host or segment
    // alone must not be enough.
    for (std::string_view address :
         {"", "notes.md", "/tmp/c/a.md", "https://example.org/a", "https://github.com/o/r/commit/1",
          "https://gitlab.com/explore/projects?name=x", "mailto:a@reddit.com", "gemini://x.org/"}) {
        EXPECT_EQ(alternate_view_url(address), "") << address;
        EXPECT_FALSE(service_bar(address)) << address;
    }
    EXPECT_FALSE(is_reddit_url("mailto:a@reddit.com"));
}

TEST(AddressMapping, GoesUp)
{
    // An empty result means there is nowhere to go up to. A generic address loses query and
    // fragment and then its last segment, while a service follows its own pages: the files of a
    // pull request lead to the pull request, and that leads to the list, pulls. The ref is kept on
    // the way from a file to its tree, but page=2 is dropped.
    const Mapping cases[] = {
        {"https://x.org/a/b/?q#f", "https://x.org/a/"},
        {"https://x.org/a", "https://x.org/"},
        {"https://x.org/", ""},
        {"/home/a.md", "/home/"},
        {"/", ""},
        {"a.md", ""},
        {"mastodon:x.org/@a/1", "mastodon:x.org/@a"},
        {"twitter:i/status/1", ""},
        {"nntp://h/comp.lang.c/7", "news://h/comp.lang.c"},
        {"news://h/comp.lang.c", "news://h/comp.lang.*"},
        {"news://h/comp.*", "news://h/"},
        {"github:o/r/pull/3/files", "github:o/r/pull/3"},
        {"github:o/r/pull/3", "github:o/r/pulls"},
        {"github:o/r/blob/a?ref=x", "github:o/r/tree?ref=x"},
        {"github:o/r/tags?page=2", "github:o/r/tags"},
        {"github:o/r", "github:"},
        {"gitlab:search?q=a", "gitlab:"},
        {"github:", ""},
    };
    for (const auto& [from, to] : cases)
        EXPECT_EQ(up_url(from), to) << from;
}

TEST(AddressMapping, OffersTheRowsOfABar)
{
    // In the expected text a star before a name marks the current entry and a bar separates two
    // rows; the star at the end of comp.* belongs to the group pattern. The query p=2 does not
    // keep New from being marked.
    const Mapping cases[] = {
        {"news:comp.lang.c", "news.eternal-september.org comp.* comp.lang.* *comp.lang.c"},
        {"github:o/r/pull/3/files",
         "Files About Releases Tags Issues *Pull requests | Conversation Reviews *Review comments"},
        {"https://news.ycombinator.com/newest?p=2", "Top *New Best Ask HN Show HN"},
        {"wikipedia:de:Uhr", "Main page Random article"},
    };
    for (const auto& [address, rows] : cases)
        EXPECT_EQ(test::rows_outline(service_navigation(address)), rows);
}

TEST(Addresses, RefuseWhatBreaksTheirGrammar)
{
    // Close neighbours of valid addresses, each with one thing wrong. The number 01 has a leading
    // zero, %2E%2E is an escaped parent directory, and the search has an empty query.
    for (std::string_view text :
         {"github:o", "github:o/r/pull", "github:o/r/issues/01", "github:o/r/pulls/1/files",
          "github:o/r/blob/%2E%2E/x", "github:o/r?after=a",
          "github:search?q=", "gitlab:g/p/-/releases?page=2", "gitlab:g/p/-/pulls"})
        EXPECT_FALSE(parse_forge_ref(text)) << text;
    // A git address needs exactly one path and nothing after the repository name, and x.org is
    // refused although the rest of its address has the accepted form.
    for (std::string_view text : {"git:github.com/o/r", "git:github.com/o/r/s?path=a",
                                  "git:github.com/o/r?path=a&path=b", "git:x.org/o/r?path=a"})
        EXPECT_FALSE(parse_git_ref(text)) << text;
    // Keys have a fixed length, 22 characters for the folder and 43 for the file in the first
    // table, so "short" is refused. After a folder key, /file/ and an id may follow, but not /x.
    for (std::string_view text :
         {"mega:file/abcdef!short", "mega:folder/abcdef!0123456789012345678901?download",
          "mega:folder/abcdef!0123456789012345678901/x"})
        EXPECT_FALSE(is_mega_ref(text)) << text;
    // Port 0 and article 0 are refused, as are a space in the name and a stray bracket within a
    // message id.
    for (std::string_view text : {"news:", "nntp:a.b", "news://h:0/a", "news:a/0", "news:a b", "news:<a>@b>"})
        EXPECT_FALSE(parse_nntp_url(text)) << text;
}

TEST(Addresses, LeadToFilesAndFeeds)
{
    // The .git ending is dropped and the ref goes before the path, whose %20 stays escaped.
    EXPECT_EQ(web_url_for("git:github.com/o/r.git?path=a%20b&ref=v1"),
              "https://raw.githubusercontent.com/o/r/v1/a%20b");
    EXPECT_EQ(mega_ref_from_web_url("http://mega.co.nz/#F!abcdef!0123456789012345678901"),
              "mega:folder/abcdef!0123456789012345678901");
    // The ending .json is added to the path, ahead of the query, and the fragment is dropped. For
    // the feed below, an existing .json is replaced by .rss, not extended.
    EXPECT_EQ(reddit_json_url("old.reddit.com/r/x?sort=new#f"),
              "https://www.reddit.com/r/x/.json?sort=new&raw_json=1");
    EXPECT_EQ(reddit_rss_url("https://reddit.com/r/x.json?a=1#b"), "https://www.reddit.com/r/x.rss?a=1");
    EXPECT_EQ(wayback_ref_from_snapshot_url("https://web.archive.org/web/2020id_/http://x.org/")->url,
              "http://x.org/");
    EXPECT_EQ(web_url_for(wayback_lookup_ref("https://x.org/")),
              "https://web.archive.org/web/*/https://x.org/");
    EXPECT_TRUE(is_remote_epub_url("https://www.gutenberg.org/ebooks/84"));
    EXPECT_FALSE(is_remote_epub_url("https://standardebooks.org/ebooks/a/b"));
    // Four separate signs of a feed: the scheme, a last segment named feed, the ending .xml, and a
    // format in the query. Upper and lower case count the same in the first two.
    for (std::string_view feed :
         {"FEED:x.org", "https://x.org/Feed/", "http://x.org/a.xml", "https://x.org?format=atom"})
        EXPECT_TRUE(is_feed_url(feed)) << feed;
    // A bare file name is no feed address, feeds is not feed, and a sitemap stays a page even with
    // feed=rss in its query.
    for (std::string_view page : {"a.rss", "https://x.org/feeds/", "https://x.org/sitemap.xml?feed=rss"})
        EXPECT_FALSE(is_feed_url(page)) << page;
}

TEST(SmallNet, ResolvesLinks)
{
    // Those that RFC 3986 has are its examples, on its base.
    const Mapping cases[] = {
        {"g", "gemini://a/b/c/g"},
        {"./g/.", "gemini://a/b/c/g/"},
        {"../../../g", "gemini://a/g"},
        {"..", "gemini://a/b/"},
        {"//g", "gemini://g"},
        {"?y", "gemini://a/b/c/d;p?y"},
        {"#s", "gemini://a/b/c/d;p?q#s"},
        {"g?y/../x", "gemini://a/b/c/g?y/../x"},
        {"/go?u=https://x", "gemini://a/go?u=https://x"},
        {"mailto:a@b", "mailto:a@b"},
    };
    // The base has an upper-case scheme and an explicit port 1965, yet the results show gemini in
    // lower case and no port. Steps above the root are discarded: from /b/c/ the link ../../../g
    // ends at /g.
    for (const auto& [link, target] : cases)
        EXPECT_EQ(resolve_gemini_url("GEMINI://a:1965/b/c/d;p?q", link), target);
    // Nex keeps the port and leaves the two dots in the path, unlike Gemini above.
    EXPECT_EQ(resolve_nex_url("nex://[::1]:7", "../a"), "nex://[::1]:7/../a");
    EXPECT_EQ(resolve_spartan_url("spartan://", "a"), "");
    // On a search item a link that starts with ? replaces the earlier search, so the escaped tab
    // and "old" disappear. On the text item below, the question mark is part of the name and is
    // escaped as %3F.
    EXPECT_EQ(resolve_gopher_url("gopher://h:70/7/s/find%09old", "?a b"), "gopher://h/7/s/find?a%20b");
    EXPECT_EQ(resolve_gopher_url("gopher://h/0/dir/a.txt", "b?.txt"), "gopher://h/0/dir/b%3F.txt");
    EXPECT_EQ(parse_finger_url("finger://h:79/ada/x")->url, "finger://ada@h");
    EXPECT_EQ(parse_spartan_url("spartan://h/a?b%20c#d")->decoded_query, "b c");
}

TEST(NostrRef, ReadsTheIdentifiersOfItsStandard)
{
    // Both constants are the same key, in hexadecimal and in bech32, so encoding and decoding are
    // checked against each other. The npub prefix marks a public key, which is why it is refused
    // as an event id.
    constexpr std::string_view kKey = "3bf0c63fcb93463407af97a5e5ee64fa883d107ef9e558472c4eb9aaaefa459d";
    constexpr std::string_view kNpub = "npub180cvv07tjdrrgpa0j7j7tmnyl2yr6yr7l8j4s3evf6u64th6gkwsyjh6w6";
    EXPECT_EQ(nostr_bech32("npub", kKey), kNpub);
    EXPECT_EQ(nostr_decode_pubkey(kNpub), kKey);
    EXPECT_FALSE(nostr_decode_event_id(kNpub));

    std::vector<std::string> relays;
    EXPECT_EQ(nostr_decode_pubkey("nostr:"
                                  "nprofile1qqsrhuxx8l9ex335q7he0f09aej04zpazpl0ne2cgukyawd24mayt8gpp4mhxue69"
                                  "uhhytnc9e3k7mgpz4mhxue69uhkg6nzv9ejuumpv34kytnrdaksjlyr9p",
                                  &relays),
              kKey);
    // An nprofile carries relay addresses beside the key, and they come back through the optional
    // second argument.
    EXPECT_EQ(relays.size(), 2u);

    EXPECT_TRUE(is_nostr_ref(kNpub));
    // This text is too short to hold an event id, so a true result speaks for the form of the
    // reference and does not promise that it can be decoded. Without the scheme, a file name such
    // as note1.md must not match.
    EXPECT_TRUE(is_nostr_ref("nostr:note1x"));
    EXPECT_FALSE(is_nostr_ref("note1.md"));
}

}  // namespace
}  // namespace quorvel
