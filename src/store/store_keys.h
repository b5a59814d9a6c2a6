#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvel {

inline constexpr std::string_view kContentIdPrefix = "sha256:";
inline constexpr std::string_view kDocKeyPrefix = "doc:";
inline constexpr std::string_view kFileKeyPrefix = "file:";

/// "sha256:" and the digest of the bytes.
std::string content_id(std::string_view bytes);

/// Lower-case hexadecimal digits from the system's random source.
std::string random_hex(std::size_t digits);

/// The prefix and 64 random digits: an id that nobody else has or can guess.
std::string new_key(std::string_view prefix);

/// A `new_key` for a stored document.
std::string new_doc_key();

/// "file:" and the path, made absolute and canonical as far as the file system allows. Takes any bytes.
std::string file_doc_key(std::string_view path);

/// Where the stores are to be kept; an empty path leaves the choice to the store.
void revstore_use_path(std::string path);
void statedb_use_path(std::string db_path, std::string text_dir);

/// The folder of the bookmarks and input histories: the state directory, unless another was set.
std::string text_dir();

/// The path of a file in `text_dir`; empty when there is no such directory.
std::string text_file_path(std::string_view name);

/// Where a database would keep the side store; empty when there is no state directory.
std::string sidestore_path();

}  // namespace quorvel
