#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quorvel::test {

/// The whole content of a file. Throws, and so fails the test, when it cannot be read.
std::string read_test_file(const std::string& path);

/// Writes a file, creating its directories. Throws, and so fails the test, when it cannot.
void write_test_file(const std::string& path, std::string_view bytes);

/// A new, empty directory that is removed with all it holds at the end of the scope.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    /// The canonical path of the directory.
    const std::string& path() const { return root_; }

    /// The path of something within it, which need not exist.
    std::string path(std::string_view relative) const;

    /// Writes a file within it, creating its directories, and returns the file's path.
    std::string write(std::string_view relative, std::string_view bytes) const;

    std::string read(std::string_view relative) const;

    /// Creates a directory within it and returns that directory's path.
    std::string make_dir(std::string_view relative) const;

    /// The sorted names in the directory, or in one of its subdirectories.
    std::vector<std::string> names(std::string_view relative = {}) const;

    /// A path below a regular file, which not even root can write to.
    std::string unwritable_path() const;

private:
    std::string root_;
};

}  // namespace quorvel::test
