#pragma once

#include <cstdlib>

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quorvel::test {

/// The id of a process that has just ended, as that of a writer that was killed.
inline pid_t ended_process()
{
    const pid_t child = ::fork();
    if (child == 0)
        std::_Exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

}  // namespace quorvel::test
