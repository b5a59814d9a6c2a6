/*
 * Covers the Mastodon, ActivityPub, Threads, Lemmy and Matrix services, from address parsing to
 * the finished page. Web addresses are turned into the program's own references and back, and JSON
 * answers become documents whose messages, links and outline are compared. Much of the input is
 * hostile or broken, to show that foreign content cannot bring in local files, forged edits or
 * false names. The last tests concern the saved lists of Lemmy and Matrix servers, which are read
 * once per process. They therefore run in child processes that share one set of user directories.
 */
#include <algorithm>
#include <cstdlib>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "foundation/atomic_file.h"
#include "foundation/files.h"
#include "foundation/user_dirs.h"
#include "services/fediverse/federated_documents.h"
#include "services/fediverse/lemmy_address.h"
#include "services/fediverse/lemmy_directory.h"
#include "services/fediverse/lemmy_post_document.h"
#include "services/fediverse/mastodon_documents.h"
#include "services/fediverse/matrix_directory.h"
#include "services/fediverse/matrix_pages.h"
#include "services/service_fixture.h"
#include "support/scoped_user_dirs.h"

namespace quorvel {
namespace {

using namespace test;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsSupersetOf;
using testing::Not;

TEST(Mastodon, MapsWebAddressesOfKnownInstances)
{
    // The host is put in lower case, and the query and a trailing slash are dropped. Tags also go
    // to lower case but stay percent-encoded. A feed address, a status id that is not a number and
    // an instance that is not known give an empty string.
    const Mapping cases[] = {
        {"http://Mastodon.Social/@Ada@x.org/12/?a=b", "mastodon:mastodon.social/@Ada@x.org/12"},
        {"https://mas.to/tags/Caf%C3%A9", "mastodon:mas.to/tags/caf%C3%A9"},
        {"https://mas.to/explore/", "mastodon:mas.to/explore"},
        {"https://mas.to/@ada.RSS", ""},
        {"https://mas.to/@..", ""},
        {"https://mas.to/@ada/1x", ""},
        {"https://mas.to/tags/a-b", ""},
        {"https://mas.to/", ""},
        {"https://other.org/@ada", ""},
    };
    for (const auto& [web, native] : cases)
        EXPECT_EQ(mastodon_ref_from_web_url(web, false), native) << web;
    // With true as the second argument an unknown host is accepted as well, and its port is kept.
    EXPECT_EQ(mastodon_ref_from_web_url("https://other.org:8/@ada", true), "mastodon:other.org:8/@ada");
    EXPECT_EQ(mastodon_web_url(*parse_mastodon_ref(" MASTODON:x.org/@ada/1")), "https://x.org/@ada/1");
    EXPECT_FALSE(parse_mastodon_ref("mastodon:x.org/@ada?a"));
}

TEST(Mastodon, NestsAConversationAndShowsEachStatusOnce)
{
    // The file: attachment must not turn into a link, and the tag points to another server than
    // the one being read.
    const Json first = json(R"({"id": "1", "account": {"acct": "ada"}, "spoiler_text": "S",
        "content": "<a rel='tag' href='https://far.org/tags/Cats'>#Cats</a>",
        "media_attachments": [{"type": "image", "url": "https://x.org/p.png"}, {"url": "file:///etc/passwd"}]})");
    // The first status comes back among its own descendants. Status 2 boosts another one, so its
    // visible author differs from the account that posted it.
    const Json context = json(R"({"ancestors": [{"id": "x"}], "descendants": [{"id": "1"},
        {"id": "2", "in_reply_to_id": "1", "account": {"acct": "bo"}, "reblog": {"id": "9", "account": {"display_name": "Cy"}}}]})");
    const Document doc = mastodon_document(*parse_mastodon_ref("mastodon:x.org/@ada/1"), first, context);
    // Status 1 appears once, and status 2 carries the name of the boosted author Cy.
    EXPECT_THAT(messages(doc), ElementsAre("1< @ada", "2<1 Cy"));
    // The tag on far.org opens through x.org, the instance in use. "#id:1" leads from the reply to
    // its parent, and bo is linked as the account that boosted.
    EXPECT_THAT(link_targets(doc),
                ElementsAre("mastodon:x.org/@ada", "mastodon:x.org/@ada/1", "mastodon:x.org/tags/cats",
                            "https://x.org/p.png", "#id:1", "mastodon:x.org/@bo"));
    EXPECT_THAT(page_outline(doc), HasSubstr("Content warning: S"));
}

