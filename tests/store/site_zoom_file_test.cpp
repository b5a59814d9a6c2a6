/*
 * Checks that zoom steps per site are parsed leniently and written back in a form that can be
 * read.
 */
#include <gtest/gtest.h>

#include "store/site_zoom_file.h"

namespace quorvel {
namespace {

TEST(SiteZoomFile, SkipsBadLinesAndKeepsTheFirstOfTwo)
{
    const SiteZooms expected{{"domain:a.org", 3}, {"local", -2}};
    EXPECT_EQ(
        parse_site_zooms(
            "#x=1\ndomain:a.org=+3 \r\nlocal=-2\nlocal=5\nzero=0\nlong=10000\nunit=2x\na b=1\n=1\nbare"),
        expected);
}

TEST(SiteZoomFile, WritesOnlyWhatItCanReadBack)
{
    // A key with a line break would split its line, and zero steps are not worth an entry.
    EXPECT_EQ(format_site_zooms({{"a\nb", 1}, {"none", 0}, {"service:hn", -4}}),
              "# quorvel text zoom per site: key=steps (domain > service)\nservice:hn=-4\n");
}

}  // namespace
}  // namespace quorvel
