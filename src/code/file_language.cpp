/*
 * Finds a language either from a tag, through the language table, or from a file's path and text.
 * For a file, the path is cut to its last component and lowercased, then tried against whole
 * names, then by extension; the "#!" line is read only when there is no extension. Whatever
 * matches nothing comes out as an empty string.
 */
#include "code/file_language.h"

#include <algorithm>
#include <array>
#include <span>

#include "code/language_table.h"
#include "foundation/paths.h"
#include "foundation/text.h"

namespace quorvel {
namespace {

struct NamedLanguage {
    std::string_view name;
    std::string_view language;
};

// Matched whole against a lowercased name, so the keys must be lowercase.
constexpr auto kFileNames = std::to_array<NamedLanguage>({
    {"cmakelists.txt", "cmake"},
    {"makefile", "make"},
    {"gnumakefile", "make"},
    {"kbuild", "make"},
    {"pkgbuild", "shell"},
    {"apkbuild", "shell"},
    {".profile", "shell"},
    {".zshrc", "shell"},
    {".bashrc", "shell"},
    {".bash_profile", "shell"},
    {"rakefile", "ruby"},
    {"gemfile", "ruby"},
    {"dockerfile", "dockerfile"},
    {"containerfile", "dockerfile"},
    {"flake.lock", "json"},
    {".gitconfig", "ini"},
    {".editorconfig", "ini"},
});

// Keys carry no version, since trailing digits and dots are cut before the lookup: "python3.11" is
// found as "python".
constexpr auto kInterpreters = std::to_array<NamedLanguage>({
    {"sh", "shell"},
    {"bash", "shell"},
    {"dash", "shell"},
    {"zsh", "shell"},
    {"ksh", "shell"},
    {"ash", "shell"},
    {"nix-shell", "shell"},
    {"node", "javascript"},
    {"nodejs", "javascript"},
    {"deno", "javascript"},
    {"bun", "javascript"},
    {"python", "python"},
    {"pypy", "python"},
    {"make", "make"},
    {"ruby", "ruby"},
    {"perl", "perl"},
    {"php", "php"},
    {"lua", "lua"},
});

std::string_view language_of(std::string_view name, std::span<const NamedLanguage> table)
{
    const auto row = std::ranges::find(table, name, &NamedLanguage::name);
    return row == table.end() ? std::string_view() : row->language;
}

std::string_view language_of_extension(std::string_view extension)
{
    for (const Lang& lang : languages())
        if (is_one_of(extension, lang.extensions))
            return lang.name;
    return {};
}

std::string_view language_of_script(std::string_view text)
{
    if (!consume_prefix(text, "#!"))
        return {};
    // The first word that is neither "env" nor an option decides, even if unknown: "/usr/bin/env
    // -S python3" gives "python".
    for (const std::string_view word : split_nonempty(trimmed(take_line(text)), ' ')) {
        const std::string_view program = base_name(word);
        if (program != "env" && !program.starts_with('-'))
            return language_of(trimmed_right(program, "0123456789."), kInterpreters);
    }
    return {};
}

std::string_view language_of_file(std::string_view name, std::string_view text)
{
    // Must come before the extension is looked at, or "dockerfile.dev" would be judged by ".dev".
    if (name.starts_with("dockerfile."))
        return "dockerfile";
    // Whole names go before extensions, so that "cmakelists.txt" is not judged by ".txt".
    if (const std::string_view language = language_of(name, kFileNames); !language.empty())
        return language;
    // A leading dot alone starts no extension, so ".foo" goes by its text. The extension passed on
    // keeps its dot.
    const std::size_t dot = name.rfind('.');
    const bool has_extension = dot != std::string_view::npos && dot > 0;
    return has_extension ? language_of_extension(name.substr(dot)) : language_of_script(text);
}

}  // namespace

std::string code_language(std::string_view tag)
{
    const Lang* lang = find_lang(tag);
    return lang ? std::string(lang->name) : std::string();
}

std::string source_language(std::string_view path, std::string_view text)
{
    // The lowercased name lives only until the end of this statement, so the result is copied
    // here.
    return std::string(language_of_file(ascii_lower(base_name(path)), text));
}

std::string_view base_name(std::string_view path)
{
    constexpr std::string_view kQueryOrFragment = "#?";
    // A local directory may be called "C#", whereas the query of an address may hold slashes.
    if (!looks_like_local_path(path))
        path = before_any(path, kQueryOrFragment);
    // For an address the query is already gone, so "a.c?x=b/c" gives "a.c", not "c".
    return before_any(after_last(after_last(path, '/'), '\\'), kQueryOrFragment);
}

}  // namespace quorvel
