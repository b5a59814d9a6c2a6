#include "support/build_tree.h"

namespace quorvel::test {

std::filesystem::path build_dir()
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path();
}

std::filesystem::path staged_data_dir()
{
    return build_dir() / "share" / "quorvel";
}

}  // namespace quorvel::test
