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

void report(const ReplaceFailure& failure)
{
    const char* const path = failure.path.c_str();
    switch (failure.step) {
    case ReplaceStep::Target: return;
    case ReplaceStep::Directory:
        std::fprintf(stderr, "quorvel: cannot create %s: %s\n", path, failure.reason.c_str());
        return;
    case ReplaceStep::Temporary:
    case ReplaceStep::Write: std::fprintf(stderr, "quorvel: cannot write %s\n", path); return;
    case ReplaceStep::Rename:
        std::fprintf(stderr, "quorvel: cannot replace %s: %s\n", path, failure.reason.c_str());
        return;
    }
}

}  // namespace

std::optional<ReplaceFailure> replace_file(const std::string& target, std::string_view data,
                                           FileAccess access)
{
    const fs::path directory = fs::path(target).parent_path();
    if (target.find('\0') != std::string::npos || directory.empty())
        return ReplaceFailure{ReplaceStep::Target, target,
                              std::make_error_code(std::errc::invalid_argument).message()};
    std::error_code error;
    fs::create_directories(directory, error);
    if (error)
        return ReplaceFailure{ReplaceStep::Directory, directory.string(), error.message()};

    const std::string temporary = temporary_sibling(target);
    FileHandle file = create_file(temporary, access);
    if (!file) {
        remove_file(temporary);
        return ReplaceFailure{ReplaceStep::Temporary, temporary, {}};
    }
    if (access == FileAccess::Ordinary)
        inherit_permissions(temporary, target);
    if (!write_and_close(std::move(file), data)) {
        remove_file(temporary);
        return ReplaceFailure{ReplaceStep::Write, temporary, {}};
    }

    fs::rename(temporary, target, error);
    if (error) {
        remove_file(temporary);
        return ReplaceFailure{ReplaceStep::Rename, target, error.message()};
    }
    return std::nullopt;
}

bool write_file_atomic(const std::string& target, std::string_view data, FileAccess access)
{
    const std::optional<ReplaceFailure> failure = replace_file(target, data, access);
    if (failure)
        report(*failure);
    return !failure;
}

bool write_new_file(const std::string& path, std::string_view data)
{
    // Written aside and then linked under its name, which fails where anything already is: so the name is
    // taken only by a whole file, and a crash halfway leaves at most a sibling.
    const std::string temporary = temporary_sibling(path);
    FileHandle file = create_file(temporary, FileAccess::Ordinary);
    if (!file || !write_and_close(std::move(file), data)) {
        remove_file(temporary);
        return false;
    }
    const bool linked = ::link(temporary.c_str(), path.c_str()) == 0;
    const int error = errno;
    remove_file(temporary);
    if (linked || (error != EPERM && error != EOPNOTSUPP))
        return linked;

    // A file system without links takes the file under its own name, as it is written.
    file = open_file(path, "wbx");
    if (!file)
        return false;
    const bool written = write_and_close(std::move(file), data);
    if (!written)
        remove_file(path);
    return written;
}

}  // namespace quorvel
