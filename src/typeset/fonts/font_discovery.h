#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "typeset/fonts/font_face.h"

// The installed fonts. The font directories are scanned once, at the first question; an empty answer
// means that nothing was found.

namespace quorvel {

/// The weight and slant wanted of a face.
struct FaceStyle {
    bool bold = false;
    bool italic = false;

    bool operator==(const FaceStyle&) const = default;
};

/// The directories that are searched, in order and without their subdirectories.
std::vector<std::string> font_dirs();

/// The family of an installed font file.
std::string fontconfig_family_from_file(std::string_view path);

/// The first of the names that is generic or installed, as the font spells it.
std::string fontconfig_pick_family(const std::vector<std::string>& names);

/// The face of a family, which may be generic, that comes nearest to a style.
FontFace fontconfig_find_face(std::string_view family, FaceStyle style = {});

/// "serif", "sans-serif" and "monospace", then the installed families in alphabetical order.
const std::vector<std::string>& fontconfig_list_families();

/// The faces to try, in order, for a character that a font lacks.
const std::vector<FontFace>& fallback_font_faces();

/// The face of the chrome's own text.
FontFace ui_font_face(bool bold);

}  // namespace quorvel
