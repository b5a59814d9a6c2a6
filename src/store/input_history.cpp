/*
 * Keeps rings of prompt entries in memory and mirrors each in a text file of its own, one entry to
 * a line. Recording updates the ring first and then rewrites the whole file from it, so the stored
 * ring should be loaded into memory before anything is recorded.
 */
#include "store/input_history.h"

#include <iterator>
#include <utility>

#include "foundation/atomic_file.h"
#include "foundation/files.h"
#include "foundation/text.h"
#include "foundation/user_dirs.h"
#include "store/store_keys.h"

namespace quorvel {

namespace {

std::string ring_file(std::string_view name)
{
    return text_file_path(concat({"minibuf-", name, ".history"}));
}

void keep_newest(std::vector<std::string>& ring, std::size_t limit)
{
    // The size test keeps std::prev within the ring; 203 entries with a limit of 200 lose the
    // first 3.
    if (ring.size() > limit)
        ring.erase(ring.begin(), std::prev(ring.end(), static_cast<std::ptrdiff_t>(limit)));
}

}  // namespace

void push_minibuffer_history(std::vector<std::string>& ring, std::string_view entry, std::size_t limit)
{
    if (entry.empty())
        return;
    std::string newest(entry);  // The view may be of an entry in the ring.
    // Dropping an equal entry first moves a repeated one to the end instead of listing it twice.
    std::erase(ring, newest);
    ring.push_back(std::move(newest));
    keep_newest(ring, limit);
}

void record_input_history(std::string_view name, std::vector<std::string>& ring, std::string_view entry,
                          std::size_t limit)
{
    if (entry.empty())
        return;
    push_minibuffer_history(ring, entry, limit);
    const std::string path = ring_file(name);
    if (no_save() || path.empty())
        return;
    std::string text;
    for (const std::string& line : ring)
        text += line + '\n';
    write_file_atomic(path, text);
}

std::vector<std::string> stored_input_history(std::string_view name, std::size_t limit)
{
    const FileContents file = read_file(ring_file(name));
    std::vector<std::string> ring;
    for (const std::string_view line : split_lines(file.bytes))
        if (!line.empty() && !line.starts_with('#'))
            ring.emplace_back(line);
    // The file may hold more lines than this caller's limit.
    keep_newest(ring, limit);
    return ring;
}

}  // namespace quorvel
