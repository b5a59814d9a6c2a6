#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>

namespace quorvel {

/// Deletes the oldest files lying directly in `dir` until the rest take at most `budget` bytes.
/// Files whose names are in `keep` are neither counted nor deleted. Safe on any thread.
void prune_cache_dir(const std::string& dir, std::uint64_t budget,
                     const std::unordered_set<std::string>& keep = {});

}  // namespace quorvel