TEST(Federated, ReadsAddresses)
{
    EXPECT_EQ(federated_web_url(*parse_federated_ref("ActivityPub:x.org/u/a?p=1")), "https://x.org/u/a?p=1");
    // A plus sign in a reference is a literal plus and not a blank, so it is encoded as %2B.
    EXPECT_EQ(federated_web_url(*parse_federated_ref("threads:search?q=a+b")),
              "https://www.threads.com/search?q=a%2Bb");
    EXPECT_EQ(threads_ref_from_web_url("https://threads.net/@Ada/"), "threads:@Ada");
    // Refused are a missing host, a fragment, a hyphen in a Threads name, a search for nothing but
    // a tab and the address of a single post.
    for (std::string_view text : {"activitypub:", "activitypub:x.org/#a", "threads:@a-b",
                                  "threads:search?q=%09", "threads:@a/post/1"})
        EXPECT_FALSE(parse_federated_ref(text)) << text;
}

TEST(Federated, ListsTheOutboxOfAnActor)
{
    // The outbox mixes an activity to be ignored, a post without an author, a share given only as
    // an address and one given as an object. The next page is an object with href instead of a
    // plain string.
    const Json actor = json(R"({"type": "Person", "id": "https://x.org/ada", "name": "Ada"})");
    const Json outbox = json(R"({"next": {"href": "https://x.org/o/2"}, "orderedItems": [{"type": "Like"},
        {"type": "Create", "object": {"content": "hi"}}, {"type": "Announce", "object": "https://y.org/1"},
        {"type": "Announce", "object": {"name": "N", "attributedTo": ["https://y.org/bo"]}}]})");
    const Document doc = activitypub_document(actor, outbox, "https://x.org/ada");
    // The post without an author is credited to the owner of the outbox. An author known only by
    // address is shown by host, here y.org.
    EXPECT_THAT(messages(doc), ElementsAre("< Ada", "< y.org"));
    EXPECT_THAT(link_targets(doc), ElementsAre("activitypub:x.org/ada", "activitypub:y.org/1",
                                               "activitypub:y.org/bo", "activitypub:x.org/o/2"));

    // A topic tag becomes a search, with its blank encoded as %20.
    const FederatedRef profile{FederatedKind::ThreadsProfile, "ada"};
    EXPECT_THAT(link_targets(threads_document(
                    profile, json(R"({"data": [{"username": "ada", "topic_tag": "a b"}]})"))),
                ElementsAre("threads:@ada", "threads:search?q=a%20b"));
    // Whatever the shape of the answer, the page keeps a link to the original address, so the
    // reader can still get there.
    for (const Json& answer : misshapen_answers())
        EXPECT_THAT(link_targets(activitypub_document(answer, answer, "https://x.org/")),
                    ElementsAre("external:https://x.org/"));
}

TEST(Lemmy, MapsAddresses)
{
    // The scheme and host are matched without regard to case, while the query and fragment are
    // carried over unchanged.
    EXPECT_EQ(lemmy_ref_from_url(" HTTPS://X.org:8/post/1?sort=New#a"), "lemmy:x.org/post/1?sort=New#a");
    EXPECT_EQ(lemmy_web_url("lemmy:x.org/c/cats"), "https://x.org/c/cats");
    // The path itself has to name something Lemmy can show; a /c/ inside the query does not count.
    // Schemes other than the web ones are refused.
    for (std::string_view url :
         {"https://x.org", "https://x.org/?a=/c/", "https://x.org/api/v3/post", "gemini://x.org/c/a"})
        EXPECT_EQ(lemmy_ref_from_url(url), "") << url;
    // Accepts a bare name or a web address and returns the host in lower case. Names without a
    // dot, numeric addresses, empty labels, ports and other schemes give an empty string.
    EXPECT_EQ(lemmy_instance_host("https://X.org/c/a"), "x.org");
    for (std::string_view text :
         {"a.b", "localhost", "x..org", "-x.org", "x.org:80", "10.0.0.1", "lemmy:x.org", "ftp://x.org"})
        EXPECT_EQ(lemmy_instance_host(text), "") << text;
}

