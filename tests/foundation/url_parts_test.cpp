/*
 * Checks the splitting of URLs into views of their seven parts, and the helpers that work on
 * single parts. The parts keep their spelling: nothing is decoded or folded to lower case until a
 * helper such as the query lookup does so. Expected fields are written as one list per URL, in the
 * order in which they stand in the URL.
 */
#include <optional>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/url_parts.h"

namespace quorvel {
namespace {

using Texts = std::vector<std::string_view>;

Texts fields_of(const UrlParts& parts)
{
    // The order must match the field lists in the tables below.
    return {parts.scheme, parts.user_info, parts.host, parts.port, parts.path, parts.query, parts.fragment};
}

TEST(UrlParts, SplitsAtTheDelimitersThatCount)
{
    // The host part ends at the first "/", "?" or "#", so an "@" or ":" after that is plain text,
    // and a "?" in the fragment starts no query.
    const struct {
        std::string_view url;
        Texts fields;
    } cases[] = {
        {"HTTPS://me:pw@Host:8/a/b?x=1#top", {"HTTPS", "me:pw", "Host", "8", "/a/b", "x=1", "top"}},
        {"gemini://[::1]:1965", {"gemini", "", "[::1]", "1965", "", "", ""}},
        {"http://h?to=a@b:1/c", {"http", "", "h", "", "", "to=a@b:1/c", ""}},
        {"http://h#f?g/i", {"http", "", "h", "", "", "", "f?g/i"}},
        {"file:///etc", {"file", "", "", "", "/etc", "", ""}},
    };
    for (const auto& [url, fields] : cases)
        EXPECT_EQ(fields_of(url_parts(url).value()), fields) << url;
    EXPECT_EQ(fields_of(schemeless_url_parts("/a?u=http://b")),
              (Texts{"", "", "", "", "/a", "u=http://b", ""}));
}

TEST(UrlParts, NeedsASchemeAtTheStart)
{
    // "://" must directly follow a scheme that starts with a letter; one found later in the text
    // does not count.
    for (std::string_view text : {"", "://h", "mailto:a@b", "/go?u=http://h", "feed:http://h", "1a://h"})
        EXPECT_FALSE(url_parts(text)) << text;
}

TEST(UrlParts, PathSegmentsEndWithThePath)
{
    EXPECT_EQ(path_segments("/a//b%2Fc/?d/e"), (Texts{"a", "b%2Fc"}));
    EXPECT_EQ(path_segments("/#a/b"), Texts{});
}

TEST(UrlParts, QueryValueDecodesTheFirstFieldOfThatName)
{
    // "xq" must not match a search for "q", nor one for "x". Only the first "=" divides a field,
    // so the value keeps its last one, and "%2B" stays a plus however a bare "+" is read. A field
    // without "=" has an empty value, unlike a missing one.
    constexpr std::string_view query = "xq=no&&q=a+b%2B%26=&q=second&flag";
    EXPECT_EQ(query_value(query, "q"), "a b+&=");
    EXPECT_EQ(query_value(query, "q", PlusSign::Literal), "a+b+&=");
    EXPECT_EQ(query_value(query, "flag"), "");
    EXPECT_EQ(query_value(query, "x"), std::nullopt);
}

TEST(UrlParts, HostsAreComparedByWholeLabels)
{
    for (std::string_view host : {"example.org", "Old.EXAMPLE.org"})
        EXPECT_TRUE(host_in_domain(host, "example.org")) << host;
    for (std::string_view host : {"badexample.org", "example.org.evil.test", "org", ""})
        EXPECT_FALSE(host_in_domain(host, "example.org")) << host;
    // An empty domain contains no host, even one whose final dot would match a bare "." as a
    // suffix.
    EXPECT_FALSE(host_in_domain("example.org.", ""));
    EXPECT_EQ(without_www("WWW.www.a"), "www.a");
    EXPECT_EQ(without_www("www2.a"), "www2.a");
}

}  // namespace
}  // namespace quorvel
