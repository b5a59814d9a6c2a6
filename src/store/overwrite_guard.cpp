#include "store/overwrite_guard.h"

#include <utility>

#include "foundation/files.h"

namespace quorvel {

std::string OverwriteGuard::load(const std::string& path)
{
    FileContents file = read_file(path);
    unread_path_ = file || file.status == ReadStatus::Missing ? std::string() : path;
    return std::move(file.bytes);
}

bool OverwriteGuard::may_replace(const std::string& path)
{
    const ReadStatus status = read_file(path).status;
    if (status == ReadStatus::Missing) {
        unread_path_.clear();
        return true;
    }
    return status == ReadStatus::Ok && path != unread_path_;
}

}  // namespace quorvel