TEST(Lemmy, OrdersCommentsByPathAndKeepsBodiesOffTheDisk)
{
    // The post body tries an include directive and a file: link, neither of which may reach the
    // page. The comments arrive out of order, with the reply 9 ahead of its parent 5.
    const Document doc = lemmy_post_document(
        R"x({"post_view": {"post": {"id": 7, "name": "T", "body": ":::include /etc/passwd\n\n[a](file:///etc) [b](/c/cats)"},
            "creator": {"name": "ada", "actor_id": "https://far.org/u/ada"}, "community": {"name": "cats"}}})x",
        R"({"comments": [{"comment": {"id": 50, "path": "0.50"}}, {"comment": {"id": 9, "path": "0.5.9"}},
            {"comment": {"id": 5, "path": "0.5"}, "creator": {"name": "a/b"}}]})",
        "https://x.org");
    // The path gives both the order and the parent: 0.5.9 places 9 under 5, while 0.5 and 0.50
    // hang directly below post 7.
    EXPECT_THAT(messages(doc), ElementsAre("7< ada", "5<7 a/b", "9<5 [deleted]", "50<7 [deleted]"));
    EXPECT_THAT(link_targets(doc),
                ElementsAre("lemmy:x.org/u/ada@far.org", "lemmy:x.org/post/7", "https://x.org/c/cats",
                            "lemmy:x.org/c/cats", "lemmy:x.org/post/7"));
    EXPECT_THAT(page_outline(doc), Not(HasSubstr("include")));
    // Truncated JSON leads to a page with a notice instead of an exception.
    EXPECT_THAT(page_outline(lemmy_post_document("{\"post_view\": {", "", "")),
                HasSubstr("No posts returned from Lemmy."));
}

TEST(Lemmy, DiscoversWhatAResponseNames)
{
    // 239 one-byte letters and a two-byte "é" make 241 bytes. Shortening must drop the last letter
    // whole, since half of it would be invalid UTF-8.
    const std::string title = std::string(239, 'a') + "é";
    const auto found = lemmy_discover_payload("https://x.org/api",
                                              R"({"posts": [{"post": {"id": 7, "name": ")" + title + R"("},
        "creator": {"name": "a b"}, "community": {"name": "cats", "actor_id": "https://far.org/c/cats"}, "counts": {"score": 3}}],
        "federated_instances": {"linked": [{"domain": "peer.org"}], "blocked": [{"domain": "bad.org"}]}})");
    // The creator is skipped because of the blank in the name, and the blocked server is not
    // listed. Only the linked one is.
    ASSERT_EQ(found.size(), 4u);
    EXPECT_EQ(found[1], (LemmyDirectoryEntry{LemmyEntryKind::Post, "x.org", "7", std::string(239, 'a'),
                                             "lemmy:x.org/post/7", 3}));
    EXPECT_EQ(found[2].ref, "lemmy:x.org/c/cats@far.org");
    EXPECT_EQ(found[3].host, "peer.org");
}

TEST(Matrix, ReadsBackTheAddressesThatItPrints)
{
    // Long forms are shortened, so Room becomes r and event becomes e. An escaped slash stays
    // escaped, as it would otherwise split the id. The invalid via is dropped, and the plus in a
    // query is read as a blank, unlike in a Threads search.
    const Mapping cases[] = {
        {"MATRIX:Room/room:server/", "matrix:r/room:server"},
        {"matrix:roomid/abc/event/d%2Fe/?via=-x&via=Home", "matrix:roomid/abc/e/d%2Fe?via=home"},
        {"matrix:directory/Server:8448?q=c%2B%2B+x", "matrix:directory/server:8448?q=c%2B%2B%20x"},
        {"matrix:u/a:[::1]:80", "matrix:u/a:%5B::1%5D:80"},
    };
    for (const auto& [from, to] : cases) {
        EXPECT_EQ(format_matrix_ref(parse_matrix_ref(from).value()), to);
        // What has been printed must parse and print to the same text again, so stored references
        // stay stable.
        EXPECT_EQ(format_matrix_ref(parse_matrix_ref(to).value()), to);
    }
    // A room needs its server, and an event needs a room and exactly one id. User addresses take
    // no event.
    for (std::string_view text : {"matrix:", "matrix://x", "matrix:r/room", "matrix:u/a:b/e/x",
                                  "matrix:r/a:b/e", "matrix:r/a:b/e/c/d", "matrix:directory/a/b"})
        EXPECT_FALSE(is_matrix_ref(text)) << text;
    // Only via survives in the link to matrix.to; other parameters such as q are dropped.
    EXPECT_EQ(matrix_to_url("matrix:r/a:b/e/c?via=x&q=y"), "https://matrix.to/#/#a:b/$c?via=x");
    EXPECT_EQ(matrix_ref_from_url("https://matrix.to/#/%23a:b/$c?via=x"), "matrix:r/a:b/e/c?via=x");
    // An event below a user makes no sense, so just the user is kept.
    EXPECT_EQ(matrix_ref_from_url("https://matrix.to/#/@a:b/$c?via=x"), "matrix:u/a:b");
}

