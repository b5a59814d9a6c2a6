/*
 * Checks how an OpenSearch description becomes a search engine entry: which URL template is taken,
 * how its placeholders are filled, and where name, badge, id and sites come from. description()
 * wraps child elements in a valid root, so each case states only what differs.
 * template_or_reason() folds success and failure into one string, which lets accepted and refused
 * templates be compared alike. The last test sends an engine through the engine file's text form
 * and back.
 */
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "services/search/opensearch.h"
#include "services/search/user_engine_file.h"

namespace quorvel {
namespace {

std::string description(std::string_view body)
{
    return "<?xml version=\"1.0\"?>\n<OpenSearchDescription "
           "xmlns=\"http://a9.com/-/spec/opensearch/1.1/\">\n" +
           std::string{body} + "\n</OpenSearchDescription>\n";
}

/// The template that the description gives, or the reason it gives none.
std::string template_or_reason(std::string_view body)
{
    std::string error;
    // The error is read only when no engine comes back, so one comparison covers both outcomes.
    const auto engine = parse_opensearch(description(body), "https://example.org/", &error);
    return engine ? engine->url : error;
}

TEST(OpenSearch, ChoosesTheFirstGetTemplateForPagesOverFeeds)
{
    struct Case {
        std::string_view body;
        std::string_view expected;
    };
    // A missing method counts as GET, and a page type beats a feed even when the feed comes first.
    // A type with a charset or no type at all loses to a feed. Param elements are added to the
    // query unless their name is empty. The search terms become %s, the count 20, a required start
    // page 1 and the language *, while other optional placeholders become empty. Only the scheme
    // is lowercased, not the host.
    const Case cases[] = {
        {R"(<Url type="text/html" method="post" template="https://a.test/p?q={searchTerms}"/>
            <Url type="text/html" method="GET" template="https://a.test/g?q={searchTerms}"/>)",
         "https://a.test/g?q=%s"},
        {R"(<Url type="application/rss+xml" template="https://a.test/rss?q={searchTerms}"/>
            <Url type="text/html" template="https://a.test/one?q={searchTerms}"/>
            <Url type="application/xhtml+xml" template="https://a.test/two?q={searchTerms}"/>)",
         "https://a.test/one?q=%s"},
        {R"(<Url type="text/html; charset=UTF-8" template="https://a.test/c?q={searchTerms}"/>
            <Url template="https://a.test/untyped?q={searchTerms}"/>
            <Url type="application/atom+xml" template="https://a.test/atom?q={searchTerms}"/>)",
         "https://a.test/atom?q=%s"},
        {R"(<Url type="text/html" template="https://a.test/s">
              <Param name="q" value="{searchTerms}"/><Param name="" value="x"/><Param name="n" value="{count}"/>
            </Url>)",
         "https://a.test/s?q=%s&n=20"},
        {R"(<Url type="text/html" template="https://a.test/s?x=1&amp;p={startPage?}&amp;o={os:startPage}&amp;l={language}&amp;q={os:searchTerms?}"/>)",
         "https://a.test/s?x=1&p=&o=1&l=*&q=%s"},
        {R"(<Url type="text/html" template="https://a.test/s?q={searchTerms}&amp;e={inputEncoding}&amp;z={unknown?}"/>)",
         "https://a.test/s?q=%s&e=UTF-8&z="},
        {R"(<Url type="text/html" template="HTTPS://A.test/s?q={searchTerms}"/>)", "https://A.test/s?q=%s"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(template_or_reason(c.body), c.expected) << c.body;
}

TEST(OpenSearch, RefusesTemplatesItCannotFill)
{
    // The search terms must occur exactly once, since the result has a single %s to fill. An
    // empty, unclosed or unknown placeholder refuses the template unless a question mark makes it
    // optional; an ftp address and an element called Urls do not count either.
    for (std::string_view body : {
             R"(<Url type="text/html" template="https://a.test/s?q=fixed"/>)",
             R"(<Url type="text/html" template="https://a.test/s?q={searchTerms}&amp;r={searchTerms}"/>)",
             R"(<Url type="text/html" template="https://a.test/s?q={searchTerms}&amp;e={}"/>)",
             R"(<Url type="text/html" template="https://a.test/s?q={searchTerms"/>)",
             R"(<Url type="text/html" template="https://a.test/s?q={searchTerms}&amp;z={unknown}"/>)",
             R"(<Url type="text/html" template="ftp://a.test/s?q={searchTerms}"/>)",
             R"(<Urls type="text/html" template="https://a.test/s?q={searchTerms}"/>)",
             "<ShortName>Nothing</ShortName>",
         })
        EXPECT_EQ(template_or_reason(body), "no GET search template for web pages") << body;

    std::string error;
    // A wrong root element has its own reason, so a web page can be told from a description
    // without a usable template.
    EXPECT_FALSE(parse_opensearch("<html><body>a page</body></html>", "", &error));
    EXPECT_EQ(error, "not an OpenSearch description");
    // Empty input is refused too, and the caller may pass null when it does not want the reason.
    EXPECT_FALSE(parse_opensearch("", "", nullptr));
}

