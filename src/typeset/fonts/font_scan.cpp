/*
 * Reads font files with FreeType into a flat list of `ScannedFace` and picks from such a list by
 * family and style. `scan_faces` selects files by extension, `scan_file` goes through the faces of
 * one, and `scan_face` records the usable ones. `best_face` resolves a generic family, rejects
 * faces with a negative `style_score` and takes the one with the least `misfit`. The order of the
 * list matters, since the earlier face wins a tie.
 */
#include "typeset/fonts/font_scan.h"

#include <algorithm>
#include <cstdlib>
#include <tuple>

#include <freetype/freetype.h>
#include <freetype/tttables.h>

#include "foundation/files.h"
#include "foundation/text.h"
#include "typeset/fonts/freetype_handles.h"

namespace quorvel {
namespace {

constexpr std::string_view kFontExtensions[] = {".ttf", ".otf", ".ttc", ".otc"};

constexpr std::string_view kSerifFamilies[] = {"Noto Serif", "Droid Serif", "DejaVu Serif",
                                               "Liberation Serif", "NotoSerif"};
constexpr std::string_view kMonoFamilies[] = {"Droid Sans Mono", "Cutive Mono", "Roboto Mono",
                                              "DejaVu Sans Mono", "Noto Sans Mono"};
constexpr std::string_view kSansFamilies[] = {"Roboto", "Noto Sans", "Droid Sans", "DejaVu Sans",
                                              "Liberation Sans"};

bool names_bold(std::string_view name)
{
    return contains_ci(name, "bold");
}

bool names_italic(std::string_view name)
{
    return contains_ci(name, "italic") || contains_ci(name, "oblique");
}

// A trait counts when any source names it: FreeType's flags, the style name or, outside
// collections, the file name. "Foo-B.ttf" has the stem "Foo-B", which ends in "-b", and so is
// bold.
FaceStyle style_of(const FT_FaceRec& face, std::string_view file_name)
{
    const std::string_view style_name = face.style_name ? face.style_name : "";
    FaceStyle style{.bold = (face.style_flags & FT_STYLE_FLAG_BOLD) != 0 || names_bold(style_name),
                    .italic = (face.style_flags & FT_STYLE_FLAG_ITALIC) != 0 || names_italic(style_name)};
    // The name of a collection says nothing about any one of its faces.
    if (face.num_faces <= 1) {
        const std::string_view stem = file_name.substr(0, file_name.rfind('.'));
        style.bold |= names_bold(stem) || contains_ci(stem, "-b.") || ends_with_ci(stem, "-b");
        style.italic |= names_italic(stem) || contains_ci(stem, "-i.") || ends_with_ci(stem, "-i");
    }
    return style;
}

void scan_face(std::vector<ScannedFace>& found, const FaceHandle& face, const DirectoryEntry& file)
{
    // The null test comes first because a face that did not open arrives here as an empty handle.
    // Nameless faces are left out, so an empty family name matches nothing in the list.
    if (!face || !FT_IS_SCALABLE(face) || !face->family_name || *face->family_name == '\0')
        return;
    ScannedFace scanned{.face = {file.path, static_cast<int>(face->face_index)},
                        .family = face->family_name,
                        .style = style_of(*face, file.name)};
    // The pointer is null for a font without this table. Such a face keeps the normal weight and
    // width, but a bold one gets 700, or `misfit` would count it as 300 off a bold request.
    if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face.get(), FT_SFNT_OS2))) {
        scanned.weight = os2->usWeightClass;
        scanned.width = os2->usWidthClass;
    } else if (scanned.style.bold) {
        scanned.weight = ScannedFace::kBoldWeight;
    }
    found.push_back(std::move(scanned));
}

void scan_file(std::vector<ScannedFace>& found, const LibraryHandle& library, const DirectoryEntry& file)
{
    // The first face tells how many there are, so it stays open through the loop; if it does not
    // open, the whole file is skipped.
    const FaceHandle first = open_face(library, {file.path, 0});
    scan_face(found, first, file);
    for (int index = 1; first && index < first->num_faces; ++index)
        scan_face(found, open_face(library, {file.path, index}), file);
}