TEST(Matrix, ShowsHistoryOldestFirstAndTrustsNoNestedEvent)
{
    // The chunk runs from newest to oldest. $4 tries to edit a message written by someone else and
    // hides a member list inside its content; $3 is a genuine edit by the author.
    const MatrixRoomData data{.room_id = "!r:s",
                              .messages_json = R"({"end": "t1", "chunk": [
        {"type": "m.room.message", "event_id": "$4", "sender": "@eve:s", "content": {
            "m.relates_to": {"rel_type": "m.replace", "event_id": "$1"}, "m.new_content": {"body": "forged"},
            "state": [{"type": "m.room.member", "state_key": "@bo:s", "content": {"displayname": "Forged"}}]}},
        {"type": "m.room.message", "event_id": "$3", "sender": "@ada:s", "content": {
            "m.relates_to": {"rel_type": "m.replace", "event_id": "$1"}, "m.new_content": {"body": "edited"}}},
        {"type": "m.room.message", "event_id": "$2", "sender": "@bo:s", "origin_server_ts": 1714571107000, "content": {
            "msgtype": "m.text", "body": "> old\n\nnew", "m.relates_to": {"m.in_reply_to": {"event_id": "$1"}}}},
        {"type": "m.room.message", "event_id": "$1", "sender": "@ada:s", "content": {"msgtype": "m.text", "body": "old"}}],
        "state": [{"type": "m.room.member", "state_key": "@ada:s", "content": {"displayname": "Ada"}}]})",
                              .via = {"s"}};
    const Document doc = matrix_room_document(*parse_matrix_ref("matrix:roomid/r:s"), data);
    // Ada's name comes from the state beside the chunk. Bo keeps the plain id, because the forged
    // name stood inside a message. The two edits are not messages of their own.
    EXPECT_THAT(messages(doc), ElementsAre("1< Ada", "2<1 @bo:s"));
    // An edit applies only if its sender also wrote the original, so "edited" wins although
    // "forged" is newer.
    EXPECT_THAT(page_outline(doc), HasSubstr(R"(p("edited"))"));
    // 1714571107000 is in milliseconds and gives 13:45:07 UTC on 1 May 2024. The quoted "> old" is
    // cut off, as the reply already points to its parent.
    EXPECT_THAT(page_outline(doc),
                HasSubstr(R"(a[href=matrix:roomid/r:s/e/2?via=s]"2024-05-01 13:45 UTC" p("new"))"));
    // The end token of the answer becomes from=t1 in the link that continues the history.
    EXPECT_THAT(link_targets(doc),
                IsSupersetOf({"https://matrix.to/#/!r:s?via=s", "matrix:roomid/r:s?via=s&from=t1"}));
}

