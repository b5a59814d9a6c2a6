#include "foundation/atomic_file.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <fmt/core.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/files.h"
#include "foundation/user_dirs.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;

constexpr mode_t kOwnerOnlyMode = S_IRUSR | S_IWUSR;
constexpr mode_t kOrdinaryMode = kOwnerOnlyMode | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;

std::string temporary_sibling(const std::string& target)
{
    static std::atomic<std::uint32_t> serial = 0;
    return fmt::format("{}.tmp.{}.{}", target, ::getpid(), serial++);
}

FileHandle create_file(const std::string& path, FileAccess access)
{
    // What a crashed run left under this name would bring its own permissions, or be a link to elsewhere.
    remove_file(path);
    const mode_t mode = access == FileAccess::OwnerOnly ? kOwnerOnlyMode : kOrdinaryMode;
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (descriptor < 0)
        return nullptr;
    FileHandle file(::fdopen(descriptor, "wb"));
    if (!file)
        ::close(descriptor);
    return file;
}

/// Does its best: some file systems have no permissions, and the content matters more.
void inherit_permissions(const std::string& heir, const fs::path& predecessor)
{
    std::error_code ignored;
    const fs::file_status status = fs::status(predecessor, ignored);
    if (fs::is_regular_file(status))
        fs::permissions(heir, status.permissions() & fs::perms::all, ignored);
}

bool sync_to_disk(std::FILE* file)
{
    // EINVAL comes from a file system that has no way to sync.
    return std::fflush(file) == 0 && (::fsync(::fileno(file)) == 0 || errno == EINVAL);
}

bool write_and_close(FileHandle file, std::string_view data)
{
    if (!data.empty() && std::fwrite(data.data(), 1, data.size(), file.get()) != data.size())
        return false;
    return sync_to_disk(file.get()) && close_file(std::move(file));
}

}  // namespace

bool write_file_atomic(const std::string& target, std::string_view data, FileAccess access)
{
    if (target.find('\0') != std::string::npos || !ensure_dir(fs::path(target).parent_path().string()))
        return false;

    const std::string temporary = temporary_sibling(target);
    FileHandle file = create_file(temporary, access);
    if (file && access == FileAccess::Ordinary)
        inherit_permissions(temporary, target);
    if (!file || !write_and_close(std::move(file), data)) {
        std::fprintf(stderr, "quorvel: cannot write %s\n", temporary.c_str());
        remove_file(temporary);
        return false;
    }

    std::error_code error;
    fs::rename(temporary, target, error);
    if (error) {
        std::fprintf(stderr, "quorvel: cannot replace %s: %s\n", target.c_str(), error.message().c_str());
        remove_file(temporary);
        return false;
    }
    return true;
}

bool write_new_file(const std::string& path, std::string_view data)
{
    FileHandle file = open_file(path, "wbx");
    if (!file)
        return false;
    const bool written = write_and_close(std::move(file), data);
    if (!written)
        remove_file(path);
    return written;
}

}  // namespace quorvel
