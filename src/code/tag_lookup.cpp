/*
 * Resolves a name to an address in stages: find the tags file, take its text from the cache, match
 * the name, work out where each match stands in its source now, then pick one. A stage that comes
 * up empty ends the look-up with a message for the user and `found` left false. Between calls only
 * the `TagsCache` is kept; the place asked from is what moves a repeated question on to the next
 * definition.
 */
#include "code/tag_lookup.h"

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <limits>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "code/tag_file.h"
#include "foundation/paths.h"
#include "foundation/text.h"

namespace quorvel {
namespace {

namespace fs = std::filesystem;

// Limits distinct places found; entries that are gone or repeat a place do not count towards it.
constexpr std::size_t kMaxHits = 32;

/// The tags of a large project run to gigabytes.
constexpr std::size_t kMaxTagsFileSize = std::numeric_limits<std::uint32_t>::max();

struct TagHit {
    std::string file;
    std::uint32_t line = 0;

    bool operator==(const TagHit&) const = default;
};

/// Empty when the file cannot be read, which leaves the cache as it was.
std::string_view tags_text(TagsCache& cache, const std::string& path)
{
    const std::optional<FileStamp> stamp = file_stamp(path);
    // A missing stamp forces a read, since two missing stamps would compare equal and pass old
    // text off as current.
    if (!stamp || path != cache.path || stamp != cache.stamp) {
        FileContents contents = read_file(path, kMaxTagsFileSize);
        if (!contents)
            return {};
        cache = {path, stamp, std::move(contents.bytes)};
    }
    return cache.text;
}

TagHit locate(const TagDef& def, const fs::path& tags_directory)
{
    // An absolute `def.file` replaces the directory when joined. The canonical form lets the hit
    // compare equal to the place asked from.
    TagHit hit{canonical_or_same((tags_directory / def.file).string()), def.line};
    // The recorded line stands if there is no pattern or the source cannot be read; otherwise
    // `tag_line` decides, and its 0 makes `locate_all` drop the hit.
    if (!def.pattern.empty())
        if (const FileContents source = read_file(hit.file))
            hit.line = tag_line(def, source.bytes);
    return hit;
}

std::vector<TagHit> locate_all(const std::vector<TagDef>& defs, const fs::path& tags_directory)
{
    std::vector<TagHit> hits;
    for (auto def = defs.begin(); def != defs.end() && hits.size() < kMaxHits; ++def)
        if (TagHit hit = locate(*def, tags_directory); hit.line != 0 && std::ranges::count(hits, hit) == 0)
            hits.push_back(std::move(hit));
    return hits;
}

// With hits a:10, b:20, a:30, asking from a:30 gives 3 % 3 = 0, back to a:10; from b:5, the first
// hit in b; from another file, the end, which also wraps to 0. `hits` must not be empty, or the
// remainder divides by zero.
std::size_t chosen_index(const std::vector<TagHit>& hits, const TagHit& here)
{
    const auto current = std::ranges::find(hits, here);
    const auto chosen =
        current != hits.end() ? current + 1 : std::ranges::find(hits, here.file, &TagHit::file);
    return static_cast<std::size_t>(chosen - hits.begin()) % hits.size();
}

TagAnswer choose(const std::vector<TagHit>& hits, const TagQuery& query)
{
    const TagHit here{canonical_or_same(query.file), query.line};
    const std::size_t index = chosen_index(hits, here);
    const TagHit& hit = hits[index];
    // Hits are distinct, so this holds only when the sole hit is where the question came from.
    if (hit == here)
        return {.found = true, .message = concat({"This is the definition of ", query.name})};

    std::string message =
        fmt::format("{}: {}:{}", query.name, fs::path(hit.file).filename().string(), hit.line);
    if (hits.size() > 1)
        message += fmt::format(" ({} of {}, F12 again for the next)", index + 1, hits.size());
    return {.found = true, .address = line_address(hit.file, hit.line), .message = std::move(message)};
}

std::string missing_tags_message(const TagQuery& query)
{
    std::string advice = "run `ctags -R` in the project";
    append_separated(advice, "; ", query.hint);
    return fmt::format("No tags file for {} ({})", fs::path(query.file).parent_path().string(), advice);
}

}  // namespace

TagAnswer look_up_tag(TagsCache& cache, const TagQuery& query)
{
    if (!file_exists(std::string(query.file)))
        return {.message = "Go to Definition works in local source files"};
    if (query.name.empty())
        return {.message = "No name at the caret"};

    const std::string tags_file = find_tags_file(query.file);
    if (tags_file.empty())
        return {.message = missing_tags_message(query)};

    const std::vector<TagDef> defs = find_tags(tags_text(cache, tags_file), query.name);
    if (defs.empty())
        return {.message = fmt::format("No definition of {} in the tags file", query.name)};

    const std::vector<TagHit> hits = locate_all(defs, fs::path(tags_file).parent_path());
    if (hits.empty())
        return {.message = fmt::format("Definition of {} not found (tags file out of date?)", query.name)};
    return choose(hits, query);
}

std::string line_address(std::string_view path, std::uint32_t line)
{
    return fmt::format("{}#line:{}", file_url(path), line);
}

}  // namespace quorvel