TEST(Matrix, ListsAndDiscoversPublicRooms)
{
    constexpr std::string_view kAnswer = R"({"next_batch": "n", "chunk": [{"room_id": "!b:s"},
        {"room_id": "!a:s", "name": "Chat", "canonical_alias": "#chat:far", "num_joined_members": 3, "room_type": "m.space"}]})";
    const Document doc =
        matrix_directory_document("home", kAnswer, *parse_matrix_ref("matrix:directory/home?q=x"), "");
    // A room without an alias is linked by its id, with the queried server as via to make it
    // reachable. An alias names its own server and needs none.
    EXPECT_THAT(link_targets(doc), ElementsAre("matrix:roomid/b:s?via=home", "matrix:r/chat:far",
                                               "matrix:directory/home?since=n&q=x"));
    EXPECT_THAT(page_outline(doc), HasSubstr("#chat:far · 3 members"));
    // A broken answer still gives the links that follow from the user id alone.
    EXPECT_THAT(link_targets(matrix_profile_document("@a:s", "{", "")),
                ElementsAre("https://matrix.to/#/@a:s", "matrix:directory/s"));

    std::vector<std::string> ids;
    for (const MatrixDirectoryEntry& entry : matrix_discover_payload(kAnswer, "home"))
        ids.push_back(entry.id);
    // Besides the rooms, the server of the alias and the queried server are learned. The server
    // part of a bare room id is not.
    EXPECT_THAT(ids, ElementsAre("!b:s", "#chat:far", "far", "home"));
}

/// The directories are read once in a process, so each run of the program is played by a child.
template <typename Run>
void in_new_run(Run run)
{
    // The child ends at once with 0 for success, skipping exit handlers and static destructors
    // that belong to the parent. Whatever it changed in memory is lost, so only files carry over
    // to the next run.
    EXPECT_EXIT(std::_Exit(run() ? 0 : 1), testing::ExitedWithCode(0), "");
}

bool add_servers()
{
    // Both directories take a full address and reduce it to its lower-case host.
    return lemmy_directory_add_instance("https://Added.example/c/a") &&
           matrix_directory_add_server("HTTPS://Added.example/x");
}

bool has_added_servers()
{
    // Comparing with exactly 1 catches a lost entry as well as a doubled one.
    return std::ranges::count(lemmy_directory_list(), "added.example", &LemmyDirectoryEntry::host) == 1 &&
           std::ranges::count(matrix_directory_list(), "added.example", &MatrixDirectoryEntry::id) == 1;
}

TEST(ObservedDirectoryDeathTest, KeepsAddedServersUnlessNothingIsSaved)
{
    // Created in the parent, so that all the children below work on the same directories.
    const ScopedUserDirs dirs;
    // The server is listed for the rest of this run, but nothing reaches the disk. The switch is
    // set in the child and ends with it, so the next run can save again.
    in_new_run([] {
        set_no_save(true);
        return add_servers() && has_added_servers();
    });
    EXPECT_FALSE(path_exists(user_path(DirKind::State, "lemmy-directory.txt")));
    // One run writes the servers and the next finds them, which proves they came from the files.
    in_new_run(add_servers);
    in_new_run(has_added_servers);
}

TEST(ObservedDirectoryDeathTest, SkipsBadLinesAndNeverOverwritesWhatItCouldNotRead)
{
    const ScopedUserDirs dirs;
    const std::string lemmy = user_path(DirKind::State, "lemmy-directory.txt");
    const std::string matrix = user_path(DirKind::State, "matrix-directory.txt");
    // 9 * 1,048,576 = 9,437,184 bytes, more than the directory is willing to read.
    constexpr std::size_t kTooLarge = 9 << 20;
    ASSERT_TRUE(write_file_atomic(lemmy, std::string(kTooLarge, '#')));
    // The second line names b but refers to another server, and the third never closes its quote.
    // The last line is valid despite its escaped quotes and the missing line break, and it must
    // survive its bad neighbours.
    ASSERT_TRUE(write_file_atomic(
        matrix, "4 a a a matrix:directory/a 0\n0 b b \"\" matrix:directory/other 0\n1 \"cut\n"
                R"(1 "#r:s" "say \"hi\"" "" "matrix:r/r:s" 5)"));
    in_new_run([] {
        // Adding must work even though one file could not be loaded and the other is damaged in
        // part.
        return add_servers() && matrix_directory_list().size() == 14 &&
               matrix_directory_list().back().name == "say \"hi\"";
    });
    // The size is unchanged although a server was added, so a file that could not be read was not
    // replaced by a shorter list.
    EXPECT_EQ(file_stamp(lemmy)->size, kTooLarge);
}

}  // namespace
}  // namespace quorvel
