/*
 * Answers questions about installed fonts from the shared list `scanned_faces` and from checks of
 * fixed file paths; the functions with `fontconfig` in their names read that list too. The scan
 * takes its directories from `font_dirs`, which therefore must not ask for scanned faces itself.
 * The family and fallback lists are built at the first request and kept for the life of the
 * process, so fonts installed later do not appear in them.
 */
#include "typeset/fonts/font_discovery.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "foundation/files.h"
#include "foundation/text.h"
#include "foundation/user_dirs.h"
#include "typeset/fonts/font_scan.h"

namespace quorvel {
namespace {

constexpr std::string_view kSystemFontDirs[] = {
    "/system/fonts",
    "/system/product/fonts",
    "/product/fonts",
    "/system/system_ext/fonts",
    "/usr/share/fonts/truetype/dejavu",
    "/usr/share/fonts/TTF",
    "/usr/share/fonts",
};

constexpr std::string_view kFallbackFiles[] = {
    "DejaVuSans.ttf",
    "Roboto-Regular.ttf",
    "NotoSans-Regular.ttf",
    "NotoSansSymbols-Regular-Subsetted.ttf",
    "NotoSansSymbols-Regular.ttf",
    "NotoSansSymbols2-Regular.ttf",
    "NotoSansMath-Regular.ttf",
    "DroidSansFallback.ttf",
    "DroidSansFallbackFull.ttf",
    "NotoColorEmoji.ttf",
    "NotoColorEmojiLegacy.ttf",
};

constexpr std::string_view kChromeFamilies[] = {"DejaVu Sans", "Bitstream Vera Sans", "Liberation Sans",
                                                "FreeSans",    "Nimbus Sans L",       "Sans"};

constexpr const char* kChromeFiles[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/TTF/DejaVuSans.ttf",
    "/usr/share/fonts/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/ttf-bitstream-vera/Vera.ttf",
    "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf",
};

// Keeps the first of equal items in its place, so the order of insertion stays the order of
// preference. Families that differ in letter case count as different, and so do two faces of one
// file.
template <typename T>
void append_once(std::vector<T>& list, T item)
{
    if (std::ranges::find(list, item) == list.end())
        list.push_back(std::move(item));
}

std::vector<std::string> collect_families()
{
    std::vector<std::string> families{"serif", "sans-serif", "monospace"};
    const std::ptrdiff_t generic_count = std::ssize(families);
    for (const ScannedFace& scanned : scanned_faces())
        append_once(families, scanned.family);
    std::stable_sort(families.begin() + generic_count, families.end(), less_ci);
    return families;
}

std::vector<FontFace> collect_fallbacks()
{
    std::vector<FontFace> faces;
    const std::vector<std::string> dirs = font_dirs();
    // Names form the outer loop, so a file's rank outweighs its directory: DejaVuSans.ttf in the
    // last directory comes before Roboto-Regular.ttf in the first.
    for (const std::string_view name : kFallbackFiles)
        for (const std::string& dir : dirs)
            if (std::string path = concat({dir, "/", name}); path_exists(path))
                append_once(faces, FontFace{std::move(path)});
    for (const ScannedFace& scanned : scanned_faces())
        if (scanned.style == FaceStyle{})
            append_once(faces, scanned.face);
    return faces;
}

std::string chrome_font_file()
{
    for (const char* path : kChromeFiles)
        if (path_exists(path))
            return path;
    for (const std::string& path : {data_file("fonts/DejaVuSans.ttf"), environment_value("QUORVEL_FONT")})
        if (path_exists(path))
            return path;
    return {};
}

}  // namespace

std::vector<std::string> font_dirs()
{
    std::vector<std::string> dirs;
    if (const std::string data = data_dir(); !data.empty())
        dirs.push_back(data + "/fonts");
    for (const std::string_view dir : kSystemFontDirs)
        dirs.emplace_back(dir);
    return dirs;
}

// Compares paths as text, so another spelling of the same file finds nothing. For a collection,
// the first scanned face gives the name.
std::string fontconfig_family_from_file(std::string_view path)
{
    for (const ScannedFace& scanned : scanned_faces())
        if (scanned.face.path == path)
            return scanned.family;
    return {};
}

std::string fontconfig_pick_family(const std::vector<std::string>& names)
{
    for (const std::string& name : names) {
        // A generic name ends the search without a check that any font stands for it: "serif"
        // before "Roboto" gives "serif" even where Roboto is installed.
        if (is_generic_family(name))
            return name;
        if (const ScannedFace* scanned = first_of_family(scanned_faces(), name))
            return scanned->family;
    }
    return {};
}

FontFace fontconfig_find_face(std::string_view family, FaceStyle style)
{
    return best_face(scanned_faces(), family, style);
}

const std::vector<std::string>& fontconfig_list_families()
{
    static const std::vector<std::string> installed = collect_families();
    return installed;
}

const std::vector<FontFace>& fallback_font_faces()
{
    static const std::vector<FontFace> faces = collect_fallbacks();
    return faces;
}

// The order of families outweighs the style: asked for bold, a DejaVu Sans with just a regular
// face scores 2 in `best_face` and is returned before Bitstream Vera Sans is tried. A bold request
// that no family meets is repeated once as regular, which ends in a plain file or an empty face.
FontFace ui_font_face(bool bold)
{
    for (const std::string_view family : kChromeFamilies)
        if (FontFace face = fontconfig_find_face(family, {.bold = bold}); !face.empty())
            return face;
    return bold ? ui_font_face(false) : FontFace{chrome_font_file()};
}

}  // namespace quorvel
