/*
 * Remembers, for each document address, the last view settings and page, and keeps them as lines
 * of a text file. The order of the list is the order of age, so writing, reading and trimming all
 * work from front to back. The store reads the file once, records changes in memory and notes
 * their addresses as dirty. A flush reads the file again, lays the dirty entries over it and
 * writes the whole text back, so that entries from other instances survive.
 */
#include "layout/sheet_memories.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "foundation/atomic_file.h"
#include "foundation/console.h"
#include "foundation/files.h"
#include "foundation/numbers.h"
#include "foundation/text.h"
#include "foundation/user_dirs.h"

namespace quorvel {
namespace {

constexpr std::string_view kFileHeader =
    "# quorvel page viewer: mode fit zoom cover rtl thumb page<TAB>address\n";
constexpr std::uint32_t kQuietMs = 2000;

// A number outside the range is pulled to the nearer bound, so a zoom of 100 becomes 16, but one
// too large for a float makes the whole line malformed.
std::optional<double> parse_clamped(std::string_view word, double least, double most)
{
    const std::optional<double> value = parse_double(word);
    if (!value || std::abs(*value) > std::numeric_limits<float>::max())
        return std::nullopt;
    return std::clamp(*value, least, most);
}

std::optional<bool> parse_flag(std::string_view word)
{
    return is_one_of(word, {"0", "1"}) ? std::optional(word == "1") : std::nullopt;
}

// A negative page becomes 0. There is no upper bound but that of int, as the number of pages is
// not known here.
std::optional<int> parse_page(std::string_view word)
{
    const std::optional<std::int64_t> page = parse_int<std::int64_t>(word);
    if (!page || word.starts_with('+') || !std::in_range<int>(*page))
        return std::nullopt;
    return std::max(static_cast<int>(*page), 0);
}

std::optional<SheetMemory> parse_memory(std::string_view fields)
{
    const auto next_word = [&fields] {
        fields = trimmed_left(fields, " ");
        return take_until(fields, ' ');
    };
    // Each call takes the next word, so these statements must keep the order in which
    // `format_sheet_memories` writes the fields. A line that ends early fails, as an empty word is
    // no mode, fit or flag.
    const std::optional<SheetMode> mode = parse_sheet_mode(next_word());
    const std::optional<SheetFit> fit = parse_sheet_fit(next_word());
    const std::optional<double> zoom = parse_clamped(next_word(), kMinSheetZoom, kMaxSheetZoom);
    const std::optional<bool> cover = parse_flag(next_word());
    const std::optional<bool> rtl = parse_flag(next_word());
    const std::optional<double> thumb = parse_clamped(next_word(), kMinSheetThumb, kMaxSheetThumb);
    const std::optional<int> page = parse_page(next_word());
    if (!mode || !fit || !zoom || !cover || !rtl || !thumb || !page)
        return std::nullopt;
    return SheetMemory{{*mode, *fit, *zoom, *cover, *rtl, *thumb}, *page};
}

}  // namespace

std::string format_sheet_memories(const SheetMemories& memories)
{
    std::string text(kFileHeader);
    for (const auto& [address, memory] : memories) {
        const SheetSettings& settings = memory.settings;
        // Default settings at page 3 give "scroll width 1 1 0 200 3", a tab and the address. The
        // address comes last, after the tab, so it may hold spaces.
        text += fmt::format("{} {} {:.4g} {:d} {:d} {:.4g} {}\t{}\n", sheet_mode_name(settings.mode),
                            sheet_fit_name(settings.fit), settings.zoom, settings.cover, settings.rtl,
                            settings.thumb, memory.page, address);
    }
    return text;
}

// Where an address occurs twice, the later line wins and takes the later place. Nothing is trimmed
// here, as the limit passed is the largest size a vector can have.
SheetMemories parse_sheet_memories(std::string_view text)
{
    SheetMemories memories;
    for (std::string_view line : split(text, '\n')) {
        consume_suffix(line, "\r");
        // A comment has no mode for its first word, and so is passed over like any malformed line.
        if (const std::optional<SheetMemory> memory = parse_memory(take_until(line, '\t')))
            remember_sheet(memories, std::string(line), *memory, memories.max_size());
    }
    return memories;
}

const SheetMemory* find_sheet_memory(const SheetMemories& memories, std::string_view address)
{
    const auto found = std::ranges::find(memories, address, &RememberedSheet::address);
    return found == memories.end() ? nullptr : &found->memory;
}

void remember_sheet(SheetMemories& memories, std::string address, const SheetMemory& memory,
                    std::size_t limit)
{
    if (address.empty() || address.find_first_of("\n\t") != std::string::npos)
        return;
    // Copied before the erase, as `memory` may refer to an entry of this very list.
    RememberedSheet newest{std::move(address), memory};
    std::erase_if(memories, [&](const RememberedSheet& old) { return old.address == newest.address; });
    memories.push_back(std::move(newest));
    if (memories.size() > limit)
        memories.erase(memories.begin(), memories.end() - static_cast<std::ptrdiff_t>(limit));
}

std::string pages_conf_path()
{
    return user_path(DirKind::State, "pages.conf");
}

const SheetMemory* SheetMemoryStore::find(std::string_view address)
{
    load_once();
    return find_sheet_memory(memories_, address);
}

void SheetMemoryStore::remember(const std::string& address, const SheetMemory& memory, std::uint32_t now)
{
    // Loading later would replace the list and lose this change.
    load_once();
    remember_sheet(memories_, address, memory);
    if (std::ranges::find(dirty_, address) == dirty_.end())
        dirty_.push_back(address);
    changed_at_ = now;
}

void SheetMemoryStore::flush_when_quiet(std::uint32_t now)
{
    // The unsigned difference stays right when the clock wraps: from 4294967000 to 1704 is 2000.
    if (now - changed_at_ >= kQuietMs)
        flush(now);
}

void SheetMemoryStore::flush(std::uint32_t now)
{
    if (dirty_.empty())
        return;
    const std::string path = pages_conf_path();
    // Where saving is off or the directory cannot be had, the changes count as dealt with and stay
    // in memory only. Just a failed merge keeps them dirty.
    if (no_save() || !ensure_dir(state_dir()) || merge_into_file(path)) {
        dirty_.clear();
        return;
    }
    console_line(stderr, "Could not write {}\n", path);
    // Starts the quiet time anew, so that `flush_when_quiet` does not try again on every call.
    changed_at_ = now;
}

void SheetMemoryStore::load_once()
{
    if (!std::exchange(loaded_, true))
        memories_ = parse_sheet_memories(read_file(pages_conf_path()).bytes);
}

bool SheetMemoryStore::merge_into_file(const std::string& path)
{
    // Read afresh for what other instances have written, and never replaced unread.
    const FileContents file = read_file(path);
    // A missing file counts as an empty list, so the first flush creates it.
    if (!file && file.status != ReadStatus::Missing)
        return false;
    SheetMemories merged = parse_sheet_memories(file.bytes);
    for (const std::string& address : dirty_)
        if (const SheetMemory* memory = find_sheet_memory(memories_, address))
            remember_sheet(merged, address, *memory);
    // Replaced even if the write then fails: the dirty addresses remain, and a later flush finds
    // their values in this list.
    memories_ = std::move(merged);
    return write_file_atomic(path, format_sheet_memories(memories_));
}

}  // namespace quorvel
