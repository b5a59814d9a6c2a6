#pragma once

#include <csignal>
#include <cstddef>
#include <iostream>

#include <sys/resource.h>

namespace quorvel::test {

/// Until the end of the scope no file grows beyond `kRoom` bytes, as on a disk that fills part-way. That
/// holds for a redirected standard output too, so assert afterwards.
class ScopedFullDisk {
public:
    static constexpr std::size_t kRoom = 1000;

    ScopedFullDisk() : handler_(std::signal(SIGXFSZ, SIG_IGN))
    {
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        const rlimit small{kRoom, previous_.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &small);
    }

    ~ScopedFullDisk()
    {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, handler_);
        std::cerr.clear();
    }

    ScopedFullDisk(const ScopedFullDisk&) = delete;
    ScopedFullDisk& operator=(const ScopedFullDisk&) = delete;

private:
    void (*handler_)(int);
    rlimit previous_{};
};

/// What `action` answers on a full disk.
template <typename Action>
auto on_full_disk(Action action)
{
    const ScopedFullDisk full;
    return action();
}

}  // namespace quorvel::test
