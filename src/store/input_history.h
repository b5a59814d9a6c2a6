#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// What was entered in the prompts, kept in named rings: oldest first, and no entry twice.

namespace quorvel {

inline constexpr std::string_view kPathHistory = "path";
inline constexpr std::string_view kUrlHistory = "url";

inline constexpr std::size_t kInputHistoryLimit = 200;

/// Makes a non-empty entry the ring's newest, and drops the oldest beyond the limit.
void push_minibuffer_history(std::vector<std::string>& ring, std::string_view entry, std::size_t limit);

/// Pushes a non-empty entry and rewrites the ring's file, unless saving is off.
void record_input_history(std::string_view name, std::vector<std::string>& ring, std::string_view entry,
                          std::size_t limit = kInputHistoryLimit);

/// The newest entries of a ring's file, oldest first.
std::vector<std::string> stored_input_history(std::string_view name, std::size_t limit = kInputHistoryLimit);

}  // namespace quorvel
