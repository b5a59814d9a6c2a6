/*
 * Pins down how addresses of Gemini, Spartan, Nex, Finger and Gopher are parsed, written back in a
 * normal form and used as the base for links. Most tests are tables of input and expected result,
 * with the input as failure text, so a new case is one more row. The schemes differ on purpose in
 * how they treat queries, dot segments and an empty path, so a change to shared code has to be
 * checked against each of them.
 */
#include <gtest/gtest.h>

#include "services/service_fixture.h"
#include "services/smallnet/gopher_address.h"
#include "services/smallnet/smallnet_address.h"

namespace quorvel {
namespace {

using namespace test;

TEST(SmallnetAddress, AnswersOnlyToItsOwnSchemeInAnyCase)
{
    EXPECT_TRUE(is_gemini_url("GEMINI://h"));
    EXPECT_TRUE(is_nex_url("Nex://h"));
    EXPECT_TRUE(is_gemini_url("gemini://"));
    EXPECT_FALSE(is_gemini_url("gemini:/h"));
    EXPECT_FALSE(is_spartan_url("gemini://h"));
    EXPECT_TRUE(is_finger_url("finger://h"));
    EXPECT_TRUE(is_gopher_url("gopher://h"));
    // A host is required: a fragment or path directly after the slashes leaves it empty, and
    // brackets must be closed and hold something.
    for (std::string_view text : {"gemini://", "gemini://#x", "gemini:///p", "gemini://[::1", "gemini://[]"})
        EXPECT_FALSE(parse_gemini_url(text)) << text;
    EXPECT_FALSE(parse_nex_url("nex://"));
}

TEST(SmallnetAddress, ReadsHostAndPortOfAGeminiAddress)
{
    struct Case {
        std::string_view address;
        std::string_view host;
        int port;
        std::string_view url;
    };
    // The default port 1965 is left out of the url, and port 0 stands for the default. A colon
    // without digits after it stays in the host, which is then bracketed in the url: "h:x1"
    // becomes "[h:x1]". After a bracketed host, text that is not a port is ignored. The host keeps
    // its case, the fragment is dropped and an empty path becomes "/".
    const Case cases[] = {
        {"gemini://h:1966", "h", 1966, "gemini://h:1966/"},
        {"GEMINI://h:1965/a", "h", 1965, "gemini://h/a"},
        {"gemini://h:0", "h", 1965, "gemini://h/"},
        {"gemini://h:0070", "h", 70, "gemini://h:70/"},
        {"gemini://h:", "h:", 1965, "gemini://[h:]/"},
        {"gemini://h:x1", "h:x1", 1965, "gemini://[h:x1]/"},
        {"gemini://AbC/q?a=1#frag", "AbC", 1965, "gemini://AbC/q?a=1"},
        {"gemini://[::1]:1966/p", "::1", 1966, "gemini://[::1]:1966/p"},
        {"gemini://[::1]", "::1", 1965, "gemini://[::1]/"},
        {"gemini://[::1]x/p", "::1", 1965, "gemini://[::1]/p"},
        {"gemini://[::1]:x", "::1", 1965, "gemini://[::1]/"},
    };
    // The assertion ends the test before an empty result would be dereferenced below.
    for (const auto& [address, host, port, url] : cases) {
        const auto parsed = parse_gemini_url(address);
        ASSERT_TRUE(parsed) << address;
        EXPECT_EQ(parsed->host, host) << address;
        EXPECT_EQ(parsed->port, port) << address;
        EXPECT_EQ(parsed->url, url) << address;
    }
    // For Gemini the query stays part of the path, unlike for Spartan.
    EXPECT_EQ(parse_gemini_url("gemini://h/q?a=1#x")->path, "/q?a=1");
}

TEST(SmallnetAddress, SplitsTheQueryOfASpartanAddressOnly)
{
    // A lone "?" differs from no query at all. The query is empty in both, so a separate flag
    // records it and lets the url keep its "?".
    const auto bare = parse_spartan_url("spartan://h/p?");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->path, "/p");
    EXPECT_TRUE(bare->query.empty());
    EXPECT_TRUE(bare->empty_query);
    EXPECT_EQ(bare->url, "spartan://h/p?");

