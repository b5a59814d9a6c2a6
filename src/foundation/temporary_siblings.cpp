#include "foundation/temporary_siblings.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstddef>
#include <filesystem>
#include <limits>
#include <system_error>
#include <utility>

#include <fmt/core.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/files.h"
#include "foundation/numbers.h"
#include "foundation/sha256.h"
#include "foundation/text.h"
#include "foundation/threads.h"
#include "foundation/utf8.h"

namespace quorvel {
namespace {

/// A sibling's name is its target's, then these around its writer and its serial number.
constexpr std::string_view kProgramMark = ".quorvel-";
constexpr std::string_view kEnd = ".tmp";
constexpr std::size_t kMachineDigits = 16;
/// The most bytes that a file system takes in one name.
constexpr std::size_t kLongestName = NAME_MAX;
/// How many entries a clean-up reads at most, so that a folder of a person's thousands of files costs a start
/// little; what lies past them waits for a later one.
constexpr std::size_t kMostEntries = 100'000;

namespace fs = std::filesystem;

std::string machine_identity()
{
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        const FileContents contents = read_file(path, 256);
        if (contents.status == ReadStatus::Ok && !contents.bytes.empty())
            return contents.bytes;
    }
    return {};
}

std::string host_name()
{
    char name[256] = {};
    return ::gethostname(name, sizeof name - 1) == 0 ? std::string(name) : std::string();
}

bool is_lower_hex(std::string_view text)
{
    return text.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

/// Splits "a-b" at its last "-".
std::optional<std::pair<std::string_view, std::string_view>> split_at_last_dash(std::string_view text)
{
    const std::size_t dash = text.rfind('-');
    if (dash == std::string_view::npos)
        return std::nullopt;
    return std::pair(text.substr(0, dash), text.substr(dash + 1));
}

bool process_is_gone(std::int64_t process)
{
    return process != ::getpid() && ::kill(static_cast<pid_t>(process), 0) != 0 && errno == ESRCH;
}

/// A sibling that a writer of this machine, now gone, left as a regular file of this user's, or as a folder
/// where those are asked for.
bool is_abandoned_sibling(const fs::directory_entry& entry, SiblingKinds kinds)
{
    const std::optional<SiblingWriter> writer = writer_of_sibling(entry.path().filename().string());
    if (!writer || writer->machine != this_machine())
        return false;
    struct stat status {};
    if (::lstat(entry.path().c_str(), &status) != 0 || status.st_uid != ::geteuid())
        return false;
    const bool kind_asked =
        S_ISREG(status.st_mode) || (S_ISDIR(status.st_mode) && kinds == SiblingKinds::FilesAndFolders);
    return kind_asked && process_is_gone(writer->process);
}

void remove_below(const fs::path& directory, int depth, SiblingKinds kinds, std::size_t& budget)
{
    std::error_code error;
    for (fs::directory_iterator entry(directory, error), end;
         !error && entry != end && budget > 0 && !threads_asked_to_end(); entry.increment(error)) {
        --budget;
        std::error_code type_error;
        const fs::file_type type = entry->symlink_status(type_error).type();
        if (type_error || (type != fs::file_type::regular && type != fs::file_type::directory))
            continue;
        if (is_abandoned_sibling(*entry, kinds)) {
            std::error_code ignored;
            // Links inside a folder are removed themselves, never followed.
            fs::remove_all(entry->path(), ignored);
        } else if (type == fs::file_type::directory && depth > 0) {
            remove_below(entry->path(), depth - 1, kinds, budget);
        }
    }
}

}  // namespace

const std::string& this_machine()
{
    static const std::string machine =
        sha256_hex(machine_identity() + '\n' + host_name()).substr(0, kMachineDigits);
    return machine;
}

SiblingWriter this_writer()
{
    // Asked each time: a child that a fork makes writes as itself.
    return {this_machine(), ::getpid()};
}

std::string temporary_sibling_name(std::string_view target, const SiblingWriter& writer, std::uint32_t serial)
{
    const std::string tail =
        fmt::format("{}{}-{}-{}{}", kProgramMark, writer.machine, writer.process, serial, kEnd);
    // A long file name gives the sibling only its beginning, so that the sibling's name is one that the file
    // system takes.
    const std::size_t name_at = target.rfind('/') + 1;
    const std::size_t room = tail.size() < kLongestName ? kLongestName - tail.size() : 0;
    return concat({target.substr(0, name_at), utf8_cut(target.substr(name_at), room), tail});
}

std::string next_temporary_sibling(std::string_view target)
{
    static std::atomic<std::uint32_t> serial = 0;
    return temporary_sibling_name(target, this_writer(), serial++);
}

std::optional<SiblingWriter> writer_of_sibling(std::string_view file_name)
{
    if (!file_name.ends_with(kEnd))
        return std::nullopt;
    const std::size_t mark = file_name.rfind(kProgramMark);
    if (mark == std::string_view::npos || mark == 0)
        return std::nullopt;
    // The mark ends in "-", which the end does not hold, so the two never overlap.
    std::string_view fields = file_name.substr(mark + kProgramMark.size());
    fields.remove_suffix(kEnd.size());
    const auto writer_and_serial = split_at_last_dash(fields);
    if (!writer_and_serial || !parse_digits<std::uint32_t>(writer_and_serial->second))
        return std::nullopt;
    const auto machine_and_process = split_at_last_dash(writer_and_serial->first);
    if (!machine_and_process)
        return std::nullopt;
    const auto [machine, process_digits] = *machine_and_process;
    const std::optional<std::int64_t> process = parse_digits<std::int64_t>(process_digits);
    if (machine.size() != kMachineDigits || !is_lower_hex(machine) || !process || *process <= 0 ||
        *process > std::numeric_limits<pid_t>::max())
        return std::nullopt;
    return SiblingWriter{std::string(machine), *process};
}

void remove_abandoned_siblings(const std::string& directory, int depth, SiblingKinds kinds)
{
    std::size_t budget = kMostEntries;
    remove_below(directory, depth, kinds, budget);
}

}  // namespace quorvel
