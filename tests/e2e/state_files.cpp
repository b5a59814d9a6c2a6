/*
 * Checks the files that a program run left behind, mostly by writing back what their readers made
 * of them and comparing the bytes. check_state_files walks the directories, sets leftovers aside
 * and passes each other readable file to check_one, which picks a check from kReaders by folder
 * and name. A Fault holds the text of what is wrong, and an empty one means that the file passed.
 * Where readers and writers find their files through the program's directory settings, DirsInUse
 * points those at the run's directories for reading and at a scratch root for writing.
 */
#include "e2e/state_files.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

#include <fmt/core.h>

#include "foundation/files.h"
#include "foundation/temporary_siblings.h"
#include "foundation/text.h"
#include "foundation/user_dirs.h"
#include "foundation/view_settings.h"
#include "layout/sheet_memories.h"
#include "store/bookmarks_file.h"
#include "store/input_history.h"
#include "store/session_file.h"
#include "store/site_zoom_file.h"
#include "store/subscriptions_file.h"
#include "style/style_pins.h"
#include "style/style_sheet_lookup.h"
#include "style/user_styles.h"
#include "support/temp_dir.h"

namespace quorvel::test {
namespace {

namespace fs = std::filesystem;

// High enough that the limit does not cut a history short, which would look like a difference in
// the file.
constexpr std::size_t kAllEntries = 1'000'000;

/// Points the program's user directories at `dirs` until the end of the scope.
class DirsInUse {
public:
    // Exchanging with empty settings both saves the old ones and clears them. The data directory
    // is then put back, as StateDirs has no place for it.
    explicit DirsInUse(const StateDirs& dirs) : previous_(exchange_dir_settings({}))
    {
        set_data_dir(previous_.data.path, previous_.data.source);
        set_dir_override(DirKind::Config, dirs.config());
        set_dir_override(DirKind::State, dirs.state());
        set_dir_override(DirKind::UserData, dirs.user_data());
        set_dir_override(DirKind::Cache, dirs.cache());
    }
    // Restores whatever was set when this object was made, so objects of this class must end in
    // the reverse order of their making.
    ~DirsInUse() { exchange_dir_settings(std::move(previous_)); }
    DirsInUse(const DirsInUse&) = delete;
    DirsInUse& operator=(const DirsInUse&) = delete;

private:
    DirSettings previous_;
};

/// A file as found, with a scratch set of directories into which its writer may write it again.
struct Found {
    // References only: both sets of directories must outlive the check.
    const StateDirs& dirs;
    const StateDirs& scratch;
    std::string relative;
    std::string bytes;
};

using Fault = std::optional<std::string>;

// The fault gives sizes and not the place of the difference, so a changed byte in a file of 120
// reads as 120 bytes written back as 120.
Fault compare_rewritten(const Found& file, std::string_view rewritten)
{
    if (rewritten == file.bytes)
        return std::nullopt;
    return fmt::format("its {} bytes are written back as {}", file.bytes.size(), rewritten.size());
}

/// Reads the file in its own directories and writes what was read into the scratch ones.
template <class Value>
Fault survives_rewriting(const Found& file, const std::function<Value()>& read,
                         const std::function<bool(const Value&)>& write)
{
    // The value is read inside a scope of its own, so the first redirection has ended before the
    // scratch one begins.
    const Value value = [&] {
        const DirsInUse in_use(file.dirs);
        return read();
    }();
    {
        const DirsInUse in_use(file.scratch);
        if (!write(value))
            return "its writer refuses what its reader made of it";
    }
    // The scratch root has the same layout as the real one, so the same relative path finds the
    // copy.
    const std::string copy = file.scratch.root + "/" + file.relative;
    const FileContents rewritten = read_file(copy);
    // Removed once read, so that the scratch directories hold no copy when the next file is
    // checked.
    remove_file(copy);
    return compare_rewritten(file, rewritten.bytes);
}

// A file that was cut short often lacks its last newline: "a=1\n" passes and "a=1" does not. An
// empty file passes too.
Fault ends_with_its_last_line(const Found& file)
{
    if (file.bytes.empty() || file.bytes.ends_with('\n'))
        return std::nullopt;
    return "it ends inside a line";
}

Fault check_view_settings(const Found& file)
{
    return survives_rewriting<ViewSettings>(
        file,
        [] {
            ViewSettings settings;
            load_view_settings(settings);
            return settings;
        },
        save_view_settings);
}

// The parser and the formatter work on text alone, so neither directories nor a scratch copy are
// needed.
Fault check_site_zooms(const Found& file)
{
    return compare_rewritten(file, format_site_zooms(parse_site_zooms(file.bytes)));
}

Fault check_style_pins(const Found& file)
{
    return survives_rewriting<StylePins>(file, load_style_pins, save_style_pins);
}

Fault check_bookmarks(const Found& file)
{
    using Stored = std::pair<std::vector<std::string>, std::vector<Bookmark>>;
    // Folders and bookmarks are read separately but stored in one call, so they travel as a pair.
    return survives_rewriting<Stored>(
        file, [] { return Stored(stored_bookmark_folders(), stored_bookmarks()); },
        [](const Stored& stored) { return store_bookmark_changes(stored.first, stored.second); });
}

Fault check_sheet_memories(const Found& file)
{
    return compare_rewritten(file, format_sheet_memories(parse_sheet_memories(file.bytes)));
}

Fault check_subscriptions(const Found& file)
{
    return survives_rewriting<std::vector<Subscription>>(file, load_subscriptions, save_subscriptions);
}

Fault check_input_history(const Found& file)
{
    // The stem of "state/minibuf-find.history" is "minibuf-find", and dropping the 8 characters of
    // the prefix leaves "find". The entry in kReaders guarantees that prefix; substr would throw
    // on a shorter name.
    const std::string name =
        fs::path(file.relative).stem().string().substr(std::string_view("minibuf-").size());
    const DirsInUse in_use(file.dirs);
    std::string rewritten;
    // Each entry gets a newline, so a history whose last line lacks one differs by a byte and is
    // reported.
    for (const std::string& entry : stored_input_history(name, kAllEntries))
        rewritten += entry + '\n';
    return compare_rewritten(file, rewritten);
}

// Looks at the form only, without a round trip: the header of an empty SessionWriter, then lines
// that are blank, start with '#' or contain '='.
Fault check_session(const Found& file)
{
    // Comes first, so that a line cut before its '=' is reported as a cut file and not as a bad
    // setting.
    if (const Fault unended = ends_with_its_last_line(file))
        return unended;
    if (!file.bytes.starts_with(SessionWriter().contents()))
        return "it lacks the header that its writer puts first";
    for (const std::string_view line : split_lines(file.bytes))
        if (!line.empty() && !line.starts_with('#') && line.find('=') == std::string_view::npos)
            return fmt::format("its line \"{}\" is no setting", line);
    return std::nullopt;
}

// No reader takes part: the file's bytes go straight to the writer, which may refuse them with a
// reason, and what it saved must equal them.
Fault check_user_style(const Found& file)
{
    const std::string name = fs::path(file.relative).stem().string();
    std::string error;
    {
        const DirsInUse in_use(file.scratch);
        if (!save_user_style(name, file.bytes, &error))
            return "its sheet is refused: " + error;
    }
    const std::string copy = file.scratch.root + "/" + file.relative;
    const FileContents rewritten = read_file(copy);
    remove_file(copy);
    return compare_rewritten(file, rewritten.bytes);
}

struct Reader {
    std::string_view folder;
    std::string_view prefix;  ///< Of the file's name.
    std::string_view suffix;
    Fault (*check)(const Found& file);
};

// The folder must match in full, so files in deeper folders do not match. The first matching entry
// decides.
constexpr Reader kReaders[] = {
    {"config", "view.conf", "", check_view_settings},
    {"config", "zoom.conf", "", check_site_zooms},
    {"config", "style-pins.conf", "", check_style_pins},
    {"state", "session.conf", "", check_session},
    {"state", "bookmarks", "", check_bookmarks},
    {"state", "pages.conf", "", check_sheet_memories},
    {"state", "subscriptions.txt", "", check_subscriptions},
    {"state", "minibuf-", ".history", check_input_history},
    {"data/styles", "", kStyleExtension, check_user_style},
};

Fault check_one(const Found& file)
{
    const fs::path relative(file.relative);
    const std::string folder = relative.parent_path().string();
    const std::string name = relative.filename().string();
    // The length test keeps prefix and suffix from sharing characters: with "ab" and "bc", the
    // name "abc" has 3 characters where 4 are needed.
    for (const Reader& reader : kReaders)
        if (folder == reader.folder && name.starts_with(reader.prefix) && name.ends_with(reader.suffix) &&
            name.size() >= reader.prefix.size() + reader.suffix.size())
            return reader.check(file);
    // Files without an entry get the weakest check, that of their last newline.
    return ends_with_its_last_line(file);
}

/// Where the program notes the siblings that it names before it makes them.
constexpr std::string_view kNotesFolder = "state/siblings";

/// A sibling of this program's naming, or one of the names that earlier versions gave theirs, or a note.
bool is_cut_short_sibling(const std::string& relative)
{
    // The second test searches the whole relative path, not just the file's name.
    return writer_of_leftover(relative) || relative.find(".tmp.") != std::string::npos;
}

}  // namespace

std::vector<std::string> StateDirs::arguments() const
{
    return {"--config-dir",    config(),    "--state-dir", state(),
            "--user-data-dir", user_data(), "--cache-dir", cache()};
}

std::optional<SiblingWriter> writer_of_leftover(const std::string& relative)
{
    // A note carries only the end of a sibling's name, so a full name is built around it and the
    // same parser serves both.
    const fs::path path(relative);
    const std::string name = path.filename().string();
    // A note is named as the sibling that it names ends.
    if (path.parent_path() == kNotesFolder)
        return writer_of_sibling("note.quorvel-" + name + ".tmp");
    return writer_of_sibling(name);
}

StateReport check_state_files(const StateDirs& dirs)
{
    const TempDir scratch_root;
    const StateDirs scratch{scratch_root.path()};
    StateReport report;
    // The cache directory is left out of the walk.
    for (const std::string& top : {dirs.config(), dirs.state(), dirs.user_data()}) {
        // With an error code, a directory that does not exist yields an empty walk instead of an
        // exception, so a run that made none of its files there passes.
        std::error_code error;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(top, error)) {
            if (!entry.is_regular_file())
                continue;
            // Relative to the root and not to the directory walked, so that paths begin with
            // "config", "state" or "data", as the folders in kReaders do.
            const std::string relative = fs::relative(entry.path(), dirs.root).string();
            // Sorted out before reading: a leftover may be incomplete, and it counts neither as a
            // file nor as a fault.
            if (is_cut_short_sibling(relative)) {
                report.leftover.push_back(relative);
                continue;
            }
            // Listed before it is read, so a file that cannot be read appears here as well as
            // among the faults.
            report.files.push_back(relative);
            const FileContents contents = read_file(entry.path().string());
            if (contents.status != ReadStatus::Ok) {
                report.faults.push_back(relative + ": cannot be read");
                continue;
            }
            if (const Fault fault = check_one({dirs, scratch, relative, contents.bytes}))
                report.faults.push_back(relative + ": " + *fault);
        }
    }
    // Directories are walked in no specified order. Only this list is sorted; faults and leftovers
    // stay in the order in which they were found.
    std::ranges::sort(report.files);
    return report;
}

}  // namespace quorvel::test
