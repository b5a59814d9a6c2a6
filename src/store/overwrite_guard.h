#pragma once

#include <string>

#include "foundation/files.h"

namespace quorvel {

/// Protects a file that is loaded once and then rewritten whole from memory. What could not be loaded is not
/// in memory, so rewriting would destroy it, even if the file has become readable since.
class OverwriteGuard {
public:
    /// The content of the file; empty when it is missing or unreadable.
    std::string load(const std::string& path);

    /// Notes how a reading of the file that was made elsewhere, as on a thread of its own, went.
    void note_reading(const std::string& path, ReadStatus status);

    /// Notes that what `load` gave of the file was not taken in whole, as though it could not be read.
    void missed(const std::string& path) { unread_path_ = path; }

    /// Whether nothing is there, or something that can be read and was not missed by the last `load`.
    bool may_replace(const std::string& path);

private:
    std::string unread_path_;
};

}  // namespace quorvel
