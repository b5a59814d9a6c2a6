#pragma once

#include <string>
#include <string_view>
#include <system_error>

#include "foundation/files.h"

namespace quorvel {

/// Writes one download. The bytes go to a hidden file in the target folder, which gets its name only when it
/// is whole, and never that of an existing file: "a.pdf", else "a (1).pdf" and so on. A download that fails
/// or is abandoned leaves nothing behind. For one thread at a time; `error` may be null.
class DownloadFile {
public:
    DownloadFile() = default;
    DownloadFile(const DownloadFile&) = delete;
    DownloadFile& operator=(const DownloadFile&) = delete;
    ~DownloadFile() { abort(); }

    /// Starts a download into `folder`, or into the Downloads folder, abandoning any that is under way.
    bool begin(std::string_view name, std::string* error, std::string_view folder = {});

    /// False without a reason when no download is under way, as is `finish`.
    bool append(std::string_view data, std::string* error);

    bool finish(std::string* error);

    void abort();

    /// The safe form of the name given to `begin`; after `finish`, the name that the file was saved under.
    const std::string& name() const { return name_; }

    /// The file that `finish` last saved.
    const std::string& path() const { return path_; }

private:
    bool open_temp_file(const std::string& folder);
    bool take_free_name(std::string* error);

    std::string name_;
    std::string temp_path_;  ///< Empty unless the temporary file exists.
    std::string path_;
    FileHandle out_;
};

/// Copies a file to a name that must be free, or answers `std::errc::file_exists`. No part of a failed copy
/// stays.
std::error_code copy_to_new_file(const std::string& source, const std::string& destination);

}  // namespace quorvel
