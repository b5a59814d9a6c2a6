#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "layout/sheet_model.h"

namespace quorvel {

/// How a document was last read, and how far.
struct SheetMemory {
    SheetSettings settings{};
    int page = 0;

    bool operator==(const SheetMemory&) const = default;
};

struct RememberedSheet {
    std::string address;
    SheetMemory memory;

    bool operator==(const RememberedSheet&) const = default;
};

/// Each address at most once, the oldest first.
using SheetMemories = std::vector<RememberedSheet>;

inline constexpr std::size_t kMaxSheetMemories = 500;

/// The text of "pages.conf".
std::string format_sheet_memories(const SheetMemories& memories);

/// Reads such a text, passing over the lines that are malformed.
SheetMemories parse_sheet_memories(std::string_view text);

/// The memory of an address, or null.
const SheetMemory* find_sheet_memory(const SheetMemories& memories, std::string_view address);

/// Makes a memory the newest and forgets the oldest beyond `limit`. Ignores an address that no line can hold.
void remember_sheet(SheetMemories& memories, std::string address, const SheetMemory& memory,
                    std::size_t limit = kMaxSheetMemories);

/// The path of "pages.conf"; empty without a state directory.
std::string pages_conf_path();

/// The memories of this run, read from "pages.conf" on first use. Times are in milliseconds of any one clock.
class SheetMemoryStore {
public:
    /// The memory of an address, or null. It lasts until the next change or flush.
    const SheetMemory* find(std::string_view address);

    void remember(const std::string& address, const SheetMemory& memory, std::uint32_t now);

    /// Flushes once two seconds have passed without a change.
    void flush_when_quiet(std::uint32_t now);

    /// Merges the changes into the file as it stands now. After a failure they wait for another quiet time.
    void flush(std::uint32_t now);

    /// Whether changes wait to be written.
    bool unwritten() const { return !dirty_.empty(); }

private:
    void load_once();
    bool merge_into_file(const std::string& path);

    SheetMemories memories_;
    bool loaded_ = false;
    std::vector<std::string> dirty_;  ///< The addresses changed since the last flush.
    std::uint32_t changed_at_ = 0;
};

}  // namespace quorvel
