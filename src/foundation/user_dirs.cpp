/*
 * Decides which directories the program uses, from settings recorded at start-up and from the
 * environment. The setters fill the shared `g_settings` without a lock, so they must be done
 * before other threads ask. `dir_info` resolves the four user directories by trying sources in
 * order of rank, and the named getters and `user_path` go through it; the read-only data directory
 * has its own search in `data_dir_info`. Results are not cached, so each question reads the
 * settings, the environment or the disk again. Untrusted `datadir:` addresses pass through
 * `data_address` before they reach the file system.
 */
#include "foundation/user_dirs.h"

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <system_error>
#include <utility>

#include <fmt/core.h>

#include "foundation/files.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;
using namespace std::string_view_literals;

// What differs between the kinds of directory. `below_home` is followed by the program's folder,
// while `below_root` is used alone, since a portable or platform root already belongs to the
// program.
struct KindRow {
    const char* label;
    const char* xdg_variable;
    const char* below_home;
    const char* below_root;
};

// The rows must stand in the order of `DirKind`, whose value is the index. A new kind needs a row
// here too; without one its pointers would be null.
constexpr std::array<KindRow, kDirKinds.size()> kKind = {{
    {"config", "XDG_CONFIG_HOME", ".config", "config"},
    {"state", "XDG_STATE_HOME", ".local/state", "state"},
    {"user-data", "XDG_DATA_HOME", ".local/share", "data"},
    {"cache", "XDG_CACHE_HOME", ".cache", "cache"},
}};

constexpr const char* kProgramFolder = "quorvel";

/// The separators of drive and stream names and of other systems' paths, and the byte that ends a path.
constexpr std::string_view kRefusedInDataAddress = ":\\\0"sv;

// Never destroyed: detached workers may ask for a directory after `main` has returned.
DirSettings& g_settings = *new DirSettings;
// One flag for each kind, atomic because any thread may be the first to find a directory
// unresolved.
std::array<std::atomic<bool>, kDirKinds.size()> g_reported;

std::size_t index_of(DirKind kind)
{
    return static_cast<std::size_t>(kind);
}

/// The path that a variable holds; empty unless it is absolute.
fs::path absolute_path_in(const char* variable)
{
    const std::string value = environment_value(variable);
    return value.starts_with('/') ? value : "";
}

void report_unresolved_once(DirKind kind)
{
    // `exchange` sets the flag and returns its old value in one step, so of several threads
    // arriving together just one prints.
    if (g_reported[index_of(kind)].exchange(true))
        return;
    const KindRow& row = kKind[index_of(kind)];
    std::fprintf(stderr, "quorvel: no %s directory: neither %s nor HOME is an absolute path\n", row.label,
                 row.xdg_variable);
}

/// The canonical form of a path that exists; empty for any other.
std::string existing_canonical(const fs::path& path)
{
    std::error_code error;
    // `weakly_canonical` resolves links and ".." but accepts a path whose end does not exist,
    // hence the separate check for existence.
    const std::string canonical = fs::weakly_canonical(path, error).string();
    return !error && path_exists(canonical) ? canonical : "";
}

bool make_writable_dir(const fs::path& dir)
{
    std::error_code error;
    fs::create_directories(dir, error);
    const std::string probe = (dir / ".write-test").string();
    // Opening a file for writing is the test, because permission bits do not reveal a read-only
    // file system. A file already named ".write-test" in that directory would be truncated and
    // removed.
    const bool writable = !error && open_file(probe, "wb");
    remove_file(probe);
    return writable;
}

void print_path_line(std::ostream& out, std::string_view label, const DirInfo& info)
{
    // The longest label, "user-data", has nine characters, so a width of eleven leaves at least
    // two spaces before the path.
    out << fmt::format("{:<11}{}", label, info.path.empty() ? "(none)" : info.path);
    if (!info.source.empty())
        out << "  (" << info.source << ')';
    out << '\n';
}

}  // namespace

void set_dir_override(DirKind kind, std::string path)
{
    // An empty path amounts to no override, because `dir_info` skips empty entries.
    g_settings.overrides[index_of(kind)] = std::move(path);
}

void set_platform_dir(DirKind kind, std::string path)
{
    g_settings.platform[index_of(kind)] = std::move(path);
}

void set_platform_root(const std::string& root)
{
    // Without this an empty root would record relative paths such as "config", which depend on the
    // working directory.
    if (root.empty())
        return;
    for (DirKind kind : kDirKinds)
        set_platform_dir(kind, fs::path(root) / kKind[index_of(kind)].below_root);
}

void set_data_dir(std::string path, std::string source)
{
    g_settings.data = {std::move(path), std::move(source)};
}

void set_no_save(bool on)
{
    g_settings.no_save = on;
}

bool no_save()
{
    return g_settings.no_save;
}

std::string executable_dir()
{
    std::error_code error;
    // On Linux this link names the running program. If it cannot be read, the path is empty and so
    // is its parent.
    return fs::read_symlink("/proc/self/exe", error).parent_path();
}

bool portable_marker_present(const std::string& program_dir)
{
    // An empty directory must not get as far as the join, which would look for "portable.txt" in
    // the working directory.
    return !program_dir.empty() && path_exists(fs::path(program_dir) / "portable.txt");
}

bool enable_portable_mode(const std::string& program_dir)
{
    if (program_dir.empty()) {
        std::fputs("quorvel: portable mode: cannot determine the executable's directory\n", stderr);
        return false;
    }
    const fs::path root = fs::path(program_dir) / "userdata";
    if (!make_writable_dir(root)) {
        std::fprintf(stderr, "quorvel: portable mode: %s is not writable\n", root.c_str());
        return false;
    }
    // Recorded only once the directory has proved writable, so a failed call leaves the earlier
    // resolution in force.
    g_settings.portable_root = root;
    return true;
}

