#pragma once

#include <string>

namespace quorvel {

/// Offers a picture file on the clipboard as a BMP. Returns the reason for a failure, else an empty text.
std::string copy_image_file_to_clipboard(const std::string& path);

}  // namespace quorvel
