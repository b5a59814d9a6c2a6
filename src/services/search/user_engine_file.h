#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/files.h"
#include "services/search/search_engines.h"

namespace quorvel {

// The person's own engines, in "search.sexp" of the user data directory.

/// The valid entries of such a file. What is refused is told in `errors`, if that is given.
std::vector<SearchEngine> parse_engines(std::string_view text, std::vector<std::string>* errors = nullptr);

/// The built-in engines and those of the file, in which the last entry of an id replaces any other.
std::vector<SearchEngine> load_engines();

/// The stamp of the file, by which what was made from the engines can be kept until the file changes;
/// nothing while there is no file.
std::optional<FileStamp> user_engines_stamp();

std::string engine_sexp(const SearchEngine& engine);

/// Adds an entry to the file, keeping all that is in it.
bool save_user_engine(const SearchEngine& engine, std::string* error);

}  // namespace quorvel
