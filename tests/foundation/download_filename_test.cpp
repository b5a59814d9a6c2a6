/*
 * Checks how a file name is chosen from a Content-Disposition header or else the address, and how
 * it is made fit for storage.
 */
#include <utility>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "foundation/download_filename.h"

namespace quorvel {
namespace {

TEST(DownloadFilename, PrefersTheExtendedParameterThenThePlainOne)
{
    // The second row passes over a charset other than UTF-8 and leaves %20 undecoded in the plain
    // parameter. In the third, the filename inside the quotes of x is not a parameter. An empty
    // first filename hides the second, so the address decides.
    for (const auto& [disposition, name] : {
             std::pair{"attachment; filename=b; FILENAME*=UTF-8''%E2%82%AC%20Rates%", "€ Rates%"},
             {"filename*=iso-8859-1''a; filename = b%20c ", "b%20c"},
             {"filename*=utf-8'en'a; x=\"; filename=no\" y; filename=\"b; \\\"c\"", "b; \"c"},
             {"filename=\"open\\", "open_"},
             {"filename= \"a\"", "\"a\""},
             {"filename=; filename=second", "address"},
             {"inline; filename", "address"},
         })
        EXPECT_EQ(download_filename("address", disposition), name) << disposition;
}

TEST(DownloadFilename, FallsBackOnTheEndOfThePath)
{
    // The path is split before it is decoded: %2F becomes a slash within the name, then an
    // underscore, and the leading dots go.
    for (const auto& [address, name] : {std::pair{"https://example.org/dir/a%20b.pdf?x=/1", "a b.pdf"},
                                        {"https://example.org", "download"},
                                        {"https://example.org/dir/", "download"},
                                        {"notes/..%2Freport.txt#p", "_report.txt"}})
        EXPECT_EQ(download_filename(address, ""), name) << address;
}

TEST(SafeName, IsOneVisibleFileNameInValidUtf8)
{
    for (const auto& [given, safe] : {std::pair{"../../x", "_.._x"},
                                      {"C:\\dir\\\x7F\n?. ", "C__dir___?"},
                                      {" . .", "download"},
                                      {"caf\xE9 \xC0\xAF é", "caf_ __ é"}})
        EXPECT_EQ(safe_name(given), safe);
    EXPECT_EQ(safe_name(std::string(300, 'a')), std::string(180, 'a'));
    // The two bytes of é would end at 181, past the limit of 180, so the whole character is
    // dropped.
    EXPECT_EQ(safe_name(std::string(179, 'a') + "é"), std::string(179, 'a'));
}

}  // namespace
}  // namespace quorvel
