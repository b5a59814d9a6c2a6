/*
 * Checks how the end of an HTTP response is found from the bytes received so far. A framing object
 * is updated with the whole text from its start each time, not just the new part, and keeps what
 * it has learned between calls. Its fields then tell whether the body has a known end, whether the
 * connection can be reused and whether the response is malformed.
 */
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include <gtest/gtest.h>

#include "foundation/http_framing.h"

namespace quorvel {
namespace {

const std::string kChunkedHead = "HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, Chunked\r\n\r\n";

HttpResponseFraming framing_of(std::string_view received)
{
    HttpResponseFraming framing;
    framing.update(received);
    return framing;
}

TEST(HttpFraming, CompletesAtTheLastByteHoweverTheBytesArrive)
{
    // The first of two lengths counts, and 204 and 304 have no body whatever length they state.
    // The first chunk's five bytes are "0\r\n\r\n", which look like the closing chunk, so a search
    // for that text would stop too early.
    const std::string responses[] = {
        "HTTP/1.1 200 OK\r\nodd line\r\nCONTENT-LENGTH : 5\r\nContent-Length: 9\r\n\r\nhello",
        "HTTP/1.1 204 No Content\r\nContent-Length: 9\r\n\r\n",
        "HTTP/1.1 304\r\nContent-Length: junk\r\n\r\n",
        kChunkedHead + "5;name=x\r\n0\r\n\r\n\r\nA \r\n0123456789\r\n0\r\n\r\n",
        kChunkedHead + "0\r\nExpires: never\r\n\r\n",
    };
    for (const std::string& response : responses) {
        SCOPED_TRACE(response);
        HttpResponseFraming framing;
        // Every shorter prefix must be incomplete, including those that end within a line break.
        for (std::size_t size = 0; size < response.size(); ++size)
            ASSERT_FALSE(framing.update(response.substr(0, size))) << size;
        EXPECT_TRUE(framing.update(response));
        EXPECT_TRUE(framing.body_delimited);
        // Bytes of a following response must not count towards this one.
        EXPECT_EQ(framing_of(response + "HTTP/1.1 200 OK\r\n\r\n").total_size, response.size());
    }
}

TEST(HttpFraming, ABodyWithoutALengthEndsWithTheConnection)
{
    for (std::string_view response :
         {"HTTP/1.1 200 OK\r\n\r\nbody", "HTTP/1.1 100 Continue\r\nContent-Length: 0\r\n\r\n"}) {
        const HttpResponseFraming framing = framing_of(response);
        EXPECT_EQ(framing.mode, HttpResponseFraming::Mode::UntilClose) << response;
        EXPECT_FALSE(framing.complete || framing.body_delimited || framing.keep_alive) << response;
    }
}

TEST(HttpFraming, OnlyHttp11WithoutCloseIsKeptAlive)
{
    // A 204 ends with its head, so only the version and the Connection header differ between rows.
    const std::pair<std::string, bool> cases[] = {
        {"HTTP/1.1 204", true},
        {"HTTP/1.1 204\r\nConnection: keep-alive", true},
        {"HTTP/1.1 204\r\nConnection: TE, Close", false},
        {"HTTP/1.0 204\r\nConnection: keep-alive", false},
    };
    for (const auto& [head, keep_alive] : cases)
        EXPECT_EQ(framing_of(head + "\r\n\r\n").keep_alive, keep_alive) << head;
}

TEST(HttpFraming, AMalformedResponseStaysAnError)
{
    // 4294967296 is 2^32 and the chunk size 80000000 is 2^31 in hex. The last row is a size line
    // that reaches 1025 characters without ending.
    const std::string responses[] = {
        "HTTP/1.1\r\n\r\n",
        "HTTP/1.1 99999999999\r\n\r\n",
        "HTTP/1.1 200\r\nContent-Length: -1\r\n\r\n",
        "HTTP/1.1 200\r\nContent-Length: 4294967296\r\n\r\n",
        kChunkedHead + "\r\n",
        kChunkedHead + "0x5\r\n",
        kChunkedHead + "80000000\r\n",
        kChunkedHead + std::string(1025, '0'),
    };
    for (const std::string& response : responses) {
        HttpResponseFraming framing = framing_of(response);
        EXPECT_TRUE(framing.error) << response;
        // More bytes, even a blank line, do not clear the error.
        EXPECT_FALSE(framing.update(response + "\r\n\r\n")) << response;
    }
    // At 1024 digits the line may still end, so it is merely incomplete.
    EXPECT_FALSE(framing_of(kChunkedHead + std::string(1024, '0')).error);
}

}  // namespace
}  // namespace quorvel
