#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "typeset/fonts/font_discovery.h"

// Finding faces in directories and choosing among them, for any list of faces.

namespace quorvel {

/// A scalable face that was found in a font file.
struct ScannedFace {
    static constexpr int kNormalWeight = 400;
    static constexpr int kBoldWeight = 700;
    static constexpr int kNormalWidth = 5;

    FontFace face;
    std::string family;
    FaceStyle style;
    int weight = kNormalWeight;  ///< The OpenType weight class.
    int width = kNormalWidth;    ///< The OpenType width class.
};

/// The faces of the font files lying directly in the directories. What cannot be read is passed over.
std::vector<ScannedFace> scan_faces(std::span<const std::string> dirs);

/// The faces in `font_dirs`, scanned at the first call.
const std::vector<ScannedFace>& scanned_faces();

/// Whether the name is "serif", "sans-serif", "sans", "monospace" or "mono", in lower case.
bool is_generic_family(std::string_view name);

/// The family that stands for a generic name among the faces; empty when none of the usual ones is there.
std::string_view generic_prefer(std::span<const ScannedFace> faces, std::string_view generic);

/// The first face of a family, whose name may be in any letter case; null when there is none.
const ScannedFace* first_of_family(std::span<const ScannedFace> faces, std::string_view family);

/// The face of a family that comes nearest to a style; empty when all of them contradict it.
FontFace best_face(std::span<const ScannedFace> faces, std::string_view family, FaceStyle style);

}  // namespace quorvel
