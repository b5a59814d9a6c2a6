#include "foundation/temporary_siblings.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstddef>
#include <filesystem>
#include <limits>
#include <mutex>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <fcntl.h>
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

/// When a process started, in clock ticks since the system booted; 0 when the system does not say, as for
/// a process that is gone.
std::int64_t start_of_process(std::int64_t process)
{
    const FileContents stat = read_file(fmt::format("/proc/{}/stat", process), 4096);
    // The command's name, in parentheses, may hold anything; the fields after it are numbers, the start the
    // twentieth of them.
    const std::size_t name_end = stat.bytes.rfind(')');
    if (stat.status != ReadStatus::Ok || name_end == std::string::npos)
        return 0;
    constexpr int kStartField = 20;
    std::string_view fields = std::string_view(stat.bytes).substr(name_end + 1);
    for (int field = 1; field <= kStartField; ++field) {
        const std::size_t begin = fields.find_first_not_of(' ');
        if (begin == std::string_view::npos)
            return 0;
        fields.remove_prefix(begin);
        const std::size_t end = std::min(fields.find_first_of(" \n"), fields.size());
        if (field == kStartField)
            return parse_digits<std::int64_t>(fields.substr(0, end)).value_or(0);
        fields.remove_prefix(end);
    }
    return 0;
}

/// This process's start, read once for each process that asks, as a child that a fork makes is another.
std::int64_t own_start(std::int64_t process)
{
    static std::mutex guard;
    static std::int64_t known_process = 0;
    static std::int64_t known_start = 0;
    const std::lock_guard lock(guard);
    if (known_process != process) {
        known_start = start_of_process(process);
        known_process = process;
    }
    return known_start;
}

bool writer_is_gone(const SiblingWriter& writer)
{
    // A process that runs under the writer's number but started at another time is another, which the
    // system gave the number once the writer was gone; this one among them.
    if (writer.started != 0 && own_start(::getpid()) != 0)
        return start_of_process(writer.process) != writer.started;
    return writer.process != ::getpid() && ::kill(static_cast<pid_t>(writer.process), 0) != 0 &&
           errno == ESRCH;
}

/// The writer and serial number in the part of a sibling's name between the mark and the end: "machine-
/// process-start-serial", or "machine-process-serial" as the version before wrote it.
std::optional<SiblingWriter> parse_writer_fields(std::string_view fields)
{
    if (fields.size() <= kMachineDigits || fields[kMachineDigits] != '-')
        return std::nullopt;
    const std::string_view machine = fields.substr(0, kMachineDigits);
    std::vector<std::string_view> numbers;
    for (std::string_view rest = fields.substr(kMachineDigits + 1); numbers.size() <= 3;) {
        const std::size_t dash = rest.find('-');
        numbers.push_back(rest.substr(0, dash));
        if (dash == std::string_view::npos)
            break;
        rest.remove_prefix(dash + 1);
    }
    if (!is_lower_hex(machine) || numbers.size() < 2 || numbers.size() > 3 ||
        !parse_digits<std::uint32_t>(numbers.back()))
        return std::nullopt;
    const std::optional<std::int64_t> process = parse_digits<std::int64_t>(numbers[0]);
    const std::optional<std::int64_t> started =
        numbers.size() == 3 ? parse_digits<std::int64_t>(numbers[1]) : std::optional<std::int64_t>(0);
    if (!process || *process <= 0 || *process > std::numeric_limits<pid_t>::max() || !started)
        return std::nullopt;
    return SiblingWriter{std::string(machine), *process, *started};
}

/// The part of a sibling's name that tells its writer and serial number; empty for any other name.
std::string_view writer_fields(std::string_view file_name)
{
    if (!file_name.ends_with(kEnd))
        return {};
    const std::size_t mark = file_name.rfind(kProgramMark);
    if (mark == std::string_view::npos || mark == 0)
        return {};
    // The mark ends in "-", which the end does not hold, so the two never overlap.
    std::string_view fields = file_name.substr(mark + kProgramMark.size());
    fields.remove_suffix(kEnd.size());
    return fields;
}

