#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/bookmark_line.h"

// A folder is a path of names joined by "/", and the empty path is the top level. A list of all folders is
// kept beside the bookmarks so that empty ones survive.

namespace quorvel {

/// The path without empty names, control bytes, or blanks around a name.
std::string normalize_bookmark_folder(std::string_view path);

/// The text before the last "/"; empty for a top-level folder.
std::string bookmark_folder_parent(std::string_view path);

/// The text after the last "/".
std::string_view bookmark_folder_leaf(std::string_view path);

/// Whether `folder` is `root` or lies below it. Every folder is within the top level.
bool bookmark_folder_within(std::string_view folder, std::string_view root);

/// Tree order: name by name, with case only breaking ties, and a folder directly before its contents.
bool bookmark_folder_less(std::string_view a, std::string_view b);

/// The given folders, those the bookmarks use and all their ancestors: normalised, once each, in tree order.
std::vector<std::string> bookmark_folder_list(const std::vector<Bookmark>& bookmarks,
                                              const std::vector<std::string>& folders);

/// Gives a folder the new full path `target`, merging it with any folder there; an empty target dissolves it
/// into the top level. Appends the indices of the bookmarks moved to `changed`. False, with nothing changed,
/// for an empty source or a target within the source.
bool bookmark_folder_move(std::vector<Bookmark>& bookmarks, std::vector<std::string>& folders,
                          std::string_view source, std::string_view target,
                          std::vector<std::uint32_t>* changed = nullptr);

/// Removes a folder, moving all it holds up one level. `changed` is as for `bookmark_folder_move`.
void bookmark_folder_remove(std::vector<Bookmark>& bookmarks, std::vector<std::string>& folders,
                            std::string_view path, std::vector<std::uint32_t>* changed = nullptr);

}  // namespace quorvel