TEST(OpenSearch, NamesTheEngineAfterTheDescriptionOrItsHost)
{
    struct Case {
        std::string body;
        std::string_view source;
        std::string name;
        std::string_view badge;
        std::string_view id;
        std::vector<std::string> sites;
    };
    // These 58 bytes leave room for one two-byte letter within the limit of 60.
    const std::string cut = std::string(58, 'x');
    // The name falls back from the short name to the long one and then to the host, with entities
    // decoded and outer spaces removed. The badge is the first letter in upper case, or "?" when
    // the name has none. The host of the source comes first in the sites and gives the id; the
    // template's host follows, and is listed once when both are the same.
    const Case cases[] = {
        {R"(<ShortName lang="en">  Recipes &amp; more </ShortName>)",
         "https://www.search.cooking.test/",
         "Recipes & more",
         "R",
         "cooking-test",
         {"search.cooking.test", "a.test"}},
        {"<ShortName\n>Hidden</ShortName><LongName>The long name</LongName>",
         "",
         "The long name",
         "T",
         "a-test",
         {"a.test"}},
        {"", "https://a.test/x", "a.test", "A", "a-test", {"a.test"}},
        {"<ShortName>— —</ShortName>", "", "— —", "?", "a-test", {"a.test"}},
        // Cut at 60 bytes, which would fall inside the last character.
        {"<ShortName>" + cut + "éé</ShortName>", "", cut + "é", "X", "a-test", {"a.test"}},
    };
    for (const Case& c : cases) {
        const std::string text =
            description(c.body + R"(<Url type="text/html" template="https://www.a.test/?q={searchTerms}"/>)");
        const auto engine = parse_opensearch(text, c.source);
        // The checks below dereference the engine, so a failed parse has to end the test here.
        ASSERT_TRUE(engine) << c.body;
        EXPECT_EQ(engine->name, c.name);
        EXPECT_EQ(engine->badge, c.badge);
        EXPECT_EQ(engine->id, c.id);
        EXPECT_EQ(engine->sites, c.sites);
        // These three do not depend on the description: a new engine is enabled and has no
        // keyword.
        EXPECT_EQ(engine->kind, "page");
        EXPECT_TRUE(engine->enabled);
        EXPECT_EQ(engine->keyword, "");
    }
}

TEST(OpenSearch, TurnsHostsIntoEngineIds)
{
    struct Case {
        std::string_view host;
        std::string_view id;
    };
    for (const Case c : std::initializer_list<Case>{{"www.search.Example.COM", "example-com"},
                                                    {"m.wiki.test", "wiki-test"},
                                                    {"search.www.a.test", "www-a-test"},
                                                    {"www.search.m.", "site"},
                                                    {"", "site"},
                                                    {"-a--b_.c-", "a-b-c"}})
        EXPECT_EQ(engine_id_for_host(c.host), c.id) << c.host;
}

TEST(OpenSearch, GivesAnEngineThatTheEngineFileTakesBack)
{
    // Quotes and non-ASCII letters in the name are what the written form could damage, so the name
    // has both.
    const auto engine = parse_opensearch(
        description(
            R"(<ShortName>Ünïcode "quoted"</ShortName><Url type="text/html" template="HTTP://a.test/?q={searchTerms}"/>)"),
        "https://a.test/");
    ASSERT_TRUE(engine);
    const auto read_back = parse_engines(engine_sexp(*engine));
    // The size is asserted first because front() on an empty list is undefined.
    ASSERT_EQ(read_back.size(), 1u);
    // Comparing the whole engine shows that no field it compares is lost in writing or changed in
    // reading.
    EXPECT_EQ(read_back.front(), *engine);
}

}  // namespace
}  // namespace quorvel
