#pragma once

#include <string>
#include <string_view>

namespace quorvel {

/// The canonical name of the language that a code fence, an HTML class or a setting names; empty for none.
std::string code_language(std::string_view tag);

/// The language of a source file, by its name or, if that has no extension, by the "#!" line of its text.
/// Empty for any other file.
std::string source_language(std::string_view path, std::string_view text);

/// The last component of a path or an address, without any query or fragment.
std::string_view base_name(std::string_view path);

}  // namespace quorvel
