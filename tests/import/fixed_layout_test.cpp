/*
 * Checks how paged files are told by their names, ordered, named after a download and turned into
 * a document. The last tests fill a FixedLayoutSource by hand and pass it to
 * fixed_layout_document, so the layout of pages and sections is checked without reading a real
 * file. What is expected of a node is found by its place among its parent's children, so a change
 * in their order shows up as several failures.
 */
#include <gtest/gtest.h>

#include "import/fixed_layout.h"

namespace quorvel {
namespace {

TEST(FixedLayout, KnowsItsFilesByTheirLastExtension)
{
    // Case is ignored and the ending must close the whole path: "pdf" has no dot, "dir.pdf/file"
    // has the ending on a folder, and a web address is refused even when it ends in ".pdf".
    for (const char* path :
         {"book.pdf", "scans/Book.DJV", "a.b/c.djvu", "comic.CBZ", "x.cbr", "x.cb7", "x.cbt"})
        EXPECT_TRUE(is_fixed_layout_path(path)) << path;
    for (const char* path :
         {"", "pdf", "notes.md", "dir.pdf/file", "https://example.org/a.pdf", "x.djvux", "x.pdf.md"})
        EXPECT_FALSE(is_fixed_layout_path(path)) << path;
}

TEST(FixedLayout, OrdersNamesAsPeopleCount)
{
    struct Case {
        const char* a;
        const char* b;
    };
    // Digits compare by value first, so 2 comes before 10 and "page01" before "page2". Ties still
    // need an order: "page1" goes before "page01", and "Page" before "page". Asking both ways
    // round shows that the order is strict, as sorting requires.
    for (const Case& c : {Case{"page2", "page10"}, Case{"page1", "page01"}, Case{"page01", "page2"},
                          Case{"Page", "page"}, Case{"", "a"}, Case{"a", "ab"}}) {
        EXPECT_TRUE(natural_less(c.a, c.b)) << c.a << " < " << c.b;
        EXPECT_FALSE(natural_less(c.b, c.a)) << c.b << " < " << c.a;
    }
    EXPECT_FALSE(natural_less("", ""));
}

TEST(FixedLayout, NamesAResponseByItsTypeOrElseItsName)
{
    struct Case {
        const char* address;
        const char* type;
        const char* name;
    };
    // A type that names a format wins and adds its ending only where one is lacking, so "download"
    // becomes "download.pdf" but "scan.djv" stays. The vague octet-stream leaves the choice to the
    // name, while text/html gives an empty name even for "book.pdf".
    for (const Case& c : {
             Case{"https://example.org/download", "application/pdf", "download.pdf"},
             Case{"https://example.org/book.pdf", "Application/PDF; charset=binary", "book.pdf"},
             Case{"https://example.org/scan.djv", "image/djvu", "scan.djv"},
             Case{"https://example.org/comic.cbz", "application/octet-stream", "comic.cbz"},
             Case{"https://example.org/archive.zip", "application/zip", ""},
             Case{"https://example.org/book.pdf", "text/html", ""},
         })
        EXPECT_EQ(fixed_layout_response_name(c.address, c.type, ""), c.name) << c.address << " " << c.type;
}

TEST(FixedLayout, CannotBeReadWithoutAPageLibrary)
{
    std::string error;
    // No book.pdf is made here: the refusal comes from the build, before the lack of a file could
    // matter.
    EXPECT_FALSE(read_fixed_layout("book.pdf", &error));
    EXPECT_EQ(error, "PDF, DjVu and comic archives need a build with plinvet");
    EXPECT_FALSE(fixed_layout_supported("book.pdf"));
}

TEST(FixedLayout, PutsPagesUnderTheSectionsOfTheOutline)
{
    FixedLayoutSource source{.title = "Atlas"};
    for (int page = 1; page <= 4; ++page)
        source.pages.push_back({.src = "p" + std::to_string(page),
                                .name = "n\"" + std::to_string(page),
                                .width = 10,
                                .height = 20});
    // Replaces the whole fourth page, so it has no src and no size, just a name and the reason it
    // failed.
    source.pages[3] = {.name = "iv", .error = "bad stream"};
    // Both entries go beyond the limits: level 0 is raised to 1, level 40 is lowered to 16, and
    // page 99 lies past the fourth and last page.
    source.outline = {{.level = 0, .title = "Maps", .page = 2}, {.level = 40, .title = "", .page = 99}};
    const Document doc = fixed_layout_document(source);
    EXPECT_EQ(doc.meta.title, "Atlas");

    const NodeIdsView top = doc.get(doc.root).children;
    ASSERT_EQ(top.size(), 2u);  // page 1, then the section that holds the rest
    EXPECT_EQ(doc.get(top[0]).kind, NodeKind::Page);
    EXPECT_EQ(doc.get(top[0]).label().view(), "page-1");
    // The double quote in the page's name has become an apostrophe.
    EXPECT_EQ(doc.get(top[0]).alt().view(), "n'1");

    const NodeView maps = doc.get(top[1]);
    EXPECT_EQ(maps.level, 1);
    // Its heading, the pages before the next entry (which points past the end), then the subsection.
    ASSERT_EQ(maps.children.size(), 5u);
    const NodeView untitled = doc.get(maps.children.back());
    EXPECT_EQ(untitled.level, 16);
    EXPECT_EQ(doc.get(untitled.children.front()).spans.front().text, "(untitled)");
    EXPECT_EQ(untitled.children.size(), 1u);
    // Index 0 is the heading and 1 and 2 are pages 2 and 3, so index 3 is page 4, which keeps its
    // label though it is now a paragraph.
    const NodeView unreadable = doc.get(maps.children[3]);
    EXPECT_EQ(unreadable.kind, NodeKind::Paragraph);
    EXPECT_EQ(unreadable.label().view(), "page-4");
    EXPECT_EQ(unreadable.spans.front().text, "Page 4 (iv) could not be read: bad stream");
}

TEST(FixedLayout, AnEmptyFileSaysSo)
{
    const Document doc = fixed_layout_document({});
    // An assertion that stops the test, since front() on an empty list is undefined.
    ASSERT_EQ(doc.get(doc.root).children.size(), 1u);
    EXPECT_EQ(doc.get(doc.get(doc.root).children.front()).spans.front().text, "This document has no pages.");
}

}  // namespace
}  // namespace quorvel
