#pragma once

#include <string>
#include <string_view>

namespace quorvel {

/// A Content-Type value in lower case, without its parameters.
std::string media_type_of(std::string_view content_type);

/// What is known of a response before its body. A header that is absent is empty.
struct ResponseHead {
    std::string_view address;
    std::string_view content_type;
    std::string_view content_disposition;
};

/// Whether a response is a file to save, under its `download_filename`, rather than a page to show.
bool download_response(const ResponseHead& response);

}  // namespace quorvel
