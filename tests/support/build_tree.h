#pragma once

#include <filesystem>

namespace quorvel::test {

/// The build folder that the running test program lies in, whatever the working directory.
std::filesystem::path build_dir();

/// The data directory staged there: fonts, styles, examples and icons.
std::filesystem::path staged_data_dir();

}  // namespace quorvel::test
