/*
 * Checks how Usenet text and data become pages. The body tests pass raw text through
 * append_usenet_body and list the resulting blocks; the page tests build articles, overviews or
 * groups in memory, hand them with a parsed address to a document builder, and look for fragments
 * in a reduced outline. The small builders reply, overview and many_groups fill in what a test
 * doesn't care about, and their numbering is chosen so that dates and counts can be worked out by
 * hand.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "document/tree_walk.h"
#include "services/service_fixture.h"
#include "services/usenet/nntp_documents.h"
#include "services/usenet/usenet_body.h"

namespace quorvel {
namespace {

using namespace test;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

/// The blocks that a body becomes, as "kind:text".
std::vector<std::string> body_blocks(std::string_view body, bool flowed = false)
{
    // The body is appended below an existing node, so the document gets its root before anything
    // else.
    Document doc;
    doc.create(NodeKind::Doc);
    append_usenet_body(doc, doc.root, body, flowed);
    std::vector<std::string> blocks;
    // Only the root's direct children are listed, each with the text of its first span; text in
    // later spans doesn't show up in the result.
    for (const NodeId child : doc.get(doc.root).children) {
        const NodeView node = doc.get(child);
        blocks.push_back(concat({block_tag(node), ":", node.spans.empty() ? "" : node.spans.front().text}));
    }
    return blocks;
}

std::string outline(const Document& doc)
{
    // Keeping four attributes stops unrelated ones from disturbing the expected strings.
    return document_outline(doc, Attributes::only("href label role datetime"));
}

NntpRef ref_of(std::string_view address)
{
    // value() throws on a refused address, so a typo in a test's address ends that test with an
    // exception instead of going on with an empty reference.
    return parse_nntp_url(address).value();
}

TEST(UsenetBody, CutsPlainTextIntoParagraphsQuotesAndCode)
{
    EXPECT_TRUE(body_blocks("").empty());
    EXPECT_TRUE(body_blocks(" \n\t\n\n").empty());
    // A blank line separates blocks and CRLF counts as one line end, while a single newline stays
    // inside its paragraph.
    EXPECT_THAT(body_blocks("Hi\r\n\r\nBye\r\n"), ElementsAre("p:Hi", "p:Bye"));
    EXPECT_THAT(body_blocks("a\nb"), ElementsAre("p:a\nb"));
    // One level of quoting is removed and the rest is normalised, so ">> q2" and "> > q3" both
    // keep a single "> ". The first unquoted line starts a new block even without a blank line.
    EXPECT_THAT(body_blocks("> q1\n>> q2\n> > q3\nreply"), ElementsAre("quote:q1\n> q2\n> q3", "p:reply"));
    EXPECT_THAT(body_blocks("> q\n>\n> r"), ElementsAre("quote:q", "quote:r"));
    // The mark has to stand in the first column. At most one space after it is removed, so the
    // second space of ">  x" stays.
    EXPECT_THAT(body_blocks(" > x\n\n>x\n\n>  x"), ElementsAre("p: > x", "quote:x", "quote: x"));
    EXPECT_THAT(body_blocks("    a\n    b"), ElementsAre("codeblock:    a\n    b"));
    // Indentation is weighed over the block: two indented lines of three make it code, one of
    // three doesn't, and neither does a single indented line by itself.
    EXPECT_THAT(body_blocks("text\n    a\n    b"), ElementsAre("codeblock:text\n    a\n    b"));
    EXPECT_THAT(body_blocks("text\nmore\n    a"), ElementsAre("p:text\nmore\n    a"));
    EXPECT_THAT(body_blocks("\tone"), ElementsAre("p:\tone"));
}

TEST(UsenetBody, SetsApartAPatchAndASignature)
{
    // From "---" on, a patch is one code block, and the blank line inside it doesn't split it. The
    // signature mark ends the patch.
    EXPECT_THAT(body_blocks("Fix.\n\n---\n x | 1 +\ndiff --git a/x b/x\n\n+y\n-- \nAda"),
                ElementsAre("p:Fix.", "codeblock:---\n x | 1 +\ndiff --git a/x b/x\n\n+y", "p:-- \nAda"));
    // Without a diff behind it, "---" is ordinary text.
    EXPECT_THAT(body_blocks("---\nno diff here"), ElementsAre("p:---\nno diff here"));

    // Probes the length limit of a signature. Fifteen lines after the mark still count as one,
    // with trailing blank lines left out of the count; a sixteenth makes the mark and what follows
    // part of the body. The mark is accepted here without its usual trailing space.
    std::string fifteen = "body\n--\n";
    for (int line = 0; line < 15; ++line)
        fifteen += "s\n";
    EXPECT_EQ(body_blocks(fifteen + "\n\n \n").size(), 2u);
    EXPECT_THAT(body_blocks(fifteen + "s\n"), ElementsAre(HasSubstr("p:body\n--\ns")));
    // A signature with no text is dropped along with its mark.
    EXPECT_THAT(body_blocks("body\n-- \n\n  \n"), ElementsAre("p:body"));
    // A signature runs to the end of the body, so the later blank line stays inside it; the one
    // straight after the mark is removed.
    EXPECT_THAT(body_blocks("-- \n\nsig\n\nmore"), ElementsAre("p:-- \nsig\n\nmore"));
}

TEST(UsenetBody, RejoinsFlowedLines)
{
    // In flowed text a trailing space means that the line continues on the next one.
    EXPECT_THAT(body_blocks("one \ntwo\n\nthree", true), ElementsAre("p:one two", "p:three"));
    // The blank line is itself the continuation of "one " and is used up by the join, so no
    // paragraph break is left.
    EXPECT_THAT(body_blocks("one \n\nthree", true), ElementsAre("p:one \nthree"));
    // The sender adds a leading space to protect a line that begins with ">". It has to be removed
    // after the quote check, or the line would turn into a quote.
    EXPECT_THAT(body_blocks(" >x\n", true), ElementsAre("p:>x"));
    // Lines join only at equal quote depth, so "c " at depth two keeps its space and doesn't
    // absorb the unquoted "d".
    EXPECT_THAT(body_blocks("> a \n> b\n>> c \nd", true), ElementsAre("quote:a b\n> c ", "p:d"));
    // The signature mark ends in a space too, but must not be taken for a flowed line.
    EXPECT_THAT(body_blocks("x\n-- \nnot joined", true), ElementsAre("p:x", "p:-- \nnot joined"));
}

TEST(UsenetPages, ShowAnArticleWithItsGroupsAndThread)
{
    // Number 0 for comp.a is no article number, so the numbered link uses comp.b and 17. Of the
    // three references the last is the direct parent, which is why r3@x is the one linked.
    NntpArticle article = parse_nntp_article(
        "Subject: Hello\nFrom: Ada <ada@x.org>\nDate: Mon, 14 Dec 2026 10:00:00 +0000\nMessage-ID: <m@x>\n"
        "Newsgroups: comp.a, comp.b\nXref: srv comp.a:0 comp.b:17\nReferences: <r1@x> <r2@x> <r3@x>\n"
        "Content-Type: multipart/mixed; boundary=b\n\n--b\nContent-Type: text/plain\n\nHi\n--b\n"
        "Content-Type: image/png\n\nPNG\n--b--\n");
    const Document doc = nntp_article_document(article, ref_of("news://h/comp.a"));
    EXPECT_EQ(doc.meta.title, "Hello");
    EXPECT_THAT(link_targets(doc), ElementsAre("news://h/m@x", "news://h/comp.a", "news://h/comp.b",
                                               "news://h/r3@x", "nntp://h/comp.b/17#id:17"));
    const std::string page = outline(doc);
    EXPECT_THAT(page, HasSubstr("strong\"Hello\""));
    EXPECT_THAT(page, HasSubstr("p(\"Hi\")"));
    EXPECT_THAT(page, HasSubstr("\"Attachment: image/png\""));

    // The article is not const so that the same one can be shown again without a subject.
    article.subject.clear();
    EXPECT_EQ(nntp_article_document(article, ref_of("news://h/comp.a")).meta.title, "(no subject)");
}

// No sender is set, so these articles appear with the author "[deleted]".
NntpArticle reply(std::int64_t number, std::string id, std::vector<std::string> references,
                  std::string subject = "Re: Topic")
{
    return {.number = number,
            .subject = std::move(subject),
            .message_id = std::move(id),
            .references = std::move(references),
            .body = "text " + std::to_string(number)};
}

TEST(UsenetPages, NestAThreadByItsReferences)
{
    // The articles are out of order on purpose. The last reference names the parent, so 3 goes
    // below 2 and not below 1, and the list comes out as the tree read from the top.
    const std::vector<NntpArticle> articles = {
        reply(3, "c", {"a", "b"}),
        reply(1, "a", {}, "Topic"),
        reply(2, "b", {"a"}, "Re: Other"),
        reply(4, "d", {"a"}),
    };
    const Document doc = nntp_thread_document(articles, ref_of("nntp://h/g/3"));
    EXPECT_EQ(doc.meta.title, "Topic");
    EXPECT_THAT(messages(doc),
                ElementsAre("1< [deleted]", "2<1 [deleted]", "3<2 [deleted]", "4<1 [deleted]"));
    // A reply shows its subject only where it departs from the thread's, and "Re: Topic" counts as
    // the same as "Topic".
    EXPECT_THAT(outline(doc), HasSubstr("strong\"Re: Other\""));
    EXPECT_THAT(outline(doc), Not(HasSubstr("strong\"Re: Topic\"")));

    // The parent "gone" isn't among the articles, so 7 becomes the top and links to it by message
    // id. The title loses its "Re: ".
    const Document orphans =
        nntp_thread_document({reply(7, "x", {"gone"}), reply(8, "y", {"gone", "x"})}, ref_of("nntp://h/g/8"));
    EXPECT_EQ(orphans.meta.title, "Topic");
    EXPECT_THAT(messages(orphans), ElementsAre("7< [deleted]", "8<7 [deleted]"));
    EXPECT_THAT(link_targets(orphans), testing::Contains("news://h/gone"));

    // Two articles that name each other as parent must still both appear, once each, without an
    // endless walk.
    const Document cycle =
        nntp_thread_document({reply(1, "a", {"b"}), reply(2, "b", {"a"})}, ref_of("news://h/g"));
    EXPECT_THAT(messages(cycle), ElementsAre("1<2 [deleted]", "2<1 [deleted]"));
    // When two articles share an id, the later one owns it, so the reply goes below 2.
    const Document twins = nntp_thread_document({reply(1, "a", {}), reply(2, "a", {}), reply(3, "c", {"a"})},
                                                ref_of("news://h/g"));
    EXPECT_THAT(messages(twins), ElementsAre("1< [deleted]", "2< [deleted]", "3<2 [deleted]"));

    const Document none = nntp_thread_document({}, ref_of("news://h/g"));
    EXPECT_EQ(none.meta.title, "g");
    EXPECT_THAT(outline(none), HasSubstr("Article not found."));
}

// Each article answers the one before, which nests 100000 messages. Building or walking such a
// tree with one call per level could exhaust the stack, so depth must not cost recursion.
TEST(UsenetPages, WalkAReplyChainOfAnyLength)
{
    std::vector<NntpArticle> chain;
    constexpr int kLength = 100000;
    for (int at = 0; at < kLength; ++at)
        chain.push_back(reply(at + 1, "m" + std::to_string(at),
                              at ? std::vector{"m" + std::to_string(at - 1)} : std::vector<std::string>{}));
    const Document doc = nntp_thread_document(chain, ref_of("news://h/g"));
    int count = 0;
    for (const NodeView node : TreeWalk(doc, doc.root))
        count += node.kind == NodeKind::Message;
    EXPECT_EQ(count, kLength);
}

// The seconds come from the last digit of the number, so article 8 is dated 10:00:08 and the
// outline shows whose date was used.
NntpOverview overview(std::int64_t number, std::string id, std::vector<std::string> references,
                      std::string from = "Ada <a@x>")
{
    return {.number = number,
            .subject = "Re: S" + std::to_string(number),
            .from = std::move(from),
            .date = "14 Dec 2026 10:00:0" + std::to_string(number % 10) + " +0000",
            .message_id = std::move(id),
            .references = std::move(references)};
}

TEST(UsenetPages, GroupAPageOfOverviewsIntoThreads)
{
    // Articles 5, 6 and 8 form one thread of three. Article 7 refers to "old", which isn't on the
    // page, so it stands alone and is marked as continuing an older thread.
    const std::vector<NntpOverview> page = {overview(5, "a", {}), overview(6, "b", {"a"}),
                                            overview(7, "c", {"old"}, ""), overview(8, "d", {"a"})};
    const Document doc = nntp_group_document(page, ref_of("news://h/g?page=3"), 5, 1, 1234567);
    const std::string shown = outline(doc);
    EXPECT_THAT(shown, HasSubstr("article[label=5](h(a[href=nntp://h/g/5#id:5]\"Re: S5\")"));
    EXPECT_THAT(shown, HasSubstr("\"3 messages\""));
    // The thread is headed by article 5 but carries the date of its newest, article 8. That date
    // also puts it ahead of article 7.
    EXPECT_THAT(
        shown,
        HasSubstr("\" · \" text[role=metadata datetime=2026-12-14T10:00:08Z]\"2026-12-14 10:00 UTC\""));
    EXPECT_THAT(shown, HasSubstr("caption(text[role=metadata datetime=2026-12-14T10:00:07Z]"))
        << "without an author the date comes first";
    EXPECT_THAT(shown, HasSubstr("\" · continues an older thread\""));
    EXPECT_LT(shown.find("label=5"), shown.find("label=7")) << "the thread with the newest article leads";
    EXPECT_THAT(shown, HasSubstr("p(a[href=news://h/g?page=2]\"← Newer\" \" · Page 3\" \" · \" "
                                 "a[href=news://h/g?page=4]\"Older →\")"));
    EXPECT_THAT(shown, HasSubstr("p(text[role=metadata]\"1,234,567 articles on h\")"));

    // The two empty cases differ in wording: a group without articles, and a page beyond those
    // there are.
    const std::string empty = outline(nntp_group_document({}, ref_of("news://h/g"), 1, 1, 0));
    EXPECT_THAT(empty, HasSubstr("No articles."));
    EXPECT_THAT(empty, HasSubstr("\"0 articles on h\""));
    EXPECT_THAT(empty, Not(HasSubstr("Newer")));
    EXPECT_THAT(outline(nntp_group_document({}, ref_of("news://h/g"), 50, 1, 9)),
                HasSubstr("No articles on this page."));
}

// Each group runs from 1 to 10 and so counts 10 articles, which makes a total ten times the number
// of groups.
std::vector<NntpGroupInfo> many_groups(int count, std::string_view prefix)
{
    std::vector<NntpGroupInfo> groups;
    for (int at = 0; at < count; ++at)
        groups.push_back({.name = concat({prefix, std::to_string(at)}), .high = 10, .low = 1});
    return groups;
}

TEST(UsenetPages, ListGroupsFlatOrFoldedIntoHierarchies)
{
    // The values are name, high, low, status and description. A high of 1 below a low of 2 gives 0
    // articles, and 5 to 5 gives one, in the singular.
    std::vector<NntpGroupInfo> groups = {
        {"misc", 5, 5, 'm', "Talk"}, {"comp.os", 1, 2, 'n'}, {"comp.lang.c", 10, 1}};
    const std::string flat = outline(nntp_groups_document(groups, ref_of("news://h/")));
    EXPECT_THAT(flat, testing::StartsWith("p(text[role=metadata]\"3 groups\") thread("));
    EXPECT_THAT(flat, HasSubstr("article[label=comp.lang.c](h(a[href=news://h/comp.lang.c]\"comp.lang.c\") "
                                "caption(text[role=metadata]\"10 articles\"))"));
    EXPECT_THAT(flat, HasSubstr("\"0 articles\" text[role=metadata]\" · no posting\""));
    EXPECT_THAT(flat,
                HasSubstr("\"1 article\" text[role=metadata]\" · moderated\" text[role=metadata]\" · \" "
                          "text[role=metadata]\"Talk\""));

    // The list is folded above 300 groups: exactly 300 stay flat, while 299 plus the three above
    // make 302.
    std::vector<NntpGroupInfo> exactly = many_groups(300, "x.");
    EXPECT_THAT(outline(nntp_groups_document(exactly, ref_of("news://h/"))), Not(HasSubstr("x.*")));
    std::vector<NntpGroupInfo> folded = many_groups(299, "alt.");
    folded.insert(folded.end(), groups.begin(), groups.end());
    const std::string hierarchies = outline(nntp_groups_document(folded, ref_of("news://h/")));
    EXPECT_THAT(hierarchies,
                HasSubstr("h(a[href=news://h/alt.*]\"alt.*\") caption(text[role=metadata]\"299 groups · "
                          "2,990 articles\")"));
    // comp.os adds 0 articles and comp.lang.c adds 10. A name without a dot, such as misc, has no
    // hierarchy and stays a plain group.
    EXPECT_THAT(hierarchies, HasSubstr("\"comp.*\") caption(text[role=metadata]\"2 groups · 10 articles\")"));
    EXPECT_THAT(hierarchies, HasSubstr("article[label=misc]"));

    // The replacement keeps the total at 302, so folding still applies, but a hierarchy with one
    // group shows the group itself and spares the reader a step.
    folded.pop_back();
    folded.push_back({"other.only", 3, 1});
    EXPECT_THAT(outline(nntp_groups_document(folded, ref_of("news://h/"))),
                HasSubstr("article[label=other.only](h(a[href=news://h/other.only]\"other.only\")"));

    // Of the numbers 0 to 1233, 111 begin with 9: 9 itself, 90 to 99 and 900 to 999. That leaves
    // 1234 - 111 = 1123 matches. A list already narrowed by a pattern is cut at 300, not folded.
    const std::string capped =
        outline(nntp_groups_document(many_groups(1234, "c."), ref_of("news://h/c.*,!c.9*")));
    EXPECT_THAT(
        capped,
        HasSubstr("\"1,123 groups\" text[role=metadata]\", the first 300 shown; narrow the pattern\""));
    EXPECT_THAT(outline(nntp_groups_document(groups, ref_of("news://h/none.*"))),
                HasSubstr("No groups match none.*."));
    // An empty server list is reported as a count, unlike a pattern that matches nothing.
    EXPECT_THAT(outline(nntp_groups_document({}, ref_of("news://h/"))), HasSubstr("\"0 groups\""));
}

TEST(UsenetPages, GroupDigitsByThousands)
{
    // The cases sit on both sides of the first comma, and the minus sign must not be counted as a
    // digit.
    const struct {
        std::int64_t n;
        std::string_view text;
    } cases[] = {{0, "0"},        {123, "123"},           {999, "999"},
                 {1000, "1,000"}, {1234567, "1,234,567"}, {-1234, "-1,234"}};
    for (const auto& [n, text] : cases)
        EXPECT_EQ(thousands(n), text) << n;
}

}  // namespace
}  // namespace quorvel
