#pragma once

#include <optional>
#include <string>
#include <string_view>

// The files of the Gemini stores are written whole, and are open to their owner alone from the first byte.

namespace quorvel::smallnet {

/// What reading a store's file found.
struct StoreFile {
    enum class Outcome {
        Read,
        Missing,
        Uninspectable,  ///< Whether anything is there cannot be told.
        Unreadable,     ///< It cannot be opened.
        Broken,         ///< It opened, but reading it failed.
    };

    Outcome outcome = Outcome::Missing;
    std::string bytes;
    std::string reason;  ///< The system's, when the file could not be inspected.
};

/// Reads the whole file. A missing one is an empty store, which nothing is lost by writing.
StoreFile read_store_file(const std::string& path);

/// Where replacing a file went wrong.
enum class ReplaceStep { Directory, Temporary, Write, Rename };

struct ReplaceFailure {
    ReplaceStep step = ReplaceStep::Write;
    std::string reason;  ///< The system's, for the steps that have one.
};

/// What went wrong in the words of a store in the state directory: "cannot write the identity store"
/// for the `store` "identity store", and the like.
std::string state_store_failure(const ReplaceFailure& failure, std::string_view store);

/// A sibling of `path` that no other write of this process uses: the monotonic clock and a counter.
std::string temporary_sibling(const std::string& path, unsigned serial);

/// Writes `text` to `temporary`, which is then renamed over `path`; creates missing directories first.
/// Nothing is left at `temporary` afterwards, and a failure leaves `path` as it was.
std::optional<ReplaceFailure> replace_private_file(const std::string& path, const std::string& temporary,
                                                   std::string_view text);

}  // namespace quorvel::smallnet
