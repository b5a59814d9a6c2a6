#pragma once

#include <csignal>
#include <cstddef>
#include <cstdio>
#include <iostream>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace quorvel::test {

/// Until the end of the scope no file grows beyond `kRoom` bytes, as on a disk that fills part-way. What
/// the process prints meanwhile goes nowhere, since a redirected standard output would be such a file too:
/// so assert afterwards.
class ScopedFullDisk {
public:
    static constexpr std::size_t kRoom = 1000;

    ScopedFullDisk() : handler_(std::signal(SIGXFSZ, SIG_IGN))
    {
        silence(STDOUT_FILENO, saved_out_);
        silence(STDERR_FILENO, saved_err_);
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        const rlimit small{kRoom, previous_.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &small);
    }

    ~ScopedFullDisk()
    {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, handler_);
        restore(STDOUT_FILENO, saved_out_);
        restore(STDERR_FILENO, saved_err_);
        std::cout.clear();
        std::cerr.clear();
    }

    ScopedFullDisk(const ScopedFullDisk&) = delete;
    ScopedFullDisk& operator=(const ScopedFullDisk&) = delete;

private:
    /// Points a standard stream at the null device, which has no size to limit, keeping the old one.
    static void silence(int stream, int& saved)
    {
        std::fflush(stream == STDOUT_FILENO ? stdout : stderr);
        saved = ::dup(stream);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, stream);
        ::close(null);
    }

    static void restore(int stream, int saved)
    {
        std::fflush(stream == STDOUT_FILENO ? stdout : stderr);
        ::dup2(saved, stream);
        ::close(saved);
    }

    void (*handler_)(int);
    rlimit previous_{};
    int saved_out_ = -1;
    int saved_err_ = -1;
};

/// What `action` answers on a full disk.
template <typename Action>
auto on_full_disk(Action action)
{
    const ScopedFullDisk full;
    return action();
}

}  // namespace quorvel::test
