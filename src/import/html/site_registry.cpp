/*
 * Finds the hints for a host among the sheet files on disk and keeps the parsed sites in one
 * registry shared by all callers. Each lookup lists the sheets again and compares paths and stamps
 * with those of the last load; a difference reloads them all. The sites are then searched from
 * last to first, so the order of loading decides which form wins.
 */
#include <cstdio>
#include <mutex>
#include <optional>
#include <ranges>
#include <utility>

#include "foundation/files.h"
#include "foundation/user_dirs.h"
#include "import/html/site_sheets.h"

namespace quorvel {
namespace {

struct SheetFile {
    std::string path;
    std::optional<FileStamp> stamp;

    bool operator==(const SheetFile&) const = default;
};

using Sites = std::vector<std::shared_ptr<const SiteHints>>;

struct Registry {
    std::mutex mutex;
    std::vector<SheetFile> files;
    Sites sites;
};

std::vector<SheetFile> list_sheets()
{
    std::vector<SheetFile> files;
    // The installed folder comes first, so the reversed search meets the user's forms before it.
    for (const std::string& dir : {data_dir(), user_data_dir()}) {
        if (dir.empty())
            continue;
        for (const DirectoryEntry& entry : list_directory(dir + "/sites"))
            if (entry.name.ends_with(".qsite"))
                files.push_back({entry.path, file_stamp(entry.path)});
    }
    return files;
}

Sites load_sheets(const std::vector<SheetFile>& files)
{
    Sites sites;
    for (const SheetFile& file : files) {
        std::string errors;
        // Shared ownership keeps hints that a caller still holds alive when a reload replaces the
        // list.
        for (SiteHints& site : parse_site_hints(read_file(file.path).bytes, file.path, &errors))
            sites.push_back(std::make_shared<const SiteHints>(std::move(site)));
        if (!errors.empty())
            std::fprintf(stderr, "quorvel: %s", errors.c_str());
    }
    return sites;
}

}  // namespace

std::shared_ptr<const SiteHints> site_hints_for_host(std::string_view host)
{
    static Registry registry;
    // Held through loading too, so concurrent callers wait for one load instead of repeating it.
    const std::scoped_lock lock(registry.mutex);

    // The stamps are taken before the files are read, so a sheet that changes in between shows a
    // different stamp at the next lookup and is loaded again.
    if (std::vector<SheetFile> files = list_sheets(); files != registry.files) {
        registry.sites = load_sheets(files);
        registry.files = std::move(files);
    }
    for (const auto& site : std::views::reverse(registry.sites))
        if (site_hints_match_host(*site, host))
            return site;
    return nullptr;
}

}  // namespace quorvel
