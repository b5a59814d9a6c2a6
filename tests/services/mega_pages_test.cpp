/*
 * Checks the Markdown pages made for MEGA folders and files, and the references and key coding
 * under them. Most page cases start from one folder link, to which a suffix such as /folder/subhnd
 * is added to pick a node, and from a small listing in which parent handles form the tree. Pages
 * are compared as exact text, so order, escaping, totals and link forms are fixed here.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "document/document.h"
#include "markup/markup.h"
#include "services/hosts/host_text.h"
#include "services/hosts/mega_pages.h"
#include "services/hosts/mega_refs.h"
#include "services/service_fixture.h"

namespace quorvel {
namespace {

using testing::HasSubstr;
using testing::Not;

constexpr std::string_view kFolder = "mega:folder/abcdef!0123456789012345678901";

MegaRef folder_ref(std::string_view suffix = {})
{
    // value() needs a reference that parses, so the suffix has to keep it well formed; an empty
    // suffix names the linked folder itself.
    return parse_mega_ref(concat({kFolder, suffix})).value();
}

/// A folder "top" holding "Sub" (with one file) and two files, and a listing entry whose handle is no handle.
std::vector<MegaNode> listing()
{
    return {{.handle = "tophnd", .name = "top", .folder = true},
            {.handle = "subhnd", .parent = "tophnd", .name = "Sub", .folder = true},
            {.handle = "fileb1", .parent = "tophnd", .name = "b*.txt", .size = 2048, .time = 1700000000},
            {.handle = "filea1", .parent = "tophnd", .name = "A[1]\\", .size = 10},
            {.handle = "deep01", .parent = "subhnd", .name = "x", .size = 1048576},
            {.handle = "bad)(x", .parent = "tophnd", .name = "odd"}};
}

TEST(MegaPages, ListAFolderWithItsTotals)
{
    // Totals take in files at every depth: 2048 + 10 + 1048576 + 0 bytes is just over 1.0 MB.
    // Files are sorted by name, brackets in a label turn into parentheses, a time of zero leaves
    // the date out, and the entry with the bad handle is counted but gets no link.
    EXPECT_EQ(mega_folder_markdown(listing(), folder_ref()),
              "# top\n\n"
              "4 files, 1.0 MB\n\n"
              "## Folders\n\n"
              "- [Sub/](mega:folder/abcdef!0123456789012345678901/folder/subhnd) · 1 file, 1.0 MB\n\n"
              "## Files\n\n"
              "- [A(1)\\\\](mega:folder/abcdef!0123456789012345678901/file/filea1) · 10 bytes\n"
              "- [b\\*.txt](mega:folder/abcdef!0123456789012345678901/file/fileb1) · 2.0 KB · 2023-11-14\n"
              "- odd · 0 bytes\n");
    // Below the top, the page gains a path line, and the totals cover only the subtree, here the
    // one file of 1048576 bytes.
    EXPECT_THAT(mega_folder_markdown(listing(), folder_ref("/folder/subhnd")),
                HasSubstr("# Sub\n\nIn [top](mega:folder/abcdef!0123456789012345678901)\n\n1 file, 1.0 MB\n\n"
                          "## Files\n\n- [x]"));
    // The handle exists but belongs to a file, and a file asked for as a folder is not found.
    EXPECT_EQ(mega_folder_markdown(listing(), folder_ref("/folder/fileb1")),
              "# Not found\n\nThis folder is not part of the MEGA folder link.\n");

    // Parents that run in a circle are walked once round.
    const std::vector<MegaNode> cycle = {{.handle = "aaaaaa", .parent = "bbbbbb", .folder = true},
                                         {.handle = "bbbbbb", .parent = "aaaaaa", .folder = true},
                                         {.handle = "cccccc", .parent = "aaaaaa", .size = 1}};
    // The path stops when it would meet aaaaaa again, and cccccc is counted once for either
    // folder. Nodes without a name show their handle instead.
    EXPECT_EQ(
        mega_folder_markdown(cycle, folder_ref("/folder/aaaaaa")),
        "# (undecryptable aaaaaa)\n\n"
        "In [(undecryptable aaaaaa)](mega:folder/abcdef!0123456789012345678901/folder/aaaaaa) / "
        "[(undecryptable bbbbbb)](mega:folder/abcdef!0123456789012345678901/folder/bbbbbb)\n\n"
        "1 file, 1 bytes\n\n"
        "## Folders\n\n"
        "- [(undecryptable bbbbbb)/](mega:folder/abcdef!0123456789012345678901/folder/bbbbbb) · 1 file, 1 "
        "bytes\n\n"
        "## Files\n\n"
        "- [(undecryptable cccccc)](mega:folder/abcdef!0123456789012345678901/file/cccccc) · 1 bytes\n");
}

TEST(MegaPages, ShowAFileAndReadAsMarkup)
{
    // Name and size come from the arguments, not from the listing, which has "x" and 1048576 for
    // this handle; the listing supplies only the path. The time of zero drops the upload line.
    const std::string page = mega_file_markdown("#1 <b>", 5, 0, folder_ref("/file/deep01"), listing());
    EXPECT_EQ(page, "# \\#1 \\<b\\>\n\n"
                    "In [top](mega:folder/abcdef!0123456789012345678901) / "
                    "[Sub](mega:folder/abcdef!0123456789012345678901/folder/subhnd)\n\n"
                    "- Size: 5 bytes\n\n"
                    "[Download](mega:folder/abcdef!0123456789012345678901/file/deep01?download)"
                    " (decrypted here; MEGA limits anonymous transfers per day)\n");
    // Reading the page back shows that the escapes leave the name as plain text, neither a tag nor
    // part of the heading syntax.
    const Document doc = parse_markup(page);
    EXPECT_THAT(test::page_outline(doc), HasSubstr(R"("#1 <b>")"));

    const MegaRef file =
        parse_mega_ref("mega:file/abcdef!0123456789012345678901234567890123456789012").value();
    EXPECT_THAT(mega_file_markdown("", 0, 1700000000, file, {}),
                HasSubstr("# (unnamed)\n\n- Size: 0 bytes\n- Uploaded: 2023-11-14\n\n[Download](mega:file/"));
}

TEST(MegaPages, NameTheErrorsOfTheHost)
{
    EXPECT_EQ(mega_error_text(-9), "Not found: the MEGA link was removed or its key is wrong");
    EXPECT_EQ(mega_error_text(-401), "The owner of this MEGA link is over their transfer quota");
    EXPECT_EQ(mega_error_text(-5), "MEGA error -5");
    // Units step by 1024, so 1024 cubed is 1.0 GB; a negative size is printed as it stands,
    // without scaling.
    EXPECT_EQ(human_size(1073741824), "1.0 GB");
    EXPECT_EQ(human_size(-3), "-3 bytes");
}

TEST(MegaRefs, NameNodesAndCodeTheirKeys)
{
    // An empty handle means the folder itself, so both the file part and the download mark of the
    // reference are dropped.
    EXPECT_EQ(node_ref(folder_ref("/file/ghijkl?download"), {}, true), kFolder);
    EXPECT_EQ(node_ref(folder_ref(), "ghijkl", true), concat({kFolder, "/file/ghijkl"}));
    // Lengths 0 to 3 cover each remainder of a three-byte group.
    for (std::string_view bytes : {"", "a", "ab", "abc", "\xff\xfe"})
        EXPECT_EQ(mega_b64_decode(mega_b64_encode(bytes)), bytes);
    // The bits of fb ff split into 62, 63 and 60, written as "-", "_" and "8" with no padding.
    // Decoding also takes the "+" and "/" alphabet and trailing equals signs.
    EXPECT_EQ(mega_b64_encode("\xfb\xff"), "-_8");
    EXPECT_EQ(mega_b64_decode("+/8=="), "\xfb\xff");
    EXPECT_EQ(mega_b64_decode("===="), "");
    // One character left over after groups of four holds 6 bits, too few for a byte; an equals
    // sign inside the text and a space are refused as well.
    for (std::string_view text : {"a", "abcde", "ab=c", "ab c"})
        EXPECT_FALSE(mega_b64_decode(text)) << text;
}

}  // namespace
}  // namespace quorvel