    // The query is held both raw and decoded. "%20" becomes a space, but "%zz" is not a valid
    // escape and stays as it is. The url is built from the raw form and omits port 300.
    const auto query = parse_spartan_url("spartan://h:300/p?a%20b%zz");
    EXPECT_EQ(query->query, "a%20b%zz");
    EXPECT_EQ(query->decoded_query, "a b%zz");
    EXPECT_EQ(query->url, "spartan://h/p?a%20b%zz");
    EXPECT_EQ(parse_spartan_url("spartan://h/p")->url, "spartan://h/p");
    EXPECT_FALSE(parse_spartan_url("spartan://h/p")->empty_query);

    // A Nex address without a path keeps it empty; no slash is added as it is for Gemini.
    const auto nex = parse_nex_url("nex://h:1901");
    EXPECT_EQ(nex->path, "");
    EXPECT_EQ(nex->url, "nex://h:1901");
}

TEST(SmallnetAddress, FindsTheUserOfAFingerAddress)
{
    struct Case {
        std::string_view address;
        std::string_view user;
        std::string_view url;
    };
    // The user before "@" wins over the path; without one, the first path segment is the user, so
    // "h/user/x" gives "user@h". The url always uses the form with "@", and port 79 is left out.
    const Case cases[] = {
        {"finger://user@h", "user", "finger://user@h"},
        {"finger://h/user/x", "user", "finger://user@h"},
        {"finger://user@h/other", "user", "finger://user@h"},
        {"finger://@h", "", "finger://h"},
        {"finger://h:79", "", "finger://h"},
        {"finger://h:7979/", "", "finger://h:7979"},
    };
    for (const auto& [address, user, url] : cases) {
        const auto parsed = parse_finger_url(address);
        ASSERT_TRUE(parsed) << address;
        EXPECT_EQ(parsed->user, user) << address;
        EXPECT_EQ(parsed->url, url) << address;
    }
    EXPECT_FALSE(parse_finger_url("finger://user@"));
    // The brackets stay in a Finger host, whereas the Gemini parser takes them off.
    EXPECT_EQ(parse_finger_url("finger://[::1]:79")->host, "[::1]");
}

TEST(SmallnetAddress, ResolvesGeminiLinksAgainstThePage)
{
    // The base has a query so that the cases show when it survives: it does for an empty link and
    // a bare fragment, and is replaced or dropped otherwise.
    const std::string_view base = "gemini://h/a/b.gmi?x=1";
    const Mapping cases[] = {
        {"c.gmi", "gemini://h/a/c.gmi"},
        {"../c.gmi", "gemini://h/c.gmi"},
        {"./c.gmi", "gemini://h/a/c.gmi"},
        {"/x/../y", "gemini://h/x/../y"},
        {"c.gmi#s", "gemini://h/a/c.gmi#s"},
        {"?q", "gemini://h/a/b.gmi?q"},
        {"#s", "gemini://h/a/b.gmi?x=1#s"},
        {"g?y/../x", "gemini://h/a/g?y/../x"},
        {"g#s/../x", "gemini://h/a/g#s/../x"},
        {"//other:1966/p", "gemini://other:1966/p"},
        {"/go?u=https://x", "gemini://h/go?u=https://x"},
        {"go?u=https://x", "gemini://h/a/go?u=https://x"},
        {"https://x/y", "https://x/y"},
        {"GEMINI://x/y", "GEMINI://x/y"},
        {"mailto:a@b.org", "mailto:a@b.org"},
        {"", base},
    };
    for (const auto& [link, target] : cases)
        EXPECT_EQ(resolve_gemini_url(base, link), target) << link;
    // The slash in the query of the base is no folder boundary. Cutting at the last slash of the
    // whole address would give a wrong folder.
    EXPECT_EQ(resolve_gemini_url("gemini://h/a/b?x/y", "c"), "gemini://h/a/c");
    // The paths join to "/a/b/../../c", which reduces to "/c"; brackets and port of the base are
    // kept.
    EXPECT_EQ(resolve_gemini_url("gemini://[::1]:7/a/", "b/../../c"), "gemini://[::1]:7/c");
    // A base that cannot be parsed gives an empty result.
    EXPECT_EQ(resolve_gemini_url("gemini:///x", "c"), "");
}

// The examples of reference resolution in RFC 3986, section 5.4, with the values that an independent
// resolver gives. A link that begins with "/" keeps its dot segments, so those are left out.
TEST(SmallnetAddress, ResolvesRelativeLinksAsTheStandardDoes)
{
    // The last segment "d;p" is replaced, so links start from "/b/c/". For "../../g" that gives
    // "/b/c/../../g" and then "/g"; further ".." stop at the root. A ";" is an ordinary character
    // of its segment, which is why "g;x=1/../y" loses "g;x=1" as a whole.
    const std::string_view base = "gemini://a/b/c/d;p?q";
    const Mapping cases[] = {
        {"g", "gemini://a/b/c/g"},
        {"./g", "gemini://a/b/c/g"},
        {"g/", "gemini://a/b/c/g/"},
        {"//g", "gemini://g"},
        {"?y", "gemini://a/b/c/d;p?y"},
        {"g?y", "gemini://a/b/c/g?y"},
        {"#s", "gemini://a/b/c/d;p?q#s"},
        {"g#s", "gemini://a/b/c/g#s"},
        {"g?y#s", "gemini://a/b/c/g?y#s"},
        {";x", "gemini://a/b/c/;x"},
        {"g;x?y#s", "gemini://a/b/c/g;x?y#s"},
        {"", "gemini://a/b/c/d;p?q"},
        {".", "gemini://a/b/c/"},
        {"./", "gemini://a/b/c/"},
        {"..", "gemini://a/b/"},
        {"../g", "gemini://a/b/g"},
        {"../..", "gemini://a/"},
        {"../../g", "gemini://a/g"},
        {"../../../../g", "gemini://a/g"},
        {"g.", "gemini://a/b/c/g."},
        {".g", "gemini://a/b/c/.g"},
        {"..g", "gemini://a/b/c/..g"},
        {"./../g", "gemini://a/b/g"},
        {"./g/.", "gemini://a/b/c/g/"},
        {"g/../h", "gemini://a/b/c/h"},
        {"g;x=1/./y", "gemini://a/b/c/g;x=1/y"},
        {"g;x=1/../y", "gemini://a/b/c/y"},
        {"g?y/./x", "gemini://a/b/c/g?y/./x"},
        {"g?y/../x", "gemini://a/b/c/g?y/../x"},
        {"g#s/../x", "gemini://a/b/c/g#s/../x"},
    };
    for (const auto& [link, target] : cases)
        EXPECT_EQ(resolve_gemini_url(base, link), target) << link;
}

TEST(SmallnetAddress, KeepsDotSegmentsOfSpartanAndNexLinks)
{
    // Here the link is simply appended to the folder of the base, and ".." is left in the address.
    EXPECT_EQ(resolve_spartan_url("spartan://h/a/b", "../c"), "spartan://h/a/../c");
    EXPECT_EQ(resolve_nex_url("nex://h/a/b", "../c"), "nex://h/a/../c");
    // A base without a path has no folder to append to, so a slash is put in between.
    EXPECT_EQ(resolve_nex_url("nex://h", "c"), "nex://h/c");
    EXPECT_EQ(resolve_nex_url("nex://h:1900/d/", ""), "nex://h:1900/d/");
    // A link with "//" takes just the scheme from the base, so port 301 is not carried over to the
    // other host.
    EXPECT_EQ(resolve_spartan_url("spartan://h:301/a/b?q", "//o/p"), "spartan://o/p");
    EXPECT_EQ(resolve_nex_url("nex:///d", "c"), "");
}

TEST(SmallnetAddress, RemovesDotSegments)
{
    // A final "." or ".." leaves a trailing slash, because the result is a folder. An empty
    // segment is kept: in "/a//b/../c" the ".." removes "b" and the double slash remains.
    const Mapping cases[] = {
        {"/a/b/../c", "/a/c"}, {"/a/./b", "/a/b"},      {"/../c", "/c"}, {"/a/b/..", "/a/"},
        {"/a/b/.", "/a/b/"},   {"/a//b/../c", "/a//c"}, {"/", "/"},      {"/a/../../..", "/"},
    };
    for (const auto& [path, removed] : cases)
        EXPECT_EQ(remove_dot_segments(path), removed) << path;
}

TEST(GopherAddress, ReadsTypeSelectorAndSearch)
{
    struct Case {
        std::string_view address;
        char type;
        std::string_view selector;
        std::string_view search;
        std::string_view url;
    };
    // The first character of the path is the type, '1' if absent, and the rest is the selector. A
    // "?" starts a search only for type 7; in "/0/a?b" it belongs to the selector and is written
    // "%3F". An encoded tab also ends the selector: for type 7 the next field is the search and a
    // further "+" is dropped, for others the field is ignored. After a "?", a tab stays in the
    // search.
    const Case cases[] = {
        {"gopher://h", '1', "", "", "gopher://h/1"},
        {"gopher://h/", '1', "", "", "gopher://h/1"},
        {"gopher://h:70/1", '1', "", "", "gopher://h/1"},
        {"gopher://h:7070/0/about.txt", '0', "/about.txt", "", "gopher://h:7070/0/about.txt"},
        {"gopher://h/7/find?cats", '7', "/find", "cats", "gopher://h/7/find?cats"},
        {"gopher://h/0/a?b", '0', "/a?b", "", "gopher://h/0/a%3Fb"},
        {"gopher://h?x", '1', "", "", "gopher://h/1"},
        {"gopher://h/7/find%09cats", '7', "/find", "cats", "gopher://h/7/find?cats"},
        {"gopher://h/7/find%09cats%09+", '7', "/find", "cats", "gopher://h/7/find?cats"},
        {"gopher://h/1/a%09b", '1', "/a", "", "gopher://h/1/a"},
        {"gopher://h/7/find?x%09y", '7', "/find", "x\ty", "gopher://h/7/find?x%09y"},
        {"gopher://[::1]:70/0/a%20(b)#c", '0', "/a (b)", "", "gopher://[::1]/0/a%20%28b%29"},
    };
    for (const auto& [address, type, selector, search, url] : cases) {
        const auto parsed = parse_gopher_url(address);
        ASSERT_TRUE(parsed) << address;
        EXPECT_EQ(parsed->type, type) << address;
        EXPECT_EQ(parsed->selector, selector) << address;
        EXPECT_EQ(parsed->search, search) << address;
        EXPECT_EQ(parsed->url, url) << address;
    }
    for (std::string_view text : {"gopher://", "gopher://#x", "gopher:///1", "gopher://[::1"})
        EXPECT_FALSE(parse_gopher_url(text)) << text;
    // A "#" in the selector has to be escaped, or it would be read back as the start of a
    // fragment.
    EXPECT_EQ(gopher_url_string({.host = "h", .type = '0', .selector = "/a#b"}), "gopher://h/0/a%23b");
}

TEST(GopherAddress, ResolvesLinksAgainstTheMenu)
{
    const std::string_view base = "gopher://h/1/dir/page";
    // The type counts as the first folder of the path, so "other" keeps type 1 while "/0/x"
    // replaces it. Fragments are dropped. A "?" becomes part of the selector, since the base is a
    // menu and not a search.
    const Mapping cases[] = {
        {"other", "gopher://h/1/dir/other"},
        {"/0/x", "gopher://h/0/x"},
        {"a%20b", "gopher://h/1/dir/a%20b"},
        {"x#y", "gopher://h/1/dir/x"},
        {"?q", "gopher://h/1/dir/page%3Fq"},
        {"mailto:a@b.org", "mailto:a@b.org"},
        {"https://x/", "https://x/"},
        {"/go?u=https://x", "gopher://h/go%3Fu=https://x"},
        {"", base},
    };
    for (const auto& [link, target] : cases)
        EXPECT_EQ(resolve_gopher_url(base, link), target) << link;
    // With a base of type 7 the same link replaces the old search and keeps selector and port.
    EXPECT_EQ(resolve_gopher_url("gopher://h:71/7/find?old", "?q"), "gopher://h:71/7/find?q");
    EXPECT_EQ(resolve_gopher_url("gopher:///1", "x"), "");
}

}  // namespace
}  // namespace quorvel
