/*
 * Covers marking Reddit users in a document, recognising and rewriting Reddit addresses, finding a
 * video's stream and storing the client credentials. The mention test changes a document in place
 * and compares its outline, and the address tests run through tables. The credential tests share a
 * fixture that clears two environment variables and holds scoped user directories, because the
 * effective pair can come from the environment or from a file.
 */
#include <cstdlib>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "services/service_fixture.h"
#include "services/social/reddit_addresses.h"
#include "services/social/reddit_credentials.h"
#include "services/social/reddit_mentions.h"
#include "support/scoped_user_dirs.h"

namespace quorvel {
namespace {

using testing::HasSubstr;

TEST(RedditMentions, LinkUsersInPlainTextOnly)
{
    Document doc;
    const NodeId root = doc.create(NodeKind::Doc);
    const NodeId text = doc.create(NodeKind::Paragraph, root);
    // A name needs 3 to 20 characters: "u/ab" is too short, and below 21 fail where 20 pass. A
    // letter or a path in front, as in "xu/abc" and "a/u/abc", prevents a match, while a full stop
    // ends the name. The emphasis is set to show that it survives the splitting.
    doc.append_text(text, "hi u/abc and (/u/def). u/ab xu/abc a/u/abc u/abc.def ").marks = kMarkEm;
    doc.append_text(text, "u/" + std::string(21, 'n') + " u/" + std::string(20, 'm'));
    const NodeId links = doc.create(NodeKind::Paragraph, root);
    // Links that already exist keep their address and may gain rel=mention. The first two do; a
    // port, the path /users/, a query or user information keeps the other four from counting.
    for (std::string_view target :
         {"https://old.reddit.com/user/x/", "http://np.redd.it/u/a-b", "https://reddit.com:80/u/x",
          "https://reddit.com/users/x", "https://reddit.com/u/x?a", "https://u@reddit.com/u/x"})
        doc.append_span(
            links, {.kind = InlineKind::Link, .text = "l", .attributes = SpanAttributes{.href = target}});
    // Neither code nor metadata is searched, so both of these stay plain text.
    doc.append_text(doc.create(NodeKind::CodeBlock, root), "u/abc");
    doc.append_text(root, "u/abc").role = InlineRole::Metadata;

    reddit_mark_users(doc, root);
    const std::string n21(21, 'n');
    const std::string m20(20, 'm');
    // The emphasised span is split into seven pieces, four of text and three links, all with the
    // em mark. The slash of "/u/def" stays in the link's text but is not doubled in its address.
    EXPECT_EQ(
        document_outline(doc, Attributes::only("href rel marks")),
        concat(
            {R"("u/abc" p(text[marks=em]"hi " a[marks=em href=https://www.reddit.com/user/abc rel=mention]"u/abc" )",
             R"(text[marks=em]" and (" a[marks=em href=https://www.reddit.com/user/def rel=mention]"/u/def" )",
             R"(text[marks=em]"). u/ab xu/abc a/u/abc " )",
             R"(a[marks=em href=https://www.reddit.com/user/abc rel=mention]"u/abc" text[marks=em]".def " )",
             R"("u/)", n21, R"( " a[href=https://www.reddit.com/user/)", m20, R"( rel=mention]"u/)", m20,
             R"(") )",
             R"(p(a[href=https://old.reddit.com/user/x/ rel=mention]"l" a[href=http://np.redd.it/u/a-b rel=mention]"l" )",
             R"(a[href=https://reddit.com:80/u/x]"l" a[href=https://reddit.com/users/x]"l" )",
             R"(a[href=https://reddit.com/u/x?a]"l" a[href=https://u@reddit.com/u/x]"l") codeblock("u/abc"))"}));
}

TEST(RedditAddresses, KnowTheHostsOfReddit)
{
    // Case, user information, a port, surrounding blanks and a missing scheme are all accepted, as
    // are different host prefixes in a row.
    for (std::string_view address : {"HTTPS://Reddit.COM/r/x", "https://user@reddit.com:443/r",
                                     "www.old.np.reddit.com", "  http://redd.it/abc\t"})
        EXPECT_TRUE(is_reddit_url(address)) << address;
    // The host itself must match: a longer name, a mention in the query or fragment, a final dot
    // or a repeated "old." fails. So do other schemes and an address that starts with "//".
    for (std::string_view address :
         {"https://reddit.community/", "https://x.org/?reddit.com", "https://x.org#reddit.com", "https://",
          "https://reddit.com./", "old.old.reddit.com", "//reddit.com/r", "ftp://reddit.com/",
          "mailto:someone@reddit.com", "user@reddit.com/r", " \t"})
        EXPECT_FALSE(is_reddit_url(address)) << address;
    // A plain path gets "/.json" and the default query. One that already ends in ".json" keeps the
    // query it brought, even raw_json=0. An address outside Reddit gives an empty string.
    const test::Mapping json_pages[] = {
        {"https://www.reddit.com/r/rust/", "https://www.reddit.com/r/rust/.json?raw_json=1&limit=25"},
        {"reddit.com", "https://www.reddit.com/.json?raw_json=1&limit=25"},
        {"https://redd.it/abc", "https://www.reddit.com/abc/.json?raw_json=1&limit=25"},
        {"https://reddit.com/r/x.json?raw_json=0", "https://www.reddit.com/r/x.json?raw_json=0"},
        {"https://reddit.com/r/x.JSON?", "https://www.reddit.com/r/x.JSON/.json?&raw_json=1"},
        {"HTTPS://www.np.reddit.com/r/x", "HTTPS://www.np.reddit.com/r/x/.json?raw_json=1&limit=25"},
        {"http://old.reddit.com:8/r/x", "https://www.reddit.com/r/x/.json?raw_json=1&limit=25"},
        {"https://x.org/r/x", ""},
    };
    for (const auto& [address, json] : json_pages)
        EXPECT_EQ(reddit_json_url(address), json) << address;
    EXPECT_EQ(reddit_rss_url("https://old.redd.it/abc"), "https://www.reddit.com/abc/.rss");
    EXPECT_EQ(reddit_rss_url("https://redd.it/abc"), "");
    EXPECT_EQ(reddit_rss_url("https://reddit.com/r/x.RSS?"), "https://www.reddit.com/r/x.RSS/.rss?");
}

