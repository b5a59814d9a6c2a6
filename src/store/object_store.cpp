/*
 * Stores byte strings as files named by their hash, so equal content shares one file and an
 * existing object need not be written again. The functions that take a name go through
 * object_path, which gives an empty path for anything but a hash. Both ways of storing pass
 * through ensure_object, and files are linked in and out by link_or_copy.
 */
#include "store/object_store.h"

#include <filesystem>
#include <limits>
#include <system_error>
#include <utility>

#include "foundation/cache_pruning.h"
#include "foundation/files.h"
#include "foundation/sha256.h"
#include "foundation/temporary_siblings.h"
#include "foundation/text.h"
#include "foundation/user_dirs.h"
#include "store/cache_files.h"

namespace quorvel {

namespace {

namespace fs = std::filesystem;

std::string objects_dir()
{
    return user_path(DirKind::Cache, "objects");
}

// A hard link shares its bytes with the source, so neither file may be written in place
// afterwards.
bool link_or_copy(const std::string& source, const std::string& destination)
{
    // The file is made under a temporary name and then moved, so the destination does not show a
    // half-finished copy.
    const std::string temp = next_temporary_sibling(destination);
    std::error_code error;
    fs::create_hard_link(source, temp, error);
    // Linking fails across file systems, for one. The copy then sets the error anew, so the next
    // test tells whether both ways failed.
    if (error)
        fs::copy_file(source, temp, fs::copy_options::overwrite_existing, error);
    if (error) {
        remove_file(temp);
        return false;
    }
    return move_into_place(temp, destination);
}

/// Has `write` make the object's file unless it exists. Another writer who gets there first does as well.
template <typename Write>
bool ensure_object(std::string_view name, Write write)
{
    const std::string path = object_path(name);
    if (path.empty())
        return false;
    // The last check turns a failed write into success if the file has appeared meanwhile.
    return file_exists(path) || (ensure_dir(objects_dir()) && write(path)) || file_exists(path);
}

}  // namespace

std::string object_hash(std::string_view bytes)
{
    return sha256_hex(bytes);
}

bool is_object_hash(std::string_view text)
{
    return is_sha256_hex(text);
}

std::string object_path(std::string_view name)
{
    const std::string dir = objects_dir();
    return is_object_hash(name) && !dir.empty() ? concat({dir, "/", name}) : std::string();
}

bool object_exists(std::string_view name)
{
    return file_exists(object_path(name));
}

std::string object_put(std::string_view bytes)
{
    const std::string name = object_hash(bytes);
    const bool stored = ensure_object(
        name, [&](const std::string& path) { return write_cache_file("object store", path, bytes); });
    return stored ? name : std::string();
}

bool object_put_file(const std::string& file, std::string_view name)
{
    return ensure_object(name, [&](const std::string& path) { return link_or_copy(file, path); });
}

bool object_link_to(std::string_view name, const std::string& destination)
{
    if (!object_exists(name))
        return false;
    // The result is not needed: without the directory, link_or_copy fails and reports it.
    create_parent_dirs(destination);
    return link_or_copy(object_path(name), destination);
}

std::optional<std::string> object_read(std::string_view name)
{
    FileContents file = read_file(object_path(name), std::numeric_limits<std::size_t>::max());
    return file ? std::optional(std::move(file.bytes)) : std::nullopt;
}

void object_touch(std::string_view name)
{
    touch_file(object_path(name));
}

void object_prune(std::uint64_t budget, const std::unordered_set<std::string>& keep)
{
    if (const std::string dir = objects_dir(); !dir.empty())
        prune_cache_dir(dir, budget, keep);
}

}  // namespace quorvel
