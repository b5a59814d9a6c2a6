/*
 * Checks which response heads are treated as files to save and which as pages to show, from the
 * address, content type and disposition.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "store/download_names.h"

namespace quorvel {
namespace {

TEST(DownloadResponse, TellsFilesFromPages)
{
    // An attachment is a file even when it is HTML. Extensions match in any case and ignore a
    // fragment.
    const ResponseHead files[] = {
        {"a", "text/html", " Attachment; filename=a"},
        {"a.PDF#page=2"},
        {"a", "image/svg+xml"},
        {"a", "application/pdf", "inline"},
        {"a?b.xml", "binary/octet-stream"},
    };
    // A PDF name inside a query does not count, and a text type outweighs a .pdf extension. With a
    // generic binary type, feed.XML?x=1 is a page, while a?b.xml above is a file because its path
    // has no extension.
    const ResponseHead pages[] = {
        {"a.html"},
        {"get?file=a.pdf"},
        {"a.pdf", " TEXT/Plain ; charset=utf-8"},
        {"a", "application/json"},
        {"a", "application/xml"},
        {"a", "application/atom+xml"},
        {"feed.XML?x=1", "application/octet-stream"},
    };
    for (const ResponseHead& file : files)
        EXPECT_TRUE(download_response(file)) << file.address << ' ' << file.content_type;
    for (const ResponseHead& page : pages)
        EXPECT_FALSE(download_response(page)) << page.address << ' ' << page.content_type;
}

}  // namespace
}  // namespace quorvel
