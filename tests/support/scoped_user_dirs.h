#pragma once

#include "foundation/user_dirs.h"
#include "support/temp_dir.h"

namespace quorvel::test {

/// A temporary directory that holds the user directories until the end of the scope: "config", "state",
/// "data" (with "data/downloads") and "cache", none of them created yet. Saving starts switched on, and
/// whatever the test then sets in `foundation/user_dirs.h`, `no_save` included, is undone.
class ScopedUserDirs : public TempDir {
public:
    ScopedUserDirs();
    ~ScopedUserDirs();

    /// Points a user directory at a place where every write fails, even for root.
    void make_unwritable(DirKind kind) const;

private:
    DirSettings previous_;
};

}  // namespace quorvel::test
