/*
 * Wraps the system's file calls so that failures come back as values. Paths go through
 * `system_name` before they reach a system call, and most questions about a file are answered by
 * `status_of`. Both whole and partial reads run through `read_regular_file`, which differs only in
 * what it does about bytes beyond the limit. Functions that report a reason take it from `errno`,
 * so no other call may come between the failure and its use.
 */
#include "foundation/files.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <ratio>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel {
namespace {

using FileStatus = struct stat;

constexpr std::size_t kReadChunk = 16 * 1024;

/// The system would stop reading at a zero byte and reach another file; the empty name reaches none.
const char* system_name(const std::string& path)
{
    return path.find('\0') == std::string::npos ? path.c_str() : "";
}

// Follows links, so a link that leads nowhere gives nothing. On failure `errno` still holds the
// reason, which `read_regular_file` uses.
std::optional<FileStatus> status_of(const std::string& path)
{
    FileStatus status{};
    if (::stat(system_name(path), &status) != 0)
        return std::nullopt;
    return status;
}

std::int64_t to_nanoseconds(const timespec& time)
{
    // Archives can leave files dated centuries away, beyond what the count can hold.
    constexpr std::int64_t kPerSecond = std::nano::den;
    // One second less than the count can hold, which leaves room to add the nanoseconds:
    // 9223372035 seconds, or about 292 years to either side of 1970.
    constexpr std::int64_t kMaxSeconds = std::numeric_limits<std::int64_t>::max() / kPerSecond - 1;
    return std::clamp<std::int64_t>(time.tv_sec, -kMaxSeconds, kMaxSeconds) * kPerSecond + time.tv_nsec;
}

FileContents read_failure(int error_number)
{
    FileContents contents;
    contents.error = std::generic_category().message(error_number);
    switch (error_number) {
    // ENOTDIR means that a parent in the path is no directory, so the file itself can't exist
    // either.
    case ENOENT:
    case ENOTDIR: contents.status = ReadStatus::Missing; break;
    case EFBIG: contents.status = ReadStatus::TooLarge; break;
    default: contents.status = ReadStatus::Unreadable; break;
    }
    return contents;
}

/// What to do about a file that goes on beyond the limit.
enum class Excess { Refuse, Ignore };

FileContents read_regular_file(const std::string& path, std::size_t limit, Excess excess)
{
    // Look before opening: opening a pipe waits for a writer, and opening a device may act on it.
    const std::optional<FileStatus> status = status_of(path);
    if (!status)
        return read_failure(errno);
    if (S_ISDIR(status->st_mode))
        return read_failure(EISDIR);
    if (!S_ISREG(status->st_mode))
        return {ReadStatus::Unreadable, {}, "Not a regular file"};

    const auto size = static_cast<std::uint64_t>(status->st_size);
    // Refuses by the reported size before anything is opened or read; the check after the loop
    // covers a size that was reported too small.
    if (size > limit && excess == Excess::Refuse)
        return read_failure(EFBIG);

    const FileHandle file = open_file(path, "rb");
    if (!file)
        return read_failure(errno);

    // The size is only a hint: a file may grow meanwhile, and generated ones claim to be empty.
    std::string bytes;
    // Capped by the limit, so the head of a huge file doesn't reserve the size of the whole.
    bytes.reserve(std::min<std::uint64_t>(size, limit));
    std::array<char, kReadChunk> chunk;
    // Each request is cut to the room left. With a limit of 20000 the requests are for 16384, 3616
    // and then 0 bytes, and the last ends the loop.
    while (const std::size_t count =
               std::fread(chunk.data(), 1, std::min(chunk.size(), limit - bytes.size()), file.get()))
        bytes.append(chunk.data(), count);

    // A count of zero can mean the end, the limit or an error; only the stream's error flag tells
    // the last apart.
    if (std::ferror(file.get()))
        return read_failure(errno);
    // At exactly the limit, one more byte decides between a file that just fits and one that goes
    // on.
    if (excess == Excess::Refuse && bytes.size() == limit && std::fgetc(file.get()) != EOF)
        return read_failure(EFBIG);
    return {ReadStatus::Ok, std::move(bytes), {}};
}

}  // namespace

FileHandle open_file(const std::string& path, const char* mode)
{
    return FileHandle(std::fopen(system_name(path), mode));
}

bool write_bytes(const FileHandle& file, std::string_view bytes)
{
    // An empty view may have a null data pointer, which must not reach `fwrite`.
    if (!bytes.empty())
        std::fwrite(bytes.data(), 1, bytes.size(), file.get());
    // The error flag stays set once a write has failed, so a caller may check only the last of
    // several writes.
    return std::ferror(file.get()) == 0;
}

bool close_file(FileHandle file)
{
    if (!file)
        return false;
    const bool written = std::ferror(file.get()) == 0;
    // Closing flushes the buffer, so it can fail after writes that seemed to succeed. `release`
    // gives up ownership, or the handle would close the file a second time. The close stands first
    // in the expression so that it happens even after a failed write.
    return std::fclose(file.release()) == 0 && written;
}

FileContents read_file(const std::string& path, std::size_t max_bytes)
{
    return read_regular_file(path, max_bytes, Excess::Refuse);
}

FileContents read_file_head(const std::string& path, std::size_t count)
{
    return read_regular_file(path, count, Excess::Ignore);
}

bool path_exists(const std::string& path)
{
    return status_of(path).has_value();
}

bool name_taken(const std::string& path)
{
    FileStatus status{};
    // `lstat` looks at the link itself, where `stat` would report a dangling one as missing.
    return ::lstat(system_name(path), &status) == 0;
}

bool file_exists(const std::string& path)
{
    return file_stamp(path).has_value();
}

bool directory_exists(const std::string& path)
{
    const std::optional<FileStatus> status = status_of(path);
    return status && S_ISDIR(status->st_mode);
}

std::string canonical_or_same(std::string_view path)
{
    std::error_code error;
    // Made absolute first, since a relative path of which nothing exists might otherwise stay
    // relative.
    std::filesystem::path resolved = std::filesystem::absolute(path, error);
    if (!error)
        resolved = std::filesystem::weakly_canonical(resolved, error);
    return error ? std::string(path) : resolved.string();
}

std::optional<FileStamp> file_stamp(const std::string& path)
{
    const std::optional<FileStatus> status = status_of(path);
    if (!status || !S_ISREG(status->st_mode))
        return std::nullopt;
    return FileStamp{static_cast<std::uint64_t>(status->st_size), to_nanoseconds(status->st_mtim)};
}

bool touch_file(const std::string& path)
{
    // A null time means now, for the access time as well. The call doesn't create a missing file.
    return ::utimensat(AT_FDCWD, system_name(path), nullptr, 0) == 0;
}

bool remove_file(const std::string& path)
{
    return ::unlink(system_name(path)) == 0;
}

std::vector<DirectoryEntry> list_directory(const std::string& dir)
{
    std::vector<DirectoryEntry> entries;
    std::error_code error;
    // `increment` reports through `error`, where `++` would throw.
    for (std::filesystem::directory_iterator it(system_name(dir), error), end; !error && it != end;
         it.increment(error))
        entries.push_back({it->path().filename().string(), it->path().string()});
    // The system lists entries in no particular order.
    std::ranges::sort(entries, {}, &DirectoryEntry::name);
    return entries;
}

std::string environment_value(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

}  // namespace quorvel
