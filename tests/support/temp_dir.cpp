/*
 * Gives tests files and directories that exist only for the length of a scope. The constructor
 * makes a uniquely named directory, and the other members turn a relative name into a path below
 * it and pass that to the free functions or to the filesystem library. Failures are thrown, except
 * during removal.
 */
#include "support/temp_dir.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "foundation/files.h"

namespace quorvel::test {

namespace fs = std::filesystem;

std::string read_test_file(const std::string& path)
{
    FileContents contents = read_file(path);
    if (!contents)
        throw std::runtime_error("cannot read " + path + ": " + contents.error);
    // A member of a local is not moved implicitly on return, so without the move the bytes would
    // be copied.
    return std::move(contents.bytes);
}

void write_test_file(const std::string& path, std::string_view bytes)
{
    // A bare file name has an empty parent path; making it absolute first gives it a real
    // directory.
    fs::create_directories(fs::absolute(path).parent_path());
    std::ofstream file(path, std::ios::binary);
    // Flushing here brings out a write error that would otherwise pass unseen when the destructor
    // closes the file.
    if (!(file << bytes << std::flush))
        throw std::runtime_error("cannot write " + path);
}

TempDir::TempDir() : root_(fs::canonical(fs::temp_directory_path()) / "quorvel-test-XXXXXX")
{
    // mkdtemp overwrites the six X's in place, so afterwards `root_` holds the real name.
    if (!::mkdtemp(root_.data()))
        throw std::system_error(errno, std::generic_category(), "cannot create " + root_);
}

TempDir::~TempDir()
{
    // The overload with an error code reports instead of throwing, since an exception leaving a
    // destructor would end the program.
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

std::string TempDir::path(std::string_view relative) const
{
    return fs::path(root_) / relative;
}

std::string TempDir::write(std::string_view relative, std::string_view bytes) const
{
    write_test_file(path(relative), bytes);
    return path(relative);
}

std::string TempDir::read(std::string_view relative) const
{
    return read_test_file(path(relative));
}

std::string TempDir::make_dir(std::string_view relative) const
{
    fs::create_directories(path(relative));
    return path(relative);
}

std::vector<std::string> TempDir::names(std::string_view relative) const
{
    std::vector<std::string> names;
    for (DirectoryEntry& entry : list_directory(path(relative)))
        names.push_back(std::move(entry.name));
    return names;
}

std::string TempDir::unwritable_path() const
{
    return write("obstacle", "") + "/below";
}

}  // namespace quorvel::test
