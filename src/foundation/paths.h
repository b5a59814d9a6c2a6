#pragma once

#include <string>
#include <string_view>

// What a path or an address says about itself. Nothing here touches the file system.

namespace quorvel {

/// Whether the path ends with the suffix in any case.
bool path_ends_with_ci(std::string_view path, std::string_view suffix);

/// Whether the path names a PNG, JPEG, GIF or BMP file: the pictures that can be decoded.
bool is_raster_image_path(std::string_view path);

/// Whether the path ends in ".html", ".htm" or ".xhtml".
bool path_uses_html(std::string_view path);

/// Whether the address begins with "http://" or "https://" in any case.
bool is_web_url(std::string_view address);

/// Whether the address has one of the schemes over which images are fetched.
bool has_image_fetch_scheme(std::string_view address);

/// Whether a local path, or an address with an image fetch scheme, names a picture of any format.
bool is_image_url(std::string_view address);

/// Whether typed text is a path rather than an address with a scheme. A drive letter is no scheme.
bool looks_like_local_path(std::string_view text);

/// The "file://" address of a local path. UTF-8 stays as it is and backslashes become slashes.
std::string file_url(std::string_view path);

/// The local path of a "file:" address, without its query and fragment; empty for another host, a bad
/// escape or a control character.
std::string file_url_path(std::string_view address);

}  // namespace quorvel
