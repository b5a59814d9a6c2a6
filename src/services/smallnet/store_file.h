#pragma once

#include <string>
#include <string_view>

#include "foundation/atomic_file.h"

// The files of the stores in the state directory are read whole; they are written whole, and open to their
// owner alone from the first byte, with `replace_file`.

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

/// What went wrong in the words of a store in the state directory: "cannot write the identity store"
/// for the `store` "identity store", and the like.
std::string state_store_failure(const ReplaceFailure& failure, std::string_view store);

}  // namespace quorvel::smallnet
