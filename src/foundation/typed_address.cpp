#include "foundation/typed_address.h"

#include <filesystem>

#include "foundation/ascii.h"
#include "foundation/paths.h"
#include "foundation/text.h"

namespace quorvel {
namespace {

bool is_drive_path(std::string_view text)
{
    return text.size() >= 3 && is_ascii_alpha(text[0]) && starts_with_any(text.substr(1), {":/", ":\\"});
}

bool is_explicit_path(std::string_view text)
{
    return is_drive_path(text) || is_one_of(text, {".", ".."}) || starts_with_any(text, {"/", "./", "../"});
}

/// "localhost:8080/a" begins like a scheme, but is none.
bool is_host_with_port(std::string_view text)
{
    take_until(text, ':');
    // For "localhost:8080/a" the digits go and "/a" is left, which passes; "mailto:bob" has no
    // digits after the colon and fails.
    return !take_while(text, is_ascii_digit).empty() && (text.empty() || contains("#/?", text.front()));
}

std::string path_address(std::string_view text, std::string_view base)
{
    namespace fs = std::filesystem;
    // The fragment is set aside before normalising, so a ".." inside it is not resolved, and is
    // put back as typed.
    const std::string_view typed = text.substr(0, text.find('#'));
    const fs::path full = is_drive_path(typed) ? fs::path(typed) : fs::path(base) / typed;
    std::string path = full.lexically_normal().generic_string();
    // Normalising "/a/b/.." gives "/a/", whose slash stays because the typed text ends in a dot;
    // the root "/" is kept by the size check.
    if (path.size() > 1 && path.ends_with('/') && !ends_with_any(typed, {".", "/"}))
        path.pop_back();
    return concat({file_url(path), text.substr(typed.size())});
}

}  // namespace

std::string complete_typed_address(std::string_view text, std::string_view base)
{
    if (text.empty() || contains("~#?", text.front()))
        return std::string(text);
    // Tested before the check for blanks, so "./my notes" still counts as a path.
    if (is_explicit_path(text))
        return path_address(text, base);
    const bool one_word = text.find_first_of(kBlanks) == std::string_view::npos;
    if (one_word && (looks_like_local_path(text) || is_host_with_port(text)))
        return concat({"https://", text});
    return std::string(text);
}

}  // namespace quorvel
