/*
 * Checks the Markdown that directory_listing writes for a folder, first as exact text and then as
 * the document parse_markup makes of it, so that odd file names are seen to stay plain text.
 */
#include <gmock/gmock.h>

#include "import/directory_listing.h"
#include "markup/markup.h"
#include "support/document_outline.h"
#include "support/temp_dir.h"

namespace quorvel {
namespace {

using testing::HasSubstr;

TEST(DirectoryListing, ListsFoldersFirstAndHidesDotFiles)
{
    const test::TempDir dir;
    for (const char* name : {"B.md", "a.md", ".hidden", "z/inner.md"})
        dir.write(name, "");
    // The folder leads although "z" sorts last, and "a.md" comes before "B.md", which an order by
    // bytes would turn round.
    EXPECT_EQ(directory_listing(dir.path(), "datadir:"),
              "# datadir:\n\n- [z/](datadir:z/)\n- [a.md](datadir:a.md)\n- [B.md](datadir:B.md)\n");
    EXPECT_THAT(directory_listing(dir.make_dir("none"), "x"), HasSubstr("*(empty)*"));
    EXPECT_THAT(directory_listing(dir.path("missing"), "x"), HasSubstr("Cannot read directory: "));
}

TEST(DirectoryListing, NamesCannotInjectMarkup)
{
    const test::TempDir dir;
    for (const char* name : {"*a* $b$", "c\n# d", "e` [f](g) `"})
        dir.write(name, "");
    // Names with a newline or a backtick come out as code without a link.
    EXPECT_EQ(
        document_outline(parse_markup(directory_listing(dir.path(), "datadir:")), Attributes::only("href")),
        R"x(section(h("datadir:") ul(li(a[href=datadir:*a* $b$]"*a* $b$") li(code"c # d") li(code"e` [f](g) `"))))x");
}

}  // namespace
}  // namespace quorvel
