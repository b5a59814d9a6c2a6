/*
 * Reads a store's file into an outcome that keeps a missing file apart from one that cannot be
 * used, and words the failures of replacing such a file.
 */
#include "services/smallnet/store_file.h"

#include <filesystem>
#include <system_error>

#include "foundation/files.h"
#include "foundation/text.h"

namespace quorvel::smallnet {

namespace fs = std::filesystem;

StoreFile read_store_file(const std::string& path)
{
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    // Comes before the check of `error`, which a missing file may set too; that case is an empty
    // store, not a failure.
    if (status.type() == fs::file_type::not_found)
        return {};
    if (error)
        return {.outcome = StoreFile::Outcome::Uninspectable, .reason = error.message()};
    // This trial opening separates a refusal to open from a failure in mid-read.
    if (!open_file(path, "rb"))
        return {.outcome = StoreFile::Outcome::Unreadable};
    FileContents contents = read_file(path);
    if (!contents)
        return {.outcome = StoreFile::Outcome::Broken};
    return {.outcome = StoreFile::Outcome::Read, .bytes = std::move(contents.bytes)};
}

std::string state_store_failure(const ReplaceFailure& failure, std::string_view store)
{
    switch (failure.step) {
    // Shares the wording of a directory that could not be created.
    case ReplaceStep::Target:
    case ReplaceStep::Directory: return "cannot create the state directory: " + failure.reason;
    case ReplaceStep::Temporary: return concat({"cannot create a temporary ", store});
    // Leaves the switch for the general message at the end.
    case ReplaceStep::Write: break;
    case ReplaceStep::Rename: return concat({"cannot update the ", store, ": ", failure.reason});
    }
    return concat({"cannot write the ", store});
}

}  // namespace quorvel::smallnet
