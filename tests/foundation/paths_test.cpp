/*
 * Pins how text is sorted into local paths, web addresses, picture addresses and file addresses,
 * judged by spelling alone. The tables set accepted forms beside near misses, since a wrong answer
 * would open a file as an address or the reverse. File addresses are also converted both ways, and
 * there an empty string means refusal.
 */
#include <utility>

#include <gtest/gtest.h>

#include "foundation/paths.h"

namespace quorvel {
namespace {

TEST(Paths, KnowsFormatsBySuffixInAnyCase)
{
    // The suffix needs its dot and must stand at the very end, so a bare "html" does not count.
    EXPECT_TRUE(is_raster_image_path("PHOTO.JPG"));
    EXPECT_FALSE(is_raster_image_path("photo.webp"));
    EXPECT_TRUE(path_uses_html("Index.HTM"));
    EXPECT_TRUE(path_uses_html("page.xhtml"));
    EXPECT_FALSE(path_uses_html("page.html.bak"));
    EXPECT_FALSE(path_uses_html("html"));
}

TEST(Paths, WebAddressesNeedTheWholePrefix)
{
    for (std::string_view address : {"https://", "HtTp://h"})
        EXPECT_TRUE(is_web_url(address)) << address;
    for (std::string_view address : {"", "https:", "http:/h", "gemini://h"})
        EXPECT_FALSE(is_web_url(address)) << address;
}

TEST(Paths, FetchesPicturesOfTheSchemesThatServeThemInAnyCase)
{
    for (std::string_view address : {"https://h/a.png", "HTTP://h", "gemini://h/a.png", "Spartan://h/",
                                     "gopher://h/I/a.gif", "nex://h/a"})
        EXPECT_TRUE(has_image_fetch_scheme(address)) << address;
    // The scheme must stand at the start and match as a whole: "spartans" is not "spartan", and an
    // https address further inside a path does not count.
    for (std::string_view address : {"", "https:/h/a.png", "missing/0.png", "ftp://h/a.png",
                                     "a/https://h/a.png", "spartans://h/", "/https://h", "file:///a.png"})
        EXPECT_FALSE(has_image_fetch_scheme(address)) << address;
}

TEST(Paths, RecognisesImageAddresses)
{
    // Query and fragment are set aside before the suffix is read. The CDN addresses have no suffix
    // and are known by their path: a feed picture, a "did:" name and one last part. The slash in
    // "?a/b" belongs to the query and adds no part.
    for (std::string_view address : {
             "gemini://h/a.PNG?x=1",
             "NEX://h/a.jxl#top",
             "C:/pics/a.png",
             "dir/a:b.gif",
             "gemini://h/pic@JPEG",
             "https://cdn.bsky.app/img/feed_fullsize/plain/did:plc:x/cid",
             "https://CDN.bsky.app/img/feed_thumbnail/plain/did:plc:x/cid?a/b",
         })
        EXPECT_TRUE(is_image_url(address)) << address;
    // A picture name in the query does not count, nor does "@jpeg" before a further slash. The CDN
    // cases fail on another picture kind, an empty last part, one part too many, and a name
    // without "did:".
    for (std::string_view address : {
             "",
             "png",
             "ftp://h/a.png",
             "data:a.png",
             "C:\\pics\\a.png",
             "https://h/page?file=a.png",
             "gemini://h/x@jpeg/y",
             "https://cdn.bsky.app/img/avatar/plain/did:plc:x/cid",
             "https://cdn.bsky.app/img/feed_fullsize/plain/did:plc:x/",
             "https://cdn.bsky.app/img/feed_fullsize/plain/did:plc:x/a/b",
             "https://cdn.bsky.app/img/feed_fullsize/plain/x/cid",
         })
        EXPECT_FALSE(is_image_url(address)) << address;
}

TEST(Paths, TellsTypedPathsFromAddresses)
{
    // Text counts as a path when what precedes the colon cannot be a scheme: a single drive
    // letter, a leading digit, a blank or a slash.
    for (std::string_view text : {"C:\\x", "notes.txt", "./a:b", "~/x", "4chan:g", "my notes:1"})
        EXPECT_TRUE(looks_like_local_path(text)) << text;
    for (std::string_view text : {"", "about:blank", "hn:", "git+ssh://h"})
        EXPECT_FALSE(looks_like_local_path(text)) << text;
}

TEST(Paths, FileAddressesRoundTrip)
{
    // Blanks, "%", "?" and "#" are escaped, while "é" and brackets stay as they are. A drive
    // letter gains a slash in front, which the way back removes again.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"/tmp/x", "file:///tmp/x"},
        {"/é (1)/100%?", "file:///é%20(1)/100%25%3F"},
        {"C:/My Docs/a#1.txt", "file:///C:/My%20Docs/a%231.txt"},
    };
    for (const auto& [path, address] : cases) {
        EXPECT_EQ(file_url(path), address);
        EXPECT_EQ(file_url_path(address), path);
    }
    EXPECT_EQ(file_url(""), "file:///");
    EXPECT_EQ(file_url("\\a\\b"), "file:///a/b");
    EXPECT_EQ(file_url_path("file://localhost/tmp/x"), "/tmp/x");
    EXPECT_EQ(file_url_path("file:/tmp/x"), "/tmp/x");
}

// What a name holds of "?" and "#" is escaped, so that bare, they end the path.
TEST(Paths, TheQueryAndFragmentOfAFileAddressAreNoPartOfItsPath)
{
    for (std::string_view address : {"file:///d/a.html?x=1", "file:///d/a.html?x=1#b", "file:///d/a.html#",
                                     "file:///d/a.html#b?c", "file://localhost/d/a.html?"})
        EXPECT_EQ(file_url_path(address), "/d/a.html") << address;
    // The escaped "?" belongs to the name and is decoded after the bare one has ended the path.
    EXPECT_EQ(file_url_path("file:///d/a%3F.html?q#f"), "/d/a?.html");
    EXPECT_EQ(file_url_path("file:///?x"), "/");
}

TEST(Paths, RefusesFileAddressesThatAreRemoteOrMalformed)
{
    // The scheme is matched in lower case here, unlike the web prefixes. A host other than
    // localhost is refused, and "localhost.example" must not pass as localhost by its beginning.
    // Control characters are refused both raw and escaped, as are broken or shortened escapes.
    for (std::string_view address : {"FILE:///a", "file:a", "file://", "file://server/share",
                                     "file://localhost", "file://localhost.example/a", "file:///a%0Ab",
                                     "file:///a%00", "file:///a\tb", "file:///a%zz", "file:///a%2"})
        EXPECT_EQ(file_url_path(address), "") << address;
}

}  // namespace
}  // namespace quorvel
