#include "foundation/atomic_file.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <system_error>
#include <unordered_set>
#include <utility>

#include <fcntl.h>
#include <fmt/core.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/files.h"
#include "foundation/temporary_siblings.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;

constexpr mode_t kOwnerOnlyMode = S_IRUSR | S_IWUSR;
constexpr mode_t kOrdinaryMode = kOwnerOnlyMode | S_IRGRP | S_IWGRP | S_IROTH | S_IWOTH;

mode_t creation_mode(FileAccess access)
{
    return access == FileAccess::OwnerOnly ? kOwnerOnlyMode : kOrdinaryMode;
}

FileHandle adopt_descriptor(int descriptor)
{
    if (descriptor < 0)
        return nullptr;
    FileHandle file(::fdopen(descriptor, "wb"));
    if (!file)
        ::close(descriptor);
    return file;
}

FileHandle create_file(const std::string& path, FileAccess access)
{
    // What a crashed run left under this name would bring its own permissions, or be a link to elsewhere.
    remove_file(path);
    return adopt_descriptor(
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, creation_mode(access)));
}

/// Does its best: some file systems have no permissions, and the content matters more.
void inherit_permissions(std::FILE* heir, const std::string& predecessor)
{
    struct stat status {};
    if (!predecessor.empty() && ::stat(predecessor.c_str(), &status) == 0 && S_ISREG(status.st_mode))
        static_cast<void>(::fchmod(::fileno(heir), status.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO)));
}

bool write_and_sync(std::FILE* file, std::string_view data, Durability durability = Durability::Synced)
{
    if (!data.empty() && std::fwrite(data.data(), 1, data.size(), file) != data.size())
        return false;
    if (std::fflush(file) != 0)
        return false;
    // EINVAL comes from a file system that has no way to sync.
    return durability == Durability::Unsynced || ::fsync(::fileno(file)) == 0 || errno == EINVAL;
}

bool write_and_close(FileHandle file, std::string_view data, Durability durability = Durability::Synced)
{
    return write_and_sync(file.get(), data, durability) && close_file(std::move(file));
}