WordList preferred_families(std::string_view generic)
{
    if (generic == "serif")
        return kSerifFamilies;
    return is_one_of(generic, {"monospace", "mono"}) ? WordList(kMonoFamilies) : WordList(kSansFamilies);
}

/// A trait that was not asked for is worse than the lack of one that was.
int trait_score(bool FaceStyle::*trait, const ScannedFace& face, FaceStyle wanted)
{
    if (face.style.*trait == wanted.*trait)
        return 2;
    return face.style.*trait ? -1 : 0;
}

// Ranges from -2 to 4. For a bold upright request, bold upright scores 4, regular upright 0 + 2 =
// 2, bold italic 2 - 1 = 1, and regular italic 0 - 1 = -1, which `best_face` rejects.
int style_score(const ScannedFace& face, FaceStyle wanted)
{
    return trait_score(&FaceStyle::bold, face, wanted) + trait_score(&FaceStyle::italic, face, wanted);
}

/// Orders faces from the best fit down. Condensed and light faces share their family's name and score.
auto misfit(const ScannedFace& face, FaceStyle wanted)
{
    const int weight = wanted.bold ? ScannedFace::kBoldWeight : ScannedFace::kNormalWeight;
    // Compared from left to right, least first, hence the negated score. Width outranks weight: at
    // equal scores a face of width 3 is 2 off and loses to one of width 5, however far the
    // latter's weight is from the one wanted.
    return std::tuple(-style_score(face, wanted), std::abs(face.width - ScannedFace::kNormalWidth),
                      std::abs(face.weight - weight), face.face.index);
}

}  // namespace

std::vector<ScannedFace> scan_faces(std::span<const std::string> dirs)
{
    std::vector<ScannedFace> found;
    const LibraryHandle library = open_freetype();
    for (const std::string& dir : dirs)
        for (const DirectoryEntry& file : list_directory(dir))
            if (ends_with_any_ci(file.name, kFontExtensions))
                scan_file(found, library, file);
    return found;
}

const std::vector<ScannedFace>& scanned_faces()
{
    // Initialised once, even when several threads call. The list does not change afterwards, so
    // pointers into it from `first_of_family` stay valid.
    static const std::vector<ScannedFace> faces = scan_faces(font_dirs());
    return faces;
}

bool is_generic_family(std::string_view name)
{
    return is_one_of(name, {"serif", "sans-serif", "sans", "monospace", "mono"});
}

// The order of the built-in list decides, not that of the scan. The view returned points at a
// constant and does not depend on the life of `faces`.
std::string_view generic_prefer(std::span<const ScannedFace> faces, std::string_view generic)
{
    for (const std::string_view family : preferred_families(generic))
        if (first_of_family(faces, family))
            return family;
    return {};
}

const ScannedFace* first_of_family(std::span<const ScannedFace> faces, std::string_view family)
{
    const auto found = std::ranges::find_if(
        faces, [family](const ScannedFace& face) { return equals_ci(face.family, family); });
    return found == faces.end() ? nullptr : &*found;
}

FontFace best_face(std::span<const ScannedFace> faces, std::string_view family, FaceStyle style)
{
    if (is_generic_family(family))
        if (const std::string_view preferred = generic_prefer(faces, family); !preferred.empty())
            family = preferred;

    const ScannedFace* best = nullptr;
    for (const ScannedFace& face : faces) {
        const bool eligible = equals_ci(face.family, family) && style_score(face, style) >= 0;
        // The strict comparison keeps the earlier of two equally good faces, so directories listed
        // first win.
        if (eligible && (!best || misfit(face, style) < misfit(*best, style)))
            best = &face;
    }
    return best ? best->face : FontFace{};
}

}  // namespace quorvel
