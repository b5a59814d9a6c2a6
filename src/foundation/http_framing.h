#pragma once

#include <cstddef>
#include <string_view>

namespace quorvel {

/// Watches the bytes of one HTTP/1.x response arrive and tells where the response ends.
struct HttpResponseFraming {
    enum class Mode {
        Head,         ///< The head is still incomplete.
        KnownLength,  ///< The body is `content_length` bytes long.
        Chunked,      ///< The body ends after its last chunk.
        UntilClose,   ///< Only the end of the connection ends the body, so it is never `complete`.
    };

    Mode mode = Mode::Head;
    std::size_t head_size = 0;       ///< The status line and the headers, with the empty line after them.
    std::size_t content_length = 0;  ///< The size of a body of known length.
    std::size_t chunk_pos = 0;       ///< Where the next unread chunk-size line begins.
    std::size_t total_size = 0;      ///< Head and body once complete; later bytes belong to what follows.
    bool complete = false;
    bool body_delimited = false;  ///< The body ends without the connection closing.
    bool keep_alive = false;      ///< The connection may carry another request afterwards.
    bool error = false;           ///< The response is malformed; this is final.

    /// Takes all the bytes received so far, from the response's first, and answers whether it is complete.
    bool update(std::string_view received);
};

}  // namespace quorvel
