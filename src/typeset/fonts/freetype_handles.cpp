#include "typeset/fonts/freetype_handles.h"

#include <freetype/freetype.h>
#include <freetype/tttables.h>

#include "foundation/files.h"

namespace quorvel {
namespace {

FT_ULong table_tag(std::string_view letters)
{
    return FT_MAKE_TAG(letters[0], letters[1], letters[2], letters[3]);
}

}  // namespace

void FreeTypeDeleter::operator()(FT_Library library) const
{
    FT_Done_FreeType(library);
}

void FreeTypeDeleter::operator()(FT_Face face) const
{
    FT_Done_Face(face);
}

LibraryHandle open_freetype()
{
    FT_Library library = nullptr;
    return LibraryHandle(FT_Init_FreeType(&library) == FT_Err_Ok ? library : nullptr);
}

FaceHandle open_face(const LibraryHandle& library, const FontFace& face)
{
    // FreeType takes a negative index for a mere question, and would wait for ever on a pipe.
    if (!library || face.index < 0 || !file_exists(face.path))
        return nullptr;
    FT_Face opened = nullptr;
    const FT_Error error = FT_New_Face(library.get(), face.path.c_str(), face.index, &opened);
    return FaceHandle(error == FT_Err_Ok ? opened : nullptr);
}

std::size_t sfnt_table_size(const FaceHandle& face, std::string_view tag)
{
    FT_ULong size = 0;
    return FT_Load_Sfnt_Table(face.get(), table_tag(tag), 0, nullptr, &size) == FT_Err_Ok ? size : 0;
}

std::vector<std::uint8_t> sfnt_table(const FaceHandle& face, std::string_view tag)
{
    FT_ULong size = sfnt_table_size(face, tag);
    std::vector<std::uint8_t> bytes(size);
    if (size == 0 || FT_Load_Sfnt_Table(face.get(), table_tag(tag), 0, bytes.data(), &size) != FT_Err_Ok)
        return {};
    return bytes;
}

}  // namespace quorvel