// The first source that is set wins, and its name is returned with the path. Overrides and
// platform directories are used exactly as recorded; the program's folder is added only to the
// environment's paths. For the state directory, XDG_STATE_HOME=/s gives "/s/quorvel"; with that
// unset or relative, HOME=/h gives "/h/.local/state/quorvel" with the source "default".
DirInfo dir_info(DirKind kind)
{
    const std::size_t index = index_of(kind);
    const KindRow& row = kKind[index];
    if (!g_settings.overrides[index].empty())
        return {g_settings.overrides[index], "option"};
    if (!g_settings.portable_root.empty())
        return {fs::path(g_settings.portable_root) / row.below_root, "portable"};
    if (!g_settings.platform[index].empty())
        return {g_settings.platform[index], "platform"};
    if (const fs::path base = absolute_path_in(row.xdg_variable); !base.empty())
        return {base / kProgramFolder, row.xdg_variable};
    if (const fs::path home = absolute_path_in("HOME"); !home.empty())
        return {home / row.below_home / kProgramFolder, "default"};
    report_unresolved_once(kind);
    return {};
}

std::string config_dir()
{
    return dir_info(DirKind::Config).path;
}

std::string state_dir()
{
    return dir_info(DirKind::State).path;
}

std::string user_data_dir()
{
    return dir_info(DirKind::UserData).path;
}

std::string cache_dir()
{
    return dir_info(DirKind::Cache).path;
}

std::string user_path(DirKind kind, std::string_view relative)
{
    const fs::path dir = dir_info(kind).path;
    // An unresolved directory must stay empty, or the result would be a path in the working
    // directory. `relative` must not begin with "/", since joining an absolute path discards the
    // directory before it.
    return dir.empty() ? dir : dir / relative;
}

std::string downloads_dir()
{
    // With a portable root or a platform directory for user data, downloads stay with the
    // program's own files and the user's usual folders are not consulted. An override of the
    // user-data directory does not count here, but it does move the fallback at the end.
    const bool self_contained =
        !g_settings.portable_root.empty() || !g_settings.platform[index_of(DirKind::UserData)].empty();
    if (!self_contained) {
        if (const fs::path chosen = absolute_path_in("XDG_DOWNLOAD_DIR"); !chosen.empty())
            return chosen;
        if (const fs::path home = absolute_path_in("HOME"); !home.empty())
            return home / "Downloads";
        if (const fs::path profile = environment_value("USERPROFILE"); !profile.empty())
            return profile / "Downloads";
    }
    return user_path(DirKind::UserData, "downloads");
}

DirInfo data_dir_info()
{
    if (!g_settings.data.path.empty())
        return g_settings.data;
    if (const fs::path program_dir = executable_dir(); !program_dir.empty()) {
        // For a program in "/opt/q/bin" the first candidate is "/opt/q/share/quorvel". The second
        // serves an executable that lies directly in the directory holding "share".
        for (const char* relative : {"../share/quorvel", "share/quorvel"}) {
            if (const std::string dir = existing_canonical(program_dir / relative); directory_exists(dir))
                return {dir, "executable"};
        }
    }
    if (directory_exists(QUORVEL_INSTALL_DATA_DIR))
        return {QUORVEL_INSTALL_DATA_DIR, "install path"};
    return {};
}

std::string data_dir()
{
    return data_dir_info().path;
}

std::string data_file(std::string_view relative)
{
    const fs::path dir = data_dir();
    // Does not itself look for a leading "/" or ".." in the path; `data_address_path` has that
    // done by `data_address` first.
    return dir.empty() ? "" : existing_canonical(dir / relative);
}

std::string data_address(std::string_view relative)
{
    if (relative.starts_with('/') || relative.find_first_of(kRefusedInDataAddress) != std::string_view::npos)
        return {};
    // Normalising folds each ".." into the name before it, so one that remains stands at the
    // front: "a/../b" becomes "b", but "a/../../b" becomes "../b" and is refused.
    const fs::path normal = fs::path(relative).lexically_normal();
    if (!normal.empty() && *normal.begin() == "..")
        return {};
    // A path that folds away entirely, such as "a/..", normalises to "." and gives the bare
    // scheme, as an empty path does.
    return std::string(kDataScheme) + (normal == "." ? "" : normal.generic_string());
}

std::string data_address_path(std::string_view address)
{
    if (!address.starts_with(kDataScheme))
        return {};
    // Rebuilding the address applies the same refusals and normalising to text from outside. A
    // result that is not empty begins with the scheme, so cutting that off again is in range.
    const std::string checked = data_address(address.substr(kDataScheme.size()));
    return checked.empty() ? "" : data_file(checked.substr(kDataScheme.size()));
}

bool ensure_dir(const std::string& dir)
{
    if (dir.empty())
        return false;
    std::error_code error;
    fs::create_directories(dir, error);
    // The error code decides, not the return value, which is also false when the directory already
    // exists.
    if (error)
        std::fprintf(stderr, "quorvel: cannot create %s: %s\n", dir.c_str(), error.message().c_str());
    return !error;
}

void print_paths(std::ostream& out)
{
    for (DirKind kind : kDirKinds)
        print_path_line(out, kKind[index_of(kind)].label, dir_info(kind));
    print_path_line(out, "data", data_dir_info());
    if (no_save())
        out << "--no-save: no config or state is written\n";
}

DirSettings exchange_dir_settings(DirSettings settings)
{
    // The flags in `g_reported` are not part of the settings, so a notice already given is not
    // repeated after an exchange.
    return std::exchange(g_settings, std::move(settings));
}

}  // namespace quorvel
