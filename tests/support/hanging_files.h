#pragma once

#include <string>
#include <vector>

#include "foundation/work_apart.h"

namespace quorvel::test {

/// Makes every opening of the files named hang, as a read of a file on a stalled network mount does, until
/// they are released: the thread that opens one waits in the file layer. Regular files all the same, which
/// no check of the file's type tells from any other. One at a time. While it lives, the window's thread waits
/// for a read apart only as long as it allows, also within `PatientWaits`.
class HangingFiles {
public:
    explicit HangingFiles(std::vector<std::string> paths);
    /// Releases the files, and lets the threads that wait on them go on.
    ~HangingFiles();
    HangingFiles(const HangingFiles&) = delete;
    HangingFiles& operator=(const HangingFiles&) = delete;

    void release();

    /// How many threads have begun to wait on the files.
    int waits_begun() const;

private:
    WaitAllowance kept_;
};

}  // namespace quorvel::test