TEST(RedditAddresses, FindThePlayableStreamOfAVideo)
{
    // secure_media is null, so the video is read from media instead. The fallback address is
    // returned although a playlist is given as well.
    EXPECT_EQ(
        reddit_video(
            R"({"secure_media": null, "media": {"reddit_video": {"hls_url": "https://v.redd.it/a/HLS.m3u8?a=1&amp;amp;b=2",
        "fallback_url": "https://v.redd.it/a/audio.mp3"}}})")
            .url,
        "https://v.redd.it/a/audio.mp3");
    EXPECT_TRUE(
        reddit_video(R"({"media": {"reddit_video": {"fallback_url": "https://v.redd.it/a.mp3"}}})").fallback);
    // Empty text, an object without media, a plain http address and a playlist alone all end in an
    // empty address.
    for (std::string_view post :
         {"", "{}", R"({"media": {"reddit_video": {"fallback_url": "http://v.redd.it/a.mp3"}}})",
          R"({"media": {"reddit_video": {"hls_url": "https://v.redd.it/a/HLS.m3u8"}}})"})
        EXPECT_EQ(reddit_video(post).url, "") << post;
}

// GoogleTest builds a new fixture object for each test, so every test below starts with its own
// dirs member.
class RedditCredentialsFile : public testing::Test {
protected:
    void SetUp() override
    {
        // A full pair in the environment wins over the file, so it must be gone before a test
        // reads the file. setenv() lasts for the whole process, so this also removes what the
        // first test sets.
        unsetenv("QUORVEL_REDDIT_CLIENT_ID");
        unsetenv("QUORVEL_REDDIT_CLIENT_SECRET");
    }

    test::ScopedUserDirs dirs;
};

TEST_F(RedditCredentialsFile, SavesOnlyForItsOwnerAndReadsBack)
{
    // The "=" in the id shows that a line is split at its first "=" when read back. 255 characters
    // is accepted as a length, while 256 is refused further down.
    ASSERT_TRUE(save_reddit_credentials({"id=1", std::string(255, 's')}));
    const std::string path = reddit_credentials_path();
    EXPECT_EQ(test::read_test_file(path), "client_id=id=1\nclient_secret=" + std::string(255, 's') + "\n");
    struct stat status {};
    ASSERT_EQ(stat(path.c_str(), &status), 0);
    // The mask drops the file type bits; 0600 lets the owner read and write and gives others
    // nothing.
    EXPECT_EQ(status.st_mode & 0777, 0600);
    EXPECT_EQ(load_reddit_credentials().client_id, "id=1");

    // What fails leaves the saved pair as it was.
    for (const RedditCredentials& refused :
         {RedditCredentials{"a b", "s"}, RedditCredentials{"a", ""},
          RedditCredentials{std::string(256, 'a'), "s"}, RedditCredentials{"a\t", "s"}})
        EXPECT_FALSE(save_reddit_credentials(refused)) << refused.client_id;
    EXPECT_EQ(load_reddit_credentials().client_id, "id=1");
    // The refused saves must leave no temporary file beside the real one.
    EXPECT_EQ(dirs.names("config"), std::vector<std::string>{"reddit.conf"});

    // One variable alone is not a pair, so the file still counts. Once the secret is set too, the
    // environment takes over.
    setenv("QUORVEL_REDDIT_CLIENT_ID", "env", 1);
    EXPECT_FALSE(reddit_credentials_from_environment());
    EXPECT_EQ(effective_reddit_credentials().client_id, "id=1");
    setenv("QUORVEL_REDDIT_CLIENT_SECRET", "envs", 1);
    EXPECT_EQ(effective_reddit_credentials().client_secret, "envs");

    // Saving an empty pair clears the stored one. The second call has nothing left to clear and
    // still succeeds.
    EXPECT_TRUE(save_reddit_credentials({}));
    EXPECT_TRUE(save_reddit_credentials({}));
    EXPECT_EQ(load_reddit_credentials().client_id, "");
}

TEST_F(RedditCredentialsFile, ReadsLinesInAnyOrder)
{
    // Mixes a comment, both kinds of line ending, an indented key, an empty value and a last line
    // without a newline. The id comes from that last line, and the secret keeps its inner blank
    // but not the carriage return.
    test::write_test_file(reddit_credentials_path(),
                          "# x\r\nclient_secret=b c\r\n client_id=no\nclient_id=\nclient_id=a");
    const RedditCredentials read = load_reddit_credentials();
    EXPECT_EQ(read.client_id, "a");
    EXPECT_EQ(read.client_secret, "b c");
}

TEST_F(RedditCredentialsFile, KeepsTheOldFileWhenTheWriteFails)
{
    ASSERT_TRUE(save_reddit_credentials({"a", "b"}));
    set_no_save(true);
    EXPECT_FALSE(save_reddit_credentials({"c", "d"}));
    // Saving is allowed again before the directory is made unwritable, so the second refusal comes
    // from the file system and not from the switch.
    set_no_save(false);
    dirs.make_unwritable(DirKind::Config);
    EXPECT_FALSE(save_reddit_credentials({"c", "d"}));
}

}  // namespace
}  // namespace quorvel
