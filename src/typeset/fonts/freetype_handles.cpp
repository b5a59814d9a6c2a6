#include "typeset/fonts/freetype_handles.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <freetype/freetype.h>
#include <freetype/ftglyph.h>
#include <freetype/ftsystem.h>
#include <freetype/tttables.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel {
namespace {

FT_ULong table_tag(std::string_view letters)
{
    return FT_MAKE_TAG(letters[0], letters[1], letters[2], letters[3]);
}

/// Reads from the file at `offset`; short where the file ends there, also where it was cut short since it
/// was opened, which FreeType takes for an error of the face.
unsigned long read_file_at(int fd, unsigned long offset, unsigned char* buffer, unsigned long count)
{
    ssize_t read = 0;
    do
        read = ::pread(fd, buffer, count, static_cast<off_t>(offset));
    while (read < 0 && errno == EINTR);
    return read > 0 ? static_cast<unsigned long>(read) : 0;
}

/// Whether the file still holds what it held when `opened` was taken: the same length, last written at
/// the same moment. A font written over in place keeps its name and descriptor but not these.
bool unchanged_since(int fd, const struct stat& opened)
{
    struct stat now {};
    return ::fstat(fd, &now) == 0 && now.st_size == opened.st_size &&
           now.st_mtim.tv_sec == opened.st_mtim.tv_sec && now.st_mtim.tv_nsec == opened.st_mtim.tv_nsec;
}

/// An open font file and the blocks of it read lately. A glyph is read a few bytes at a time, its metrics
/// in one table and its outline in another, near those of the glyphs before, so a few blocks save most of
/// the reads. Once the file has changed since it was opened, it reads as empty: FreeType keeps tables of
/// the file as it was, and read against another font's bytes they would give glyphs that are wrong or
/// show nothing, where a failed read sends the character to another face.
class FontFile {
public:
    FontFile(int fd, const struct stat& opened) : fd_(fd), opened_(opened) {}
    ~FontFile() { ::close(fd_); }
    FontFile(const FontFile&) = delete;
    FontFile& operator=(const FontFile&) = delete;

    unsigned long read(unsigned long offset, unsigned char* buffer, unsigned long count)
    {
        if (count >= kBlockSize)
            return still_as_opened() ? read_file_at(fd_, offset, buffer, count) : 0;
        unsigned long done = 0;
        while (done < count) {
            const Block& block = block_at(offset + done);
            const unsigned long within = offset + done - block.start;
            if (within >= block.size)
                break;
            const unsigned long taken = std::min(count - done, block.size - within);
            std::memcpy(buffer + done, block.bytes.data() + within, taken);
            done += taken;
        }
        return done;
    }

private:
    static constexpr unsigned long kBlockSize = 4096;
    static constexpr std::size_t kBlocks = 4;

    struct Block {
        unsigned long start = 0;
        unsigned long size = 0;  ///< What the file held there; 0 before the block is first read.
        std::uint64_t used = 0;
        std::array<unsigned char, kBlockSize> bytes{};
    };

    /// The block that holds `offset`, read where none does in place of the one used longest ago.
    const Block& block_at(unsigned long offset)
    {
        const unsigned long start = offset - offset % kBlockSize;
        Block* chosen = &blocks_[0];
        for (Block& block : blocks_) {
            if (block.used != 0 && block.start == start) {
                block.used = ++clock_;
                return block;
            }
            if (block.used < chosen->used)
                chosen = &block;
        }
        chosen->start = start;
        chosen->size = still_as_opened() ? read_file_at(fd_, start, chosen->bytes.data(), kBlockSize) : 0;
        chosen->used = ++clock_;
        return *chosen;
    }

    bool still_as_opened()
    {
        changed_ = changed_ || !unchanged_since(fd_, opened_);
        return !changed_;
    }

    int fd_;
    struct stat opened_;
    bool changed_ = false;
    std::array<Block, kBlocks> blocks_;
    std::uint64_t clock_ = 0;
};

unsigned long read_at(FT_Stream stream, unsigned long offset, unsigned char* buffer, unsigned long count)
{
    // With no count FreeType only asks whether it may seek there, and 0 says yes.
    if (count == 0)
        return offset > stream->size ? 1 : 0;
    return static_cast<FontFile*>(stream->descriptor.pointer)->read(offset, buffer, count);
}

void close_stream(FT_Stream stream)
{
    delete static_cast<FontFile*>(stream->descriptor.pointer);
    delete stream;
}

/// A stream that reads the file where FreeType asks; FreeType closes it with the face, or when it fails.
/// Nothing of the file is mapped: another program may empty it or write over it while it is open, and a
/// mapping would then fault at the next glyph, where a read merely comes back short.
FT_Stream file_stream(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat status {};
    if (fd < 0 || ::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size <= 0) {
        if (fd >= 0)
            ::close(fd);
        return nullptr;
    }
    auto* const stream = new FT_StreamRec{};
    stream->size = static_cast<unsigned long>(status.st_size);
    stream->descriptor.pointer = new FontFile(fd, status);
    stream->read = read_at;
    stream->close = close_stream;
    return stream;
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

void FreeTypeDeleter::operator()(FT_Glyph glyph) const
{
    FT_Done_Glyph(glyph);
}

LibraryHandle open_freetype()
{
    FT_Library library = nullptr;
    return LibraryHandle(FT_Init_FreeType(&library) == FT_Err_Ok ? library : nullptr);
}

FaceHandle open_face(const LibraryHandle& library, const FontFace& face)
{
    // FreeType takes a negative index for a mere question.
    if (!library || face.index < 0)
        return nullptr;
    FT_Stream const stream = file_stream(face.path);
    if (!stream)
        return nullptr;
    FT_Open_Args arguments{};
    arguments.flags = FT_OPEN_STREAM;
    arguments.stream = stream;
    FT_Face opened = nullptr;
    const FT_Error error = FT_Open_Face(library.get(), &arguments, face.index, &opened);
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
