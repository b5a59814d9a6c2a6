#pragma once

#include <string>
#include <string_view>

// Pictures that come over the network. All of this is safe on any thread.

namespace quorvel {

/// Whether the source, or the live address of a snapshot reference, has to be fetched.
bool is_remote_image(std::string_view src);

/// The file in which the body of a remote picture is kept; empty when there is no cache directory.
std::string remote_image_path(std::string_view src);

/// Keeps a fetched body in the URL cache, under the source's live address.
bool store_remote_image(std::string_view src, std::string_view body);

/// Whether the first bytes are those of a picture format, even one that cannot be decoded here.
bool looks_like_image(std::string_view data);

}  // namespace quorvel
