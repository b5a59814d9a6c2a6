/*
 * Reads store files whole and replaces them through a temporary file. A replacement creates the
 * directory, writes and closes a file that only its owner can open, and renames it over the
 * target, so a reader meets either the old contents or the new. Each step that fails returns its
 * own code, which `state_store_failure` turns into a message.
 */
#include "services/smallnet/private_file.h"

#include <chrono>
#include <filesystem>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/files.h"
#include "foundation/text.h"

namespace quorvel::smallnet {
namespace {

namespace fs = std::filesystem;

/// Created for its owner alone, so that no other user can open it even while it is still empty.
FileHandle create_private(const std::string& path)
{
    // `O_EXCL` below refuses a path that exists, so a leftover has to go first. The flag also
    // ensures that the file is a new one with these permissions, not one that somebody else made
    // in between.
    remove_file(path);
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (descriptor < 0)
        return nullptr;
    FileHandle file(::fdopen(descriptor, "wb"));
    // A failed `fdopen` does not take over the descriptor, which would otherwise leak.
    if (!file)
        ::close(descriptor);
    return file;
}

}  // namespace

StoreFile read_store_file(const std::string& path)
{
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    // Tested before `error`, which may be set for a missing file as well.
    if (status.type() == fs::file_type::not_found)
        return {};
    if (error)
        return {.outcome = StoreFile::Outcome::Uninspectable, .reason = error.message()};
    // Opening once beforehand tells a file that cannot be opened from one that fails while being
    // read.
    if (!open_file(path, "rb"))
        return {.outcome = StoreFile::Outcome::Unreadable};
    FileContents contents = read_file(path);
    if (!contents)
        return {.outcome = StoreFile::Outcome::Broken};
    return {.outcome = StoreFile::Outcome::Read, .bytes = std::move(contents.bytes)};
}

std::string state_store_failure(const ReplaceFailure& failure, std::string_view store)
{
    switch (failure.step) {
    case ReplaceStep::Directory: return "cannot create the state directory: " + failure.reason;
    case ReplaceStep::Temporary: return concat({"cannot create a temporary ", store});
    case ReplaceStep::Write: break;
    case ReplaceStep::Rename: return concat({"cannot update the ", store, ": ", failure.reason});
    }
    return concat({"cannot write the ", store});
}

std::string temporary_sibling(const std::string& path, unsigned serial)
{
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    const long long nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
    return path + ".tmp-" + std::to_string(nanoseconds) + "-" + std::to_string(serial);
}

std::optional<ReplaceFailure> replace_private_file(const std::string& path, const std::string& temporary,
                                                   std::string_view text)
{
    std::error_code error;
    const fs::path parent = fs::path(path).parent_path();
    fs::create_directories(parent, error);
    // A bare file name has no parent and is refused as an invalid argument, even though `error` is
    // clear.
    if (error || parent.empty())
        return ReplaceFailure{ReplaceStep::Directory,
                              error ? error.message()
                                    : std::make_error_code(std::errc::invalid_argument).message()};

    FileHandle file = create_private(temporary);
    if (!file)
        return ReplaceFailure{ReplaceStep::Temporary, {}};
    const bool written = write_bytes(file, text);
    // Closing comes first in the condition so that it happens even after a failed write. Its
    // result counts too, since buffered bytes may reach the disk only then.
    if (!close_file(std::move(file)) || !written) {
        remove_file(temporary);
        return ReplaceFailure{ReplaceStep::Write, {}};
    }
    // The temporary has to lie on the same file system as the target, as a rename does not cross
    // from one to another.
    fs::rename(temporary, path, error);
    if (error) {
        remove_file(temporary);
        return ReplaceFailure{ReplaceStep::Rename, error.message()};
    }
    return std::nullopt;
}

}  // namespace quorvel::smallnet
