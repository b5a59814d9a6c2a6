#include "store/overwrite_guard.h"

#include <utility>

namespace quorvel {

std::string OverwriteGuard::load(const std::string& path)
{
    FileContents file = read_file(path);
    note_reading(path, file.status);
    return std::move(file.bytes);
}

void OverwriteGuard::note_reading(const std::string& path, ReadStatus status)
{
    unread_path_ = status == ReadStatus::Ok || status == ReadStatus::Missing ? std::string() : path;
}

bool OverwriteGuard::may_replace(const std::string& path)
{
    // A file that was not taken in is not opened again, since it may be one that does not answer.
    if (path == unread_path_ && name_taken(path))
        return false;
    // One that was need only open, not be read whole again.
    const ReadStatus status = read_file_head(path, 1).status;
    if (status == ReadStatus::Missing) {
        unread_path_.clear();
        return true;
    }
    return status == ReadStatus::Ok && path != unread_path_;
}

}  // namespace quorvel
