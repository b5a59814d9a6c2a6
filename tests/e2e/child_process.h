#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

namespace quorvel::test {

/// Polls until the condition holds. False when it still does not after a time that suits a loaded machine.
[[nodiscard]] bool eventually(const std::function<bool()>& condition);

struct Launch {
    std::vector<std::string> arguments;    ///< The program first, looked up in the test's own `PATH`.
    std::vector<std::string> environment;  ///< All of it, as "NAME=value".
    std::string output_file;               ///< Receives standard output and standard error.
    /// The program runs as on a file system that makes no files without a name (vfat, SMB, NFS).
    bool without_unnamed_files = false;
};

/// A running program, which outlives neither this object nor the test process.
class ChildProcess {
public:
    explicit ChildProcess(Launch launch);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool running();
    pid_t pid() const { return pid_; }

    /// Waits for the exit code; nothing when the program runs on or a signal ended it.
    std::optional<int> wait();

    /// Asks the program to end.
    void terminate();

    /// Ends the program at once, as a crash would, and waits until it is gone.
    void kill();

    /// What it has printed so far.
    std::string output() const;

private:
    std::string output_file_;
    pid_t pid_ = 0;
    std::optional<int> wait_status_;
};

}  // namespace quorvel::test