/// A sibling that a writer of this machine, now gone, left as a regular file of this user's, or as a folder
/// where those are asked for.
bool is_abandoned_sibling(const fs::path& path, SiblingKinds kinds)
{
    const std::optional<SiblingWriter> writer = writer_of_sibling(path.filename().string());
    if (!writer || writer->machine != this_machine())
        return false;
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || status.st_uid != ::geteuid())
        return false;
    const bool kind_asked =
        S_ISREG(status.st_mode) || (S_ISDIR(status.st_mode) && kinds == SiblingKinds::FilesAndFolders);
    return kind_asked && writer_is_gone(*writer);
}

/// Where the notes are kept; empty for none.
std::string& notes_folder()
{
    static std::string folder;
    return folder;
}

/// Removes the sibling that a note names where it has the name that the note was made for and is one
/// that a writer now gone left.
void remove_noted(const fs::path& note, std::string_view fields)
{
    const FileContents named = read_file(note.string(), PATH_MAX + 1);
    std::string_view sibling = named.bytes;
    if (sibling.ends_with('\n'))
        sibling.remove_suffix(1);
    const fs::path path(sibling);
    if (named.status == ReadStatus::Ok && path.is_absolute() &&
        writer_fields(path.filename().string()) == fields && is_abandoned_sibling(path, SiblingKinds::Files))
        remove_file(path.string());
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
        if (is_abandoned_sibling(entry->path(), kinds)) {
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
    // Never destroyed: work apart from the window's thread may still read it as the process exits.
    static const std::string& machine =
        *new std::string(sha256_hex(machine_identity() + '\n' + host_name()).substr(0, kMachineDigits));
    return machine;
}

SiblingWriter this_writer()
{
    // Asked each time: a child that a fork makes writes as itself.
    const std::int64_t process = ::getpid();
    return {this_machine(), process, own_start(process)};
}

std::string temporary_sibling_name(std::string_view target, const SiblingWriter& writer, std::uint32_t serial)
{
    const std::string tail = fmt::format("{}{}-{}-{}-{}{}", kProgramMark, writer.machine, writer.process,
                                         writer.started, serial, kEnd);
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
    const std::string_view fields = writer_fields(file_name);
    return fields.empty() ? std::nullopt : parse_writer_fields(fields);
}

void remove_abandoned_siblings(const std::string& directory, int depth, SiblingKinds kinds)
{
    std::size_t budget = kMostEntries;
    remove_below(directory, depth, kinds, budget);
}

void set_sibling_notes(std::string folder)
{
    notes_folder() = std::move(folder);
}

void remove_noted_siblings()
{
    if (notes_folder().empty())
        return;
    std::size_t budget = kMostEntries;
    std::error_code error;
    for (fs::directory_iterator entry(notes_folder(), error), end;
         !error && entry != end && budget > 0 && !threads_asked_to_end(); entry.increment(error)) {
        --budget;
        const std::string fields = entry->path().filename().string();
        const std::optional<SiblingWriter> writer = parse_writer_fields(fields);
        std::error_code type_error;
        if (!writer || writer->machine != this_machine() || !entry->is_regular_file(type_error) ||
            !writer_is_gone(*writer))
            continue;
        // The note goes last, so that a kill here leaves it for the next start.
        remove_noted(entry->path(), fields);
        remove_file(entry->path().string());
    }
}

SiblingNote::SiblingNote(const std::string& sibling)
{
    const std::string name = fs::path(sibling).filename().string();
    const std::string_view fields = writer_fields(name);
    if (notes_folder().empty() || fields.empty())
        return;
    std::error_code error;
    const fs::path absolute = fs::absolute(sibling, error);
    if (error)
        return;
    const std::string note = concat({notes_folder(), "/", fields});
    // The note's name is the sibling's writer and serial number, which no other note has.
    int fd = ::open(note.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0 && errno == ENOENT && fs::create_directories(notes_folder(), error))
        fd = ::open(note.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return;
    const std::string line = absolute.lexically_normal().string() + '\n';
    const bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
    if (::close(fd) == 0 && written)
        note_ = note;
    else
        ::unlink(note.c_str());
}

SiblingNote::~SiblingNote()
{
    if (!note_.empty())
        ::unlink(note_.c_str());
}

}  // namespace quorvel
