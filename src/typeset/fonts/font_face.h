#pragma once

#include <string>

namespace quorvel {

/// Where a face is found: a font file and the place of the face within it.
struct FontFace {
    std::string path;  ///< Empty when there is no face.
    int index = 0;

    bool empty() const { return path.empty(); }
    bool operator==(const FontFace&) const = default;
};

}  // namespace quorvel
