/*
 * Pins how HTTP addresses, redirect targets and Content-Range headers are read, mostly through
 * tables that pair an input with the exact result or with a refusal. The parts build on one
 * another: an address is taken apart, a redirect location is resolved against a base, and a move
 * from https to http is then rewritten or refused. Refusal shows as an empty optional.
 */
#include <optional>
#include <string_view>
#include <utility>

#include <gtest/gtest.h>

#include "foundation/http_url.h"

namespace quorvel {
namespace {

// The expected fields are the https flag, bare host, authority, port and request target. The
// authority keeps the port as typed while the number is parsed, so "h:0081" goes with 81. A
// fragment is dropped, but an empty query keeps its "?".
TEST(HttpUrl, TakesAnAddressApart)
{
    const std::pair<std::string_view, HttpUrl> cases[] = {
        {"HTTPS://Ex.Org", {true, "Ex.Org", "Ex.Org", 443, "/"}},
        {"http://h?q=a@b", {false, "h", "h", 80, "/?q=a@b"}},
        {"http://h#f", {false, "h", "h", 80, "/"}},
        {"http://h:0081/é?#f", {false, "h", "h:0081", 81, "/é?"}},
        {"https://[::1]:65535/a", {true, "::1", "[::1]:65535", 65535, "/a"}},
    };
    for (const auto& [text, url] : cases)
        EXPECT_EQ(parse_http_url(text), url) << text;
}

TEST(HttpUrl, RefusesWhatIsMalformedOrAmbiguous)
{
    // An "@" is refused in the authority, although the table above accepts one in a query.
    for (std::string_view text :
         {"ftp://h", "http://", "http:///a", "http://:80", "http://h/#a b", "http://h/\t", "http://h/\x7F",
          "http://me@h", "http://@h", "http://a\\b", "http://[]", "http://[::1", "http://[::1]x",
          "http://[a]b]", "http://h:", "http://h:0", "http://h:65536", "http://h:+1", "http://h:1:2"})
        EXPECT_FALSE(parse_http_url(text)) << text;
}

TEST(HttpRedirect, NeverDropsFromHttpsToHttp)
{
    // An http target reached from https is rewritten to https. Port 80 is dropped so that the
    // https default applies, while 08080 is kept as 8080.
    const struct {
        std::string_view from, to;
        std::optional<std::string_view> target;
    } cases[] = {
        {"http://a", "http://b", "http://b"},
        {"http://a", "https://b", "https://b"},
        {"https://a", "HTTPS://b", "HTTPS://b"},
        {"https://a", "http://b:80/p?q#f", "https://b/p?q#f"},
        {"https://a", "HTTP://[::1]:08080?q", "https://[::1]:8080?q"},
        {"https://a", "ftp://b", std::nullopt},
        {"a", "http://b", std::nullopt},
    };
    for (const auto& [from, to, target] : cases) {
        SCOPED_TRACE(to);
        // Starting from true proves that the call also clears the flag when it changes nothing or
        // refuses.
        bool upgraded = true;
        EXPECT_EQ(secure_redirect_target(from, to, &upgraded), target);
        EXPECT_EQ(upgraded, target && target != to);
        EXPECT_EQ(http_redirect_keeps_security(from, to), target == to);
    }
}

TEST(HttpRedirect, ResolvesALocationAgainstItsBase)
{
    // Relative locations replace what follows the last slash of the path: "../d" drops "c", climbs
    // from /a/b/ to /a/ and gives /a/d. Climbing beyond the root stops there.
    constexpr std::string_view base = "https://h:8/a/b/c?q/r#f";
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"d", "https://h:8/a/b/d"},
        {"../d", "https://h:8/a/d"},
        {"../../../d", "https://h:8/d"},
        {".", "https://h:8/a/b/"},
        {"..", "https://h:8/a/"},
        {"../..", "https://h:8/"},
        {"d//e:f/?x/../y", "https://h:8/a/b/d/e:f/?x/../y"},
        {"?x", "https://h:8/a/b/c?x"},
        {"#g", "https://h:8/a/b/c?q/r#g"},
        {"/x/../y", "https://h:8/x/../y"},
        {"//other/p", "https://other/p"},
        {"HTTP://other", "HTTP://other"},
    };
    for (const auto& [location, resolved] : cases)
        EXPECT_EQ(resolve_http_redirect(base, location), resolved) << location;
    for (std::string_view location : {"", "a b", "mailto:a", "http://", "//me@h"})
        EXPECT_FALSE(resolve_http_redirect(base, location)) << location;
    EXPECT_FALSE(resolve_http_redirect("gemini://h/", "https://other/"));
}

TEST(ContentRange, ReadsOnlyConsistentRanges)
{
    EXPECT_EQ(parse_content_range("bytes 0-99/1000"), (ContentRange{0, 99, 1000}));
    EXPECT_EQ(parse_content_range("\tBYTES  5 - 5 / * "), (ContentRange{5, 5, ContentRange::kUnknownTotal}));
    // The last position must lie below the total, so 0-9 needs a total of at least 10. The final
    // total is one more than a signed 64-bit integer holds.
    for (std::string_view text :
         {"bytes=0-1/2", "bytes\t0-1/2", "bytes 0-1", "bytes */9", "bytes 0/1-2", "bytes 2-1/9",
          "bytes 0-9/9", "bytes 0--1/9", "bytes +0-1/9", "bytes 0-1/9223372036854775808"})
        EXPECT_FALSE(parse_content_range(text)) << text;
}

}  // namespace
}  // namespace quorvel
