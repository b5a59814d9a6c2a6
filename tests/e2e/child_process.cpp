/*
 * Starts a program in a forked child, polls it and keeps its exit status. A child can be reaped
 * just once, so running() stores the status in wait_status_, and the other calls ask it first: a
 * signal goes only to a child not yet reaped, whose pid the system cannot have given to another
 * process.
 */
#include "e2e/child_process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "foundation/files.h"
#include "support/system_call_filters.h"

namespace quorvel::test {
namespace {

constexpr std::chrono::seconds kPatience{40};
constexpr std::chrono::milliseconds kPollInterval{10};
constexpr int kCannotRun = 127;

// The pointers lead into the strings themselves, which must stay alive and unchanged until the
// exec.
std::vector<char*> null_terminated(std::vector<std::string>& strings)
{
    std::vector<char*> pointers;
    for (std::string& string : strings)
        pointers.push_back(string.data());
    pointers.push_back(nullptr);
    return pointers;
}

[[noreturn]] void become(Launch& launch)
{
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // O_CLOEXEC closes this descriptor at the exec, but the copies that dup2 makes stay open. They
    // share one file offset, so the two streams do not overwrite each other.
    const int output = ::open(launch.output_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ::dup2(output, STDOUT_FILENO);
    ::dup2(output, STDERR_FILENO);
    // The filter lasts through the program's start.
    if (launch.without_unnamed_files && !refuse_unnamed_files())
        ::_exit(kCannotRun);
    const std::vector<char*> arguments = null_terminated(launch.arguments);
    ::execvpe(arguments.front(), arguments.data(), null_terminated(launch.environment).data());
    // Reached only when the exec failed. Standard error already leads to the output file, so
    // output() tells the reason and wait() gives 127.
    std::perror(arguments.front());
    ::_exit(kCannotRun);
}

}  // namespace

bool eventually(const std::function<bool()>& condition)
{
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(kPollInterval);
    }
    return true;
}

ChildProcess::ChildProcess(Launch launch) : output_file_(launch.output_file), pid_(::fork())
{
    if (pid_ < 0)
        throw std::system_error(errno, std::generic_category(), "fork");
    if (pid_ == 0)
        become(launch);
}

ChildProcess::~ChildProcess()
{
    kill();
}

void ChildProcess::kill()
{
    if (!running())
        return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    if (::waitpid(pid_, &status, 0) == pid_)
        wait_status_ = status;
}

bool ChildProcess::running()
{
    // With WNOHANG, waitpid returns 0 while the child runs, which leaves the status empty.
    int status = 0;
    if (!wait_status_ && ::waitpid(pid_, &status, WNOHANG) == pid_)
        wait_status_ = status;
    return !wait_status_;
}

std::optional<int> ChildProcess::wait()
{
    // The status is read only after eventually has succeeded, as it is empty until then.
    if (!eventually([this] { return !running(); }) || !WIFEXITED(*wait_status_))
        return std::nullopt;
    return WEXITSTATUS(*wait_status_);
}

void ChildProcess::terminate()
{
    if (running())
        ::kill(pid_, SIGTERM);
}

std::string ChildProcess::output() const
{
    return read_file(output_file_).bytes;
}

}  // namespace quorvel::test
