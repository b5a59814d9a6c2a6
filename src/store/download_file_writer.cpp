/*
 * Takes a download from `begin`, which opens a temporary file, through any number of `append`
 * calls to `finish`, which closes it and gives the contents a free name in the same folder. `out_`
 * tells whether a download is under way, and `temp_path_` which file has yet to be removed. Both
 * `begin` and `finish` go through `abort`, so a failed `finish` cannot be tried again.
 */
#include "store/download_file_writer.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <utility>

#include <fmt/format.h>

#include "foundation/download_filename.h"
#include "foundation/failure.h"
#include "foundation/numbers.h"
#include "foundation/user_dirs.h"

namespace quorvel {

namespace {

namespace fs = std::filesystem;

constexpr int kTempNameAttempts = 100;
constexpr int kNameAttempts = 10'000;

/// Creates a file for writing, and fails if anything has that name.
constexpr const char* kCreateNew = "wbx";

// Must come right after the call that failed, before another one changes `errno`.
std::error_code last_error()
{
    return {errno, std::generic_category()};
}

std::string numbered_name(std::string_view name, int number)
{
    if (number == 0)
        return std::string(name);
    // "a.tar.gz" with number 1 becomes "a.tar (1).gz". Without a dot `rfind` gives `npos`, so the
    // whole name is the stem and the number goes last.
    const std::string_view stem = name.substr(0, name.rfind('.'));  // A safe name never begins with a dot.
    return fmt::format("{} ({}){}", stem, number, name.substr(stem.size()));
}

bool copy_bytes(const FileHandle& from, const FileHandle& to)
{
    std::array<char, 64 * kKibibyte> chunk;
    while (const std::size_t count = std::fread(chunk.data(), 1, chunk.size(), from.get()))
        if (!write_bytes(to, {chunk.data(), count}))
            return false;
    // `fread` answers 0 both at the end of the file and on an error, and this tells them apart.
    return std::ferror(from.get()) == 0;
}

/// Unlike a rename, neither way can replace a file that another program has just made.
std::error_code link_or_copy_to_new_file(const std::string& source, const std::string& destination)
{
    std::error_code error;
    fs::create_hard_link(source, destination, error);
    // A taken name goes straight back to the caller. Any other error, as from a file system
    // without hard links, leads to a copy.
    return !error || error == std::errc::file_exists ? error : copy_to_new_file(source, destination);
}

}  // namespace

std::error_code copy_to_new_file(const std::string& source, const std::string& destination)
{
    const FileHandle from = open_file(source, "rb");
    if (!from)
        return last_error();
    FileHandle to = open_file(destination, kCreateNew);
    // Returns without the removal below, since a file of that name would be someone else's.
    if (!to)
        return last_error();
    if (copy_bytes(from, to) && close_file(std::move(to)))
        return {};
    const std::error_code error = last_error();
    remove_file(destination);
    return error;
}

bool DownloadFile::begin(std::string_view name, std::string* error, std::string_view folder)
{
    abort();
    name_ = safe_name(name);
    const std::string target = folder.empty() ? downloads_dir() : std::string(folder);
    if (!ensure_dir(target))
        return fail(error, "cannot create Downloads directory");
    return open_temp_file(target) || fail(error, "cannot create temporary download file");
}

bool DownloadFile::append(std::string_view data, std::string* error)
{
    if (!out_)
        return false;
    return write_bytes(out_, data) || fail(error, "could not write downloaded data");
}

bool DownloadFile::finish(std::string* error)
{
    if (!out_)
        return false;
    // Closing writes out what is still buffered, so a full disk may show only here, before a final
    // name is taken.
    const bool saved =
        close_file(std::move(out_)) ? take_free_name(error) : fail(error, "could not flush downloaded data");
    // The saved file is a link or copy of its own and survives the removal of the temporary name.
    abort();
    return saved;
}

void DownloadFile::abort()
{
    out_.reset();
    if (!temp_path_.empty())
        remove_file(std::exchange(temp_path_, {}));
}

bool DownloadFile::open_temp_file(const std::string& folder)
{
    // Separates downloads of this process that read the same clock value.
    static std::atomic<std::uint64_t> sequence = 0;
    const std::uint64_t number = ++sequence;
    const std::chrono::nanoseconds clock = std::chrono::steady_clock::now().time_since_epoch();
    for (int attempt = 0; attempt < kTempNameAttempts; ++attempt) {
        const std::string name = fmt::format(".quorvel-{}-{}-{}.part", clock.count(), number, attempt);
        const std::string candidate = (fs::path(folder) / name).string();
        out_ = open_file(candidate, kCreateNew);
        if (out_) {
            // Set only once the file is made, so `abort` never removes one that this object did
            // not create.
            temp_path_ = candidate;
            return true;
        }
    }
    return false;
}

bool DownloadFile::take_free_name(std::string* error)
{
    const fs::path folder = fs::path(temp_path_).parent_path();
    for (int number = 0; number < kNameAttempts; ++number) {
        const std::string name = numbered_name(name_, number);
        const std::string candidate = (folder / name).string();
        const std::error_code failure = link_or_copy_to_new_file(temp_path_, candidate);
        // Trying each name, instead of first asking whether it is free, leaves no gap in which
        // another program could take it.
        if (failure == std::errc::file_exists)
            continue;
        if (failure)
            return fail(error, "could not save download: " + failure.message());
        name_ = name;
        path_ = candidate;
        return true;
    }
    return fail(error, "too many files with the same name");
}

}  // namespace quorvel
