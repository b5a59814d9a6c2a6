#pragma once

#include <array>
#include <iosfwd>
#include <string>
#include <string_view>

// Where the program keeps its files. The setters belong to start-up, before any other thread exists;
// the questions may then be asked from any thread. An empty path means: read and write nothing there.

namespace quorvel {

enum class DirKind { Config, State, UserData, Cache };

constexpr std::array kDirKinds = {DirKind::Config, DirKind::State, DirKind::UserData, DirKind::Cache};

/// A directory and a word on where it came from; both empty when it is unresolved.
struct DirInfo {
    std::string path;
    std::string source;

    bool operator==(const DirInfo&) const = default;
};

/// Records a directory given on the command line, which outranks every other source.
void set_dir_override(DirKind kind, std::string path);

/// Records the platform's directory, which yields to an override and to portable mode.
void set_platform_dir(DirKind kind, std::string path);

/// Records "config", "state", "data" and "cache" below `root` as the platform's directories.
void set_platform_root(const std::string& root);

/// Records the installed data directory, in place of looking for it.
void set_data_dir(std::string path, std::string source);

void set_no_save(bool on);

/// While true, every store of configuration, state or user data must write and delete nothing.
bool no_save();

/// The directory of the running executable; empty when it cannot be determined.
std::string executable_dir();

/// Whether "portable.txt" lies beside the executable.
bool portable_marker_present(const std::string& program_dir = executable_dir());

/// Moves the user directories into "userdata" beside the executable, or says on standard error why it cannot.
[[nodiscard]] bool enable_portable_mode(const std::string& program_dir = executable_dir());

/// Resolves a user directory from the options, portable mode, the platform, XDG or `HOME`. Creates nothing.
DirInfo dir_info(DirKind kind);

std::string config_dir();
std::string state_dir();
std::string user_data_dir();
std::string cache_dir();

/// The path of `relative` within a user directory; empty when that directory is unresolved.
std::string user_path(DirKind kind, std::string_view relative);

/// Where downloaded files go. Not created here.
std::string downloads_dir();

/// Finds the read-only directory of the built-in documents, fonts, icons and style sheets.
DirInfo data_dir_info();

std::string data_dir();

/// The existing file that a trusted relative path names in the data directory, or empty.
std::string data_file(std::string_view relative);

constexpr std::string_view kDataScheme = "datadir:";

/// The `datadir:` address of a relative path; empty when the path could lead out of the data directory.
std::string data_address(std::string_view relative);

/// The existing file that an untrusted `datadir:` address names, or empty.
std::string data_address_path(std::string_view address);

/// Creates a directory with its parents, or says on standard error why it cannot. False for an empty path.
bool ensure_dir(const std::string& dir);

/// Writes the `--show-paths` report. Record the platform's directories first, as a normal start does.
void print_paths(std::ostream& out);

/// All that the setters above have recorded.
struct DirSettings {
    std::array<std::string, kDirKinds.size()> overrides;
    std::array<std::string, kDirKinds.size()> platform;
    std::string portable_root;
    DirInfo data;
    bool no_save = false;
};

/// Replaces the recorded settings as a whole and returns the old ones, so that they can be put back.
DirSettings exchange_dir_settings(DirSettings settings);

}  // namespace quorvel