/// Gives a file that no name leads to the name `name`, which fails where anything already is.
bool link_unnamed_file(std::FILE* file, const std::string& name)
{
    const std::string self = fmt::format("/proc/self/fd/{}", ::fileno(file));
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    // Without /proc the descriptor itself can be linked, though only by a process that may open any file.
    return errno == ENOENT && ::linkat(::fileno(file), "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0;
}

enum class Unnamed {
    Linked,   ///< The name leads to the whole file, on the disk.
    Failed,   ///< Writing failed, or something already has the name; nothing is left behind.
    Refused,  ///< The file system makes no unnamed files or cannot link them: write a named one.
};

struct UnnamedOutcome {
    Unnamed outcome = Unnamed::Failed;
    int error = 0;  ///< The system's, where it failed.
};

/// Writes `data` into a new file in `directory` that no name leads to and, once it is whole and on the disk,
/// links it under `name`. So a kill at any moment before leaves nothing behind. The file takes the
/// permissions of `predecessor` where that is a file.
UnnamedOutcome write_unnamed_then_link(const std::string& directory, const std::string& name,
                                       std::string_view data, FileAccess access,
                                       const std::string& predecessor,
                                       Durability durability = Durability::Synced)
{
    FileHandle file =
        adopt_descriptor(::open(directory.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, creation_mode(access)));
    if (!file)
        return {Unnamed::Refused, errno};
    if (access == FileAccess::Ordinary)
        inherit_permissions(file.get(), predecessor);
    if (!write_and_sync(file.get(), data, durability))
        return {Unnamed::Failed, errno};
    if (!link_unnamed_file(file.get(), name))
        return {errno == EEXIST ? Unnamed::Failed : Unnamed::Refused, errno};
    if (close_file(std::move(file)))
        return {Unnamed::Linked};
    const int error = errno;
    remove_file(name);
    return {Unnamed::Failed, error};
}

/// Gives the whole file `temporary` the name `name` as well, or in place of its own where the file system
/// has no links; either fails where anything already has the name.
bool give_free_name(const std::string& temporary, const std::string& name)
{
    if (::link(temporary.c_str(), name.c_str()) == 0)
        return true;
    if (errno != EPERM && errno != EOPNOTSUPP)
        return false;
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    // A file system that cannot be asked to keep what is there is asked first, which leaves only a moment
    // in which another writer's file could be replaced.
    struct stat status {};
    return errno == EINVAL && ::lstat(name.c_str(), &status) != 0 && errno == ENOENT &&
           ::rename(temporary.c_str(), name.c_str()) == 0;
}

/// The directory that a path names its file in.
std::string directory_of(const std::string& path)
{
    const std::string directory = fs::path(path).parent_path().string();
    return directory.empty() ? "." : directory;
}

/// A kill leaves a sibling wherever a replacement's was linked and not yet renamed, which unnamed files do
/// not prevent, so the first new file of a run in a folder clears it of those whose writer is gone. Later
/// ones find what writers of this run left, and a folder of many, such as a conversion's, is read once.
void clear_once_a_run(const std::string& directory)
{
    static std::mutex mutex;
    static std::unordered_set<std::string> cleared;
    {
        const std::lock_guard lock(mutex);
        if (!cleared.insert(directory).second)
            return;
    }
    remove_abandoned_siblings(directory);
}

std::optional<ReplaceFailure> rename_into_place(const std::string& temporary, const std::string& target)
{
    std::error_code error;
    fs::rename(temporary, target, error);
    if (!error)
        return std::nullopt;
    remove_file(temporary);
    return ReplaceFailure{ReplaceStep::Rename, target, error.message()};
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

ReplaceFailure failure_of(ReplaceStep step, const std::string& path, int error)
{
    return {step, path, error == 0 ? std::string() : std::generic_category().message(error)};
}

}  // namespace

std::optional<ReplaceFailure> replace_file(const std::string& target, std::string_view data,
                                           FileAccess access, Durability durability)
{
    const fs::path directory = fs::path(target).parent_path();
    if (target.find('\0') != std::string::npos || directory.empty())
        return ReplaceFailure{ReplaceStep::Target, target,
                              std::make_error_code(std::errc::invalid_argument).message()};
    std::error_code error;
    fs::create_directories(directory, error);
    if (error)
        return ReplaceFailure{ReplaceStep::Directory, directory.string(), error.message()};

    // Where the file system allows, the sibling gets its name only once it is whole, so that a kill during
    // the write leaves nothing beside the target.
    const std::string temporary = next_temporary_sibling(target);
    // A kill between the link and the rename leaves the sibling too.
    const SiblingNote note(temporary);
    remove_file(temporary);
    switch (
        write_unnamed_then_link(directory.string(), temporary, data, access, target, durability).outcome) {
    case Unnamed::Linked: return rename_into_place(temporary, target);
    case Unnamed::Failed: return ReplaceFailure{ReplaceStep::Write, target, {}};
    case Unnamed::Refused: break;
    }

    FileHandle file = create_file(temporary, access);
    if (!file) {
        remove_file(temporary);
        return ReplaceFailure{ReplaceStep::Temporary, temporary, {}};
    }
    if (access == FileAccess::Ordinary)
        inherit_permissions(file.get(), target);
    if (!write_and_close(std::move(file), data, durability)) {
        remove_file(temporary);
        return ReplaceFailure{ReplaceStep::Write, temporary, {}};
    }
    return rename_into_place(temporary, target);
}

bool write_file_atomic(const std::string& target, std::string_view data, FileAccess access)
{
    const std::optional<ReplaceFailure> failure = replace_file(target, data, access);
    if (failure)
        report(*failure);
    return !failure;
}

std::optional<ReplaceFailure> create_new_file(const std::string& path, std::string_view data)
{
    const std::string directory = directory_of(path);
    clear_once_a_run(directory);
    // The name is taken only by a whole file: linking fails where anything already is.
    const UnnamedOutcome unnamed = write_unnamed_then_link(directory, path, data, FileAccess::Ordinary, {});
    switch (unnamed.outcome) {
    case Unnamed::Linked: return std::nullopt;
    case Unnamed::Failed: return failure_of(ReplaceStep::Write, path, unnamed.error);
    case Unnamed::Refused: break;
    }

    // Where the file system makes no unnamed files, a crash halfway leaves at most a sibling, which the
    // next new file in the folder clears away once its writer is gone.
    const std::string temporary = next_temporary_sibling(path);
    const SiblingNote note(temporary);
    FileHandle file = create_file(temporary, FileAccess::Ordinary);
    if (!file)
        return failure_of(ReplaceStep::Temporary, temporary, errno);
    std::optional<ReplaceFailure> failure;
    if (!write_and_close(std::move(file), data))
        failure = failure_of(ReplaceStep::Write, path, errno);
    else if (!give_free_name(temporary, path))
        failure = failure_of(ReplaceStep::Rename, path, errno);
    remove_file(temporary);
    return failure;
}

bool write_new_file(const std::string& path, std::string_view data)
{
    return !create_new_file(path, data);
}

}  // namespace quorvel
