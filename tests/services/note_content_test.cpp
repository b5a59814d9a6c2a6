/*
 * Checks how the text of a note becomes document nodes: paragraphs, links, media and mentions.
 * note_outline() appends the content to a new document and returns a compact outline that keeps
 * only the href, rel, src and alt attributes, and the rendering tests compare that as a whole.
 * Tags supply media details and indexed mentions, and names supply labels for people. The last
 * test reads mentioned keys straight from the text, without a document.
 */
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "foundation/nostr_identifiers.h"
#include "foundation/text.h"
#include "services/nostr/note_content.h"
#include "support/document_outline.h"

namespace quorvel {
namespace {

const std::string kKey(64, 'a');
// Built from kKey, so it has to be defined after it in this file.
const std::string kNpub = nostr_bech32("npub", kKey);

std::string note_outline(std::string_view content, const std::vector<NostrTag>& tags = {},
                         const NostrNames& names = {})
{
    Document doc;
    const NodeId root = doc.create(NodeKind::Doc);
    nostr_append_content(doc, root, content, tags, names);
    return content_outline(doc, root, Attributes::only("href rel src alt"));
}

TEST(NostrNoteContent, MakesParagraphsOfBlankLinesOnly)
{
    // Only newlines in direct sequence split paragraphs; carriage returns or a space between them
    // keep the text together. Content made only of spaces gives one empty paragraph, and empty
    // content gives none.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"  plain text \n", R"(p("  plain text"))"},
        {"one\n\n\n  two", R"(p("one") p("two"))"},
        {"one\r\n\r\ntwo", "p(\"one\r\\n\r\\ntwo\")"},
        {"one\n \ntwo", R"(p("one\n \ntwo"))"},
        {"   ", R"(p(""))"},
        {"", ""},
    };
    for (const auto& [content, outline] : cases)
        EXPECT_EQ(note_outline(content), outline) << content;
}

TEST(NostrNoteContent, LinksWebAddressesWithShortLabels)
{
    // A closing full stop stays outside the link, and so does a parenthesis that the address did
    // not open. An address must not follow a letter directly, "a." is not enough as a host, and an
    // uppercase scheme is linked but stays in the label.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"see https://ex.org/a.", R"(p("see " a[href=https://ex.org/a]"ex.org/a" "."))"},
        {"(at https://ex.org/w_(x)).", R"x(p("(at " a[href=https://ex.org/w_(x)]"ex.org/w_(x)" ")."))x"},
        {"abchttps://ex.org/a", R"(p("abchttps://ex.org/a"))"},
        {"\"https://ex.org/a\"", R"(p(""" a[href=https://ex.org/a]"ex.org/a" """))"},
        {"http://a.", R"(p("http://a."))"},
        {"HTTPS://ex.org/a", R"(p(a[href=HTTPS://ex.org/a]"HTTPS://ex.org/a"))"},
    };
    for (const auto& [content, outline] : cases)
        EXPECT_EQ(note_outline(content), outline) << content;

    // A label of up to 48 bytes is shown whole; at 49 it is cut to 44 and gets an ellipsis, while
    // the href stays complete.
    EXPECT_EQ(note_outline("https://" + std::string(48, 'x')),
              concat({"p(a[href=https://", std::string(48, 'x'), "]\"", std::string(48, 'x'), "\")"}));
    EXPECT_EQ(note_outline("https://" + std::string(49, 'x')),
              concat({"p(a[href=https://", std::string(49, 'x'), "]\"", std::string(44, 'x'), "\u2026\")"}));
    // This label also has 49 bytes, but byte 44 is the first half of a two-byte character, so the
    // cut moves back to 43.
    EXPECT_EQ(note_outline("https://" + std::string(43, 'x') + "\xc3\xa9xxxx"),
              concat({"p(a[href=https://", std::string(43, 'x'), "\xc3\xa9xxxx]\"", std::string(43, 'x'),
                      "\u2026\")"}));
}

TEST(NostrNoteContent, PlacesMediaByTypeOrExtension)
{
    // The first address ends in .png but its tag says video, and the tag wins. The second has no
    // type, so its extension decides.
    const std::vector<NostrTag> tags{{"imeta", "url https://ex.org/clip.png", "m video/mp4", "alt A clip"},
                                     {"imeta", "url https://ex.org/p.gif", "alt A cat"}};
    // The extension is read without regard to case or the query. A label stays in the sentence,
    // and the image itself follows the paragraph.
    EXPECT_EQ(
        note_outline("a https://ex.org/x.JPG?size=2 b\n\nnext", tags),
        R"(p("a " a[href=https://ex.org/x.JPG?size=2]"[image]" " b") image[src=https://ex.org/x.JPG?size=2] )"
        R"(p("next"))");
    // An extension counts only at the end of the path.
    EXPECT_EQ(note_outline("https://ex.org/photo.jpg/view"),
              R"(p(a[href=https://ex.org/photo.jpg/view]"ex.org/photo.jpg/view"))");
    // Only pictures get a node of their own; video and audio stay links. The alt text goes into a
    // video's label but onto the image node of a picture.
    EXPECT_EQ(
        note_outline("https://ex.org/clip.png https://ex.org/p.gif https://ex.org/s.mp3", tags),
        R"(p(a[href=https://ex.org/clip.png]"[video: A clip]" " " a[href=https://ex.org/p.gif]"[image]" " " )"
        R"(a[href=https://ex.org/s.mp3]"[audio]") image[alt=A cat src=https://ex.org/p.gif])");
}

TEST(NostrNoteContent, LinksPeopleAndNotes)
{
    const std::string note = nostr_bech32("note", kKey);
    const std::string nprofile_text = "nprofile1qqs" + std::string(kNpub.substr(5));
    // An uppercase npub is accepted and its href written in lowercase; names are looked up by hex
    // key.
    EXPECT_EQ(note_outline("hi nostr:" + ascii_upper(kNpub) + "!", {}, {{kKey, "Alice"}}),
              concat({"p(\"hi \" a[href=nostr:", kNpub, " rel=mention]\"@Alice\" \"!\")"}));
    // Without a known name, the label is the first 12 characters of the npub.
    EXPECT_EQ(note_outline("nostr:" + kNpub),
              concat({"p(a[href=nostr:", kNpub, " rel=mention]\"@", kNpub.substr(0, 12), "\u2026\")"}));
    // Plain hex after the scheme is read as a note id and not as a person, so it gets no mention
    // mark.
    EXPECT_EQ(note_outline("nostr:" + kKey),
              concat({"p(a[href=nostr:", note, "]\"", note.substr(0, 14), "\u2026\")"}));
    EXPECT_EQ(note_outline("x nostr:naddr1qq y"), R"(p("x nostr:naddr1qq y"))");
}

TEST(NostrNoteContent, FollowsIndexReferencesToKeysAndIds)
{
    const std::vector<NostrTag> tags{{"p", ascii_upper(kKey)}, {"t", kKey}};
    // The number is a zero-based index into the tags, and the uppercase key there is folded before
    // the name is looked up.
    EXPECT_EQ(note_outline("to #[0]", tags, {{kKey, "Alice"}}),
              concat({"p(\"to \" a[href=nostr:", kNpub, " rel=mention]\"@Alice\")"}));
    // Tag 1 holds valid hex but is a "t" tag, index 2 is past the end, and the last number does
    // not fit in 64 bits and must not wrap round to a real index. All stay text.
    EXPECT_EQ(note_outline("to #[1] and #[2] and #[99999999999999999999999]", tags),
              R"(p("to #[1] and #[2] and #[99999999999999999999999]"))");
}

TEST(NostrNoteContent, ListsTheMentionedPeople)
{
    const std::string note = nostr_bech32("note", kKey);
    // Repeats are kept, so the caller gets the key twice. The note is no person, and a scheme with
    // a letter before it does not count.
    EXPECT_EQ(nostr_mentioned_pubkeys(
                  concat({"a nostr:", kNpub, " b xnostr:", kNpub, " nostr:", note, " NOSTR:", kNpub})),
              (std::vector<std::string>{kKey, kKey}));
    EXPECT_TRUE(nostr_mentioned_pubkeys("nostr:").empty());
}

}  // namespace
}  // namespace quorvel
