#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Each decoder answers the whole output or nothing: input that is damaged or cut short fails, and so does
// input that would decode to more than `cap` bytes.

namespace quorvel {

/// Decodes a bare DEFLATE stream (RFC 1951). On success `consumed` receives the stream's length in bytes.
std::optional<std::string> inflate_raw(std::string_view input, std::size_t cap,
                                       std::size_t* consumed = nullptr);

/// Decodes the first member of a gzip stream (RFC 1952) and checks its trailer.
std::optional<std::string> gunzip(std::string_view input, std::size_t cap);

/// Decodes a zlib stream (RFC 1950) and checks its trailer.
std::optional<std::string> zlib_inflate(std::string_view input, std::size_t cap);

/// Undoes the codings that a Content-Encoding value lists; also absent when there is nothing to undo.
std::optional<std::string> decode_content_encoding(std::string_view encoding, std::string_view body,
                                                   std::size_t cap);

}  // namespace quorvel
