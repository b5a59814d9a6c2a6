#pragma once

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "foundation/atomic_file.h"
#include "foundation/files.h"
#include "foundation/numbers.h"
#include "foundation/quoted_text.h"
#include "foundation/text.h"
#include "foundation/user_dirs.h"

namespace quorvel {

/// A catalogue of what has been seen on the servers of one network, kept in a file of the state directory
/// that is read at its first use and rewritten at each change. Safe on any thread.
///
/// An `Entry` is an aggregate of a kind, four strings and a count, which are also the fields of its line.
/// `Rules` says the rest: `kFileName`, `kHeader`, `kLongestLine`, `kLastKind`, `seeds()`, `accepts(entry)`,
/// `key(entry)`, `update(stored, seen)` and `before(a, b)`.
template <typename Entry, typename Rules>
class ObservedDirectory {
public:
    /// The one of this process. It is never destroyed, as a worker may outlive `main`.
    static ObservedDirectory& instance()
    {
        static auto* directory = new ObservedDirectory;
        return *directory;
    }

    void merge(std::span<const Entry> seen)
    {
        if (seen.empty())
            return;
        const std::lock_guard lock(mutex_);
        ensure_loaded();
        bool changed = false;
        for (const Entry& entry : seen)
            changed |= merge_entry(entry);
        if (changed) {
            sorted_.clear();
            save_entries();
        }
    }

    std::vector<Entry> list()
    {
        const std::lock_guard lock(mutex_);
        ensure_loaded();
        if (sorted_.empty()) {
            sorted_ = entries_;
            std::ranges::sort(sorted_, Rules::before);
        }
        return sorted_;
    }

private:
    static constexpr std::size_t kMostEntries = 10'000;
    static constexpr std::size_t kLargestFile = 8 << 20;

    bool merge_entry(const Entry& entry)
    {
        if (!Rules::accepts(entry))
            return false;
        std::string key = Rules::key(entry);
        if (const auto known = index_.find(key); known != index_.end()) {
            Entry& stored = entries_[known->second];
            const Entry before = stored;
            Rules::update(stored, entry);
            return stored != before;
        }
        if (entries_.size() >= kMostEntries)
            return false;
        index_.emplace(std::move(key), entries_.size());
        entries_.push_back(entry);
        return true;
    }

    void ensure_loaded()
    {
        if (!entries_.empty())
            return;
        for (const Entry& seed : Rules::seeds())
            merge_entry(seed);
        const std::string path = user_path(DirKind::State, Rules::kFileName);
        const FileContents file = read_file(path, kLargestFile);
        // A file that could not be read may hold servers that the person added.
        if (file || file.status == ReadStatus::Missing)
            path_ = path;
        for (const std::string_view line : split_lines(file.bytes)) {
            if (const auto entry = parse_line(line))
                merge_entry(*entry);
        }
    }

    void save_entries() const
    {
        if (no_save() || path_.empty())
            return;
        std::string text = concat({Rules::kHeader, "\n"});
        for (const auto& [kind, first, second, third, ref, count] : entries_) {
            text += join({std::to_string(static_cast<int>(kind)), backslash_quoted(first),
                          backslash_quoted(second), backslash_quoted(third), backslash_quoted(ref),
                          std::to_string(count)},
                         " ");
            text += '\n';
        }
        write_file_atomic(path_, text);
    }

    static std::optional<Entry> parse_line(std::string_view line)
    {
        const auto take_number = [&line] {
            return take_int<std::int64_t>(line = trimmed_left(line, kAsciiSpaces));
        };
        const auto number = line.size() <= Rules::kLongestLine ? take_number() : std::nullopt;
        if (!number || *number < 0 || *number > static_cast<int>(Rules::kLastKind))
            return std::nullopt;

        Entry entry;
        auto& [kind, first, second, third, ref, count] = entry;
        kind = static_cast<decltype(Entry::kind)>(*number);
        for (std::string* field : {&first, &second, &third, &ref})
            *field = take_quoted_field(line).value_or("");
        const auto counted = take_number();
        count = counted.value_or(0);
        return counted ? std::optional(entry) : std::nullopt;
    }

    std::mutex mutex_;
    std::string path_;            ///< Empty when the file must not be written.
    std::vector<Entry> entries_;  ///< In the order of their arrival; empty until the first use.
    std::unordered_map<std::string, std::size_t> index_;
    std::vector<Entry> sorted_;  ///< Empty after a change.
};

}  // namespace quorvel
