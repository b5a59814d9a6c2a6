#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

// Immutable byte strings, kept as files in the cache directory under the SHA-256 of their content, even when
// saving is off. Any thread or process may call at any time. Without a cache directory, or for a name that is
// no hash, there is no object.

namespace quorvel {

/// The name that these bytes are stored under.
std::string object_hash(std::string_view bytes);

bool is_object_hash(std::string_view text);

/// The file of an object, which need not exist; empty when there can be none.
std::string object_path(std::string_view name);

bool object_exists(std::string_view name);

/// Stores the bytes unless they are there already, and answers their name; empty on failure.
std::string object_put(std::string_view bytes);

/// Links or copies a file in as the object `name`, for which the caller vouches. True when that now exists.
bool object_put_file(const std::string& file, std::string_view name);

/// Links or copies an object to `destination`, creating its directories and replacing a file there.
bool object_link_to(std::string_view name, const std::string& destination);

std::optional<std::string> object_read(std::string_view name);

/// Makes an object the last that pruning would delete.
void object_touch(std::string_view name);

/// Deletes the oldest objects until those not in `keep` take at most `budget` bytes.
void object_prune(std::uint64_t budget, const std::unordered_set<std::string>& keep);

}  // namespace quorvel
