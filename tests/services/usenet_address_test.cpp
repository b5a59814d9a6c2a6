/*
 * Checks how Usenet addresses are parsed, written back, climbed and turned into a service bar.
 * parse_nntp_url is the entry to all of it: it yields an NntpRef or nothing, and the functions
 * that write addresses, labels and bars take that reference. Most tests are tables of an address
 * and its expected text, with the address printed on failure so the broken row can be found.
 */
#include <gtest/gtest.h>

#include "services/common/hosts.h"
#include "services/service_fixture.h"
#include "services/usenet/nntp_address.h"

namespace quorvel {
namespace {

using namespace test;

// A refused address gives "-", which no written address equals, so a row that stops parsing fails
// its comparison instead of reading an empty optional.
std::string normal_form(std::string_view address)
{
    const auto ref = parse_nntp_url(address);
    return ref ? nntp_url_string(*ref) : "-";
}

// Addresses such as "news:comp.lang.c" name no host, so the expected text is built from the
// configured server name and survives a change of it.
std::string on_default_server(std::string_view scheme, std::string_view rest)
{
    return concat({scheme, "://", hosts::kNewsServer, "/", rest});
}

TEST(UsenetAddress, WritesEveryAddressInOneForm)
{
    // The written scheme follows the resource: "news" for groups, patterns and message ids, "nntp"
    // for a numbered article, "nntps" over TLS. User names are dropped and hosts lowercased. Of
    // several pages the last usable one wins, so 2, 5, x and an empty value give 5; page 0, or a
    // page on an article, disappears. An encoded "?" stays %3F, since a bare one would begin the
    // query. The archive server needs the exact prefix "gmane." or "gwene.", in lower case and
    // with its dot.
    const struct {
        std::string_view address;
        std::string written;
    } cases[] = {
        {"news:comp.lang.c", on_default_server("news", "comp.lang.c")},
        {"NEWS:comp.lang.c", on_default_server("news", "comp.lang.c")},
        {"snews:comp.lang.c", concat({"nntps://", hosts::kNewsServer, "/comp.lang.c"})},
        {"nntp://host/comp.lang.c", "news://host/comp.lang.c"},
        {"news://user@Host:1190/comp.lang.c", "news://host:1190/comp.lang.c"},
        {"news://host:abc/x", "news://host:abc/x"},
        {"news://host:/x", "news://host:/x"},
        {"news:<abc@def>", on_default_server("news", "abc@def")},
        {"news:abc%40def", on_default_server("news", "abc@def")},
        {"news:comp.*", on_default_server("news", "comp.*")},
        {"news:comp.lang.%3F", on_default_server("news", "comp.lang.%3F")},
        {"news:comp.lang.c/12/", on_default_server("nntp", "comp.lang.c/12")},
        {"news:comp.lang.c?page=3", on_default_server("news", "comp.lang.c?page=3")},
        {"news:comp.lang.c?a=1&page=2&page=5&page=x&page=", on_default_server("news", "comp.lang.c?page=5")},
        {"news:comp.lang.c?page=0", on_default_server("news", "comp.lang.c")},
        {"news:comp.lang.c/7?page=4", on_default_server("nntp", "comp.lang.c/7")},
        {"news:comp.lang.c#x", on_default_server("news", "comp.lang.c#x")},
        {"news:gmane.comp.x", concat({"news://", hosts::kNewsArchive, "/gmane.comp.x"})},
        {"news:gwene.a.b", concat({"news://", hosts::kNewsArchive, "/gwene.a.b"})},
        {"news:Gmane.comp.x", on_default_server("news", "Gmane.comp.x")},
        {"news:gmane", on_default_server("news", "gmane")},
        {"news://h/", "news://h/"},
    };
    for (const auto& [address, written] : cases)
        EXPECT_EQ(normal_form(address), written) << address;
}

TEST(UsenetAddress, RefusesWhatNamesNoResource)
{
    // Validity is judged after decoding, so %20 and %0A count as a space and a newline. Without
    // "//", nntp and nntps are refused although news is accepted. Ports 0 and 65536 are out of
    // range, whereas the non-numeric port "abc" in the table above stays part of the host.
    for (std::string_view text :
         {"news:", "news", "nntp:comp.lang.c", "nntps:x", "news:///x", "news://@/x", "news://host:0/x",
          "news://host:65536/x", "news:a%20b@c", "news:<a>b@c>", "news:comp.lang.c/0", "news:comp.lang.c/x",
          "news:/12", "news:comp%20lang", "news:comp%0Alang", "news:%0Aabc@d", "web:comp.lang.c"})
        EXPECT_FALSE(parse_nntp_url(text)) << text;
}

TEST(UsenetAddress, ReadsTheFieldsOfAnAddress)
{
    // The scheme field keeps what was typed, "snews", even though the address is written as nntps.
    // TLS sets the default port to 563.
    const NntpRef tls = *parse_nntp_url("snews:comp.lang.c");
    EXPECT_EQ(tls.scheme, "snews");
    EXPECT_TRUE(tls.tls);
    EXPECT_EQ(tls.port, 563);

    // Surrounding blanks and the angle brackets are removed, which leaves the bare id.
    const NntpRef id = *parse_nntp_url("news: <abc@def>\t");
    EXPECT_EQ(id.kind, NntpRef::Kind::MessageId);
    EXPECT_EQ(id.message_id, "abc@def");

    const NntpRef article = *parse_nntp_url("nntp://h/comp.lang.c/42#id:42");
    EXPECT_EQ(article.article, 42);
    EXPECT_EQ(article.fragment, "id:42");
    // The pattern is stored decoded, ready for matching; encoding returns when the address is
    // written.
    EXPECT_EQ(parse_nntp_url("news:comp.lang.%3F")->pattern, "comp.lang.?");
}

TEST(UsenetAddress, ClimbsFromAnArticleToTheServer)
{
    std::vector<std::string> chain;
    // An empty result marks the top, so the loop ends only if each step really gets closer to the
    // server.
    for (std::string up = "nntp://host/comp.lang.c/42"; !up.empty(); up = nntp_up_url(*parse_nntp_url(up)))
        chain.push_back(up);
    EXPECT_EQ(chain,
              (std::vector<std::string>{"nntp://host/comp.lang.c/42", "news://host/comp.lang.c",
                                        "news://host/comp.lang.*", "news://host/comp.*", "news://host/"}));
    // A message id belongs to no group, so the step up is the server itself, with its port kept. A
    // lone "*" and a name without a dot have no hierarchy above them either.
    EXPECT_EQ(nntp_up_url(*parse_nntp_url("news://host:120/a@b")), "news://host:120/");
    EXPECT_EQ(nntp_up_url(*parse_nntp_url("news://h/*")), "news://h/");
    EXPECT_EQ(nntp_up_url(*parse_nntp_url("news://h/misc")), "news://h/");
}

TEST(UsenetAddress, BuildsAddressesOnTheSameServer)
{
    // The base lends its scheme, host and port; its page 4 and its fragment must not leak into the
    // new addresses.
    const NntpRef base = *parse_nntp_url("nntps://host:9563/comp.lang.c?page=4#frag");
    EXPECT_EQ(nntp_article_url(base, "comp.lang.c", 42), "nntps://host:9563/comp.lang.c/42#id:42");
    EXPECT_EQ(nntp_group_url(base, "a b", 2), "nntps://host:9563/a%20b?page=2");
    // The slash is encoded because a bare one would separate path parts, while "@" stays as the
    // sign of a message id.
    EXPECT_EQ(nntp_msgid_url(base, "x/y@z"), "nntps://host:9563/x%2Fy@z");
    EXPECT_EQ(nntp_groups_url(base, "comp.*"), "nntps://host:9563/comp.*");
    // A news base switches to nntp for an article number; the nntps base above keeps its scheme,
    // since leaving it would drop TLS.
    EXPECT_EQ(nntp_article_url(*parse_nntp_url("news://host/x"), "comp.lang.c", 42),
              "nntp://host/comp.lang.c/42#id:42");

    // The port appears only when it differs from the scheme's default: 563 is hidden for nntps but
    // shown for news, and 119 is shown for nntps.
    const struct {
        std::string_view address;
        std::string_view label;
    } labels[] = {{"news://h/x", "h"},
                  {"nntps://h:563/x", "h"},
                  {"nntps://h:119/x", "h:119"},
                  {"news://h:563/x", "h:563"}};
    for (const auto& [address, label] : labels)
        EXPECT_EQ(server_label(*parse_nntp_url(address)), label) << address;
}

TEST(UsenetServiceBar, LeadsFromTheServerDownToTheGroup)
{
    // A leading "*" marks the current link, so "**" is the current link labelled "*". On an
    // article page no link is current, as the group is then one step up. A message id leaves the
    // server alone, without mark.
    const Mapping cases[] = {
        {"news://h/comp.lang.c", "h comp.* comp.lang.* *comp.lang.c"},
        {"nntp://h/comp.lang.c/5", "h comp.* comp.lang.* comp.lang.c"},
        {"news://h/comp.lang.*", "h comp.* *comp.lang.*"},
        {"news://h/", "*h"},
        {"news://h/a@b", "h"},
        {"news://h/*", "h **"},
        {"news://h/.*", "h *.*"},
        {"news://h:120/misc", "h:120 *misc"},
    };
    for (const auto& [address, outline] : cases)
        EXPECT_EQ(rows_outline(nntp_service_bar(*parse_nntp_url(address)).rows), outline) << address;

    const ServiceBar bar = nntp_service_bar(*parse_nntp_url("news://h:120/comp.lang.c"));
    // The key omits the port while the home address keeps it.
    EXPECT_EQ(bar.key, "nntp:h");
    EXPECT_EQ(bar.name, "Usenet");
    EXPECT_EQ(bar.home, "news://h:120/");
    EXPECT_EQ(bar.color, 0x6B4FBBu);
    // An ASSERT, because the lines below index the first row and must not run without it.
    ASSERT_EQ(bar.rows.size(), 1u);
    EXPECT_EQ(bar.rows[0].links[1].target, "news://h:120/comp.*");
    EXPECT_EQ(bar.rows[0].links[3].target, "news://h:120/comp.lang.c");
}

}  // namespace
}  // namespace quorvel
