#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Nothing here throws or prints. Symbolic links are followed, and a path that holds a zero byte names no
// file.

namespace quorvel {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

/// An open file that closes itself.
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

/// Opens a file with an `fopen` mode. Null on failure, with the reason in `errno`.
FileHandle open_file(const std::string& path, const char* mode);

/// Writes to an open file. False when this or an earlier write failed.
[[nodiscard]] bool write_bytes(const FileHandle& file, std::string_view bytes);

/// Closes a file that was written to. False when it was not open, or a write or the close failed.
[[nodiscard]] bool close_file(FileHandle file);

enum class ReadStatus {
    Ok,
    Missing,     ///< Nothing is there, so nothing is lost by writing a new file.
    Unreadable,  ///< Something is there, but it is no regular file or could not be read.
    TooLarge,
};

/// The outcome of reading a file; true when the reading succeeded.
struct FileContents {
    ReadStatus status = ReadStatus::Missing;
    std::string bytes;  ///< Empty on failure.
    std::string error;  ///< The reason for a failure, such as "Permission denied", without the path.

    explicit operator bool() const { return status == ReadStatus::Ok; }
};

constexpr std::size_t kDefaultFileCap = std::size_t{256} << 20;

/// Reads a whole regular file of at most `max_bytes`. Pipes and devices are refused without blocking.
FileContents read_file(const std::string& path, std::size_t max_bytes = kDefaultFileCap);

/// Reads the first `count` bytes of a regular file, or all of a shorter one.
FileContents read_file_head(const std::string& path, std::size_t count);

/// Whether anything at all is at `path`, where a link counts as what it leads to.
bool path_exists(const std::string& path);

/// Whether anything has the name `path`, a link that leads nowhere too: what a new file cannot take.
bool name_taken(const std::string& path);

/// Whether `path` names a regular file.
bool file_exists(const std::string& path);

/// Whether `path` names a directory.
bool directory_exists(const std::string& path);

/// The absolute path with its links and dots resolved as far as it exists; unchanged when that fails.
std::string canonical_or_same(std::string_view path);

/// What the file system knows of a regular file; equal stamps mean an unchanged file.
struct FileStamp {
    std::uint64_t size = 0;
    std::int64_t modified_ns = 0;  ///< Nanoseconds since the Unix epoch.

    std::int64_t modified_seconds() const { return modified_ns / 1'000'000'000; }
    bool operator==(const FileStamp&) const = default;
};

/// The size and modification time of a regular file; nothing for any other path.
std::optional<FileStamp> file_stamp(const std::string& path);

/// Sets the modification time of an existing file to now.
bool touch_file(const std::string& path);

/// Deletes a file, or a link itself. True when this call removed it.
bool remove_file(const std::string& path);

struct DirectoryEntry {
    std::string name;
    std::string path;
};

/// What lies directly in a directory, in byte order of the names; empty when it cannot be read.
std::vector<DirectoryEntry> list_directory(const std::string& dir);

/// The value of an environment variable; empty when it is not set.
std::string environment_value(const char* name);

}  // namespace quorvel
