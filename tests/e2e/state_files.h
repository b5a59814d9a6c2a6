#pragma once

#include <optional>
#include <string>
#include <vector>

#include "foundation/temporary_siblings.h"

namespace quorvel::test {

/// The user directories of one program run, each below `root`, as the command line names them.
struct StateDirs {
    std::string root;

    std::string config() const { return root + "/config"; }
    std::string state() const { return root + "/state"; }
    std::string user_data() const { return root + "/data"; }
    std::string cache() const { return root + "/cache"; }

    /// "--config-dir", "…/config" and the like.
    std::vector<std::string> arguments() const;
};

/// What was found in the user directories after the program stopped.
struct StateReport {
    std::vector<std::string> files;   ///< Relative to the root.
    std::vector<std::string> faults;  ///< One line for each file that is not whole or not accepted.
    /// Siblings that a replacement left when it was cut short, and the notes that name them.
    std::vector<std::string> leftover;
};

/// The writer of a leftover sibling or note, by its path relative to the root; none for any other file.
std::optional<SiblingWriter> writer_of_leftover(const std::string& relative);

/// Reads every file of the configuration, state and user data directories with the program's own readers.
/// A file is whole when writing back what its reader made of it gives the same bytes; a file without
/// such a writer here must at least end where its last line does.
StateReport check_state_files(const StateDirs& dirs);

}  // namespace quorvel::test
