#include "support/scoped_user_dirs.h"

#include <utility>

namespace quorvel::test {

ScopedUserDirs::ScopedUserDirs() : previous_(exchange_dir_settings({}))
{
    set_data_dir(previous_.data.path, previous_.data.source);
    set_platform_root(path());
    // As overrides too, so that they hold when the code under test records the platform's real directories.
    for (DirKind kind : kDirKinds)
        set_dir_override(kind, dir_info(kind).path);
}

ScopedUserDirs::~ScopedUserDirs()
{
    exchange_dir_settings(std::move(previous_));
}

void ScopedUserDirs::make_unwritable(DirKind kind) const
{
    set_dir_override(kind, unwritable_path());
}

}  // namespace quorvel::test
